// The node's activity file USERDOES.<node> and its message file
// NODE<node>.RA.
#include "bbs_files_fixture.h"
#include "kit/bbs/user_does.h"
#include "kit/terminal/node_messages.h"

namespace kit {
namespace {

class NodeFilesTest : public bbs_test::BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    // Both files belong to systems with several lines: without this switch no activity file is
    // written and no message is shown. Node 3 is the number in the file names below.
    DoorState.ConfigRec.MultiLine = true;
    DoorState.NodeNumber = 3;
  }
};

TEST_F(NodeFilesTest, UserDoesHoldsOneLineOfAtMostSeventy) {
  WriteUserDoes(std::string(90, 'x'));
  EXPECT_EQ(ReadText(Ra("UserDoes.3")), std::string(70, 'x') + "\r\n");
}

TEST_F(NodeFilesTest, UserDoesGoesToTheNodeFileDirectory) {
  std::filesystem::create_directories(Root / "nodes");
  DoorState.ConfigRec.NodeFileDir = (Root / "nodes").string();
  // The old file is spelled in capitals, unlike the name that WriteUserDoes gives a new file. It
  // must be overwritten and not joined by a second one.
  WriteText((Root / "nodes" / "USERDOES.3").string(), "old\r\n");
  WriteUserDoes("Plebiscan");
  EXPECT_EQ(ReadText((Root / "nodes" / "USERDOES.3").string()), "Plebiscan\r\n");
}

TEST_F(NodeFilesTest, ASingleLineSystemWritesNoUserDoesButErasesOne) {
  // EraseUserDoes does nothing until the configuration counts as loaded, so the erasing below
  // depends on this flag. It does not depend on the switch for several lines.
  DoorState.ConfigLoaded = true;
  DoorState.ConfigRec.MultiLine = false;
  WriteUserDoes("Plebiscan");
  EXPECT_FALSE(std::filesystem::exists(Ra("UserDoes.3")));
  WriteText(Ra("USERDOES.3"), "left over\r\n");
  EraseUserDoes();
  EXPECT_FALSE(std::filesystem::exists(Ra("USERDOES.3")));
  EraseUserDoes();  // none there: no error
}

// Without CONFIG.RA read, "UserDoes.1" wherever the door stands may be
// another node's.
TEST_F(NodeFilesTest, NothingIsErasedBeforeTheConfigurationIsRead) {
  DoorState.ConfigLoaded = false;
  WriteText(Ra("USERDOES.3"), "other node\r\n");
  EraseUserDoes();
  EXPECT_TRUE(std::filesystem::exists(Ra("USERDOES.3")));
}

TEST_F(NodeFilesTest, NodeMessagesAreShownAndErased) {
  WriteText(Ra("node3.ra"), "Hallo von Knoten 2\r\nZweite Zeile\r\n");
  // True reports that there was a message. The file is erased in the same call, so a message is
  // shown once.
  EXPECT_TRUE(ShowNodeMessages());
  EXPECT_EQ(ScreenRow(0).substr(0, 18), "Hallo von Knoten 2");
  EXPECT_EQ(ScreenRow(1).substr(0, 12), "Zweite Zeile");
  EXPECT_FALSE(std::filesystem::exists(Ra("node3.ra")));
}

TEST_F(NodeFilesTest, AByteOneWaitsForEnter) {
  WriteText(Ra("NODE3.RA"), "Erste\x01 weiter\r\n");
  // The keys are queued beforehand because the wait happens inside ShowNodeMessages. The "X"
  // behind the Enter must be left for whoever reads keys next.
  platform::QueueLocalKeys("a\rX");
  ShowNodeMessages();
  EXPECT_EQ(platform::ReadLocalKey(), 'X');  // "a" and Enter were taken by the wait
  EXPECT_FALSE(std::filesystem::exists(Ra("NODE3.RA")));
}

TEST_F(NodeFilesTest, NoNodeFileShowsNothing) {
  EXPECT_FALSE(ShowNodeMessages());
  EXPECT_EQ(ScreenRow(0), "");
  DoorState.ConfigRec.MultiLine = false;
  WriteText(Ra("NODE3.RA"), "Hallo\r\n");
  EXPECT_FALSE(ShowNodeMessages());
  // On a system with one line the file is neither shown nor erased, although it is there.
  EXPECT_TRUE(std::filesystem::exists(Ra("NODE3.RA")));
}

}  // namespace
}  // namespace kit
