// Lines of the BBS log and the log file's name.
#include "kit/bbs/bbs_log.h"

#include <cstdlib>

#include "bbs_files_fixture.h"

namespace kit {
namespace {

// Runs WriteLog against real files in the scratch directory and compares their whole contents, so
// head, line ending and append order are checked together. The base fixture's virtual clock stands
// still at 05-Jan 13:07:42, which is why two calls carry the same time. Node 3 appears as RA03 in
// a line's head but as a bare 3 in a file name.
class BbsLogTest : public bbs_test::BbsFilesTest {
 protected:
  void SetUp() override {
    // The base SetUp resets the kit's state, so the node number and log name have to be set after
    // it.
    BbsFilesTest::SetUp();
    DoorState.NodeNumber = 3;
    DoorState.ConfigRec.LogFileName = Ra("RA.LOG");
  }
};

TEST_F(BbsLogTest, ALineCarriesDateTimeAndNode) {
  WriteLog("Plebiscan gestartet");
  WriteLog("zweite");
  EXPECT_EQ(ReadText(Ra("RA.LOG")),
            "> 05-Jan 13:07:42 RA03 Plebiscan gestartet\r\n> 05-Jan 13:07:42 RA03 zweite\r\n");
}

// Lines written together follow one another, each with its own head,
// after what the log already held.
TEST_F(BbsLogTest, LinesWrittenTogetherEachCarryTheirHead) {
  WriteLog("erste");
  const std::string_view lines[] = {"zweite", "dritte"};
  WriteLog(lines);
  EXPECT_EQ(ReadText(Ra("RA.LOG")),
            "> 05-Jan 13:07:42 RA03 erste\r\n> 05-Jan 13:07:42 RA03 zweite\r\n"
            "> 05-Jan 13:07:42 RA03 dritte\r\n");
}

TEST_F(BbsLogTest, ShortLogLinesHaveTheTimeOnly) {
  DoorState.ConfigRec.ShortLogLines = true;
  WriteLog("text");
  EXPECT_EQ(ReadText(Ra("RA.LOG")), "> 13:07:42  text\r\n");
}

TEST_F(BbsLogTest, TheNodeNumberStandsForStarN) {
  for (std::string_view name : {"RA*N.LOG", "ra*n.log"}) {
    DoorState.ConfigRec.LogFileName = Ra(name);
    // Both spellings lead to RA3.LOG; without the removal the second pass would succeed on the
    // first one's file.
    std::filesystem::remove(Ra("RA3.LOG"));
    WriteLog("x");
    EXPECT_TRUE(std::filesystem::exists(Ra("RA3.LOG"))) << name;
  }
}

TEST_F(BbsLogTest, DirectoriesKeepTheirSpelling) {
  std::filesystem::create_directories(Root / "B\xC3\xA4r");  // "Bär" in UTF-8
  // Only the file name is put in capitals; the directory's UTF-8 bytes must come through
  // unchanged.
  DoorState.ConfigRec.LogFileName = (Root / "B\xC3\xA4r" / "ra*n.log").string();
  WriteLog("x");
  EXPECT_TRUE(std::filesystem::exists(Root / "B\xC3\xA4r" / "RA3.LOG"));
}

TEST_F(BbsLogTest, ADosPathReachesItsDrive) {
  // Maps drive C: to the scratch root. The directory on disk is ra, so RA in the DOS path also has
  // to match regardless of case.
  setenv("PLEBISCAN_DRIVE_C", Root.c_str(), 1);
  DoorState.ConfigRec.LogFileName = "C:\\RA\\RA.LOG";
  WriteLog("x");
  unsetenv("PLEBISCAN_DRIVE_C");
  EXPECT_TRUE(std::filesystem::exists(Ra("RA.LOG")));
}

TEST_F(BbsLogTest, AnExistingLogOfAnotherSpellingIsAppendedTo) {
  WriteText(Ra("ra.log"), "> alt\r\n");
  WriteLog("neu");
  EXPECT_EQ(ReadText(Ra("ra.log")), "> alt\r\n> 05-Jan 13:07:42 RA03 neu\r\n");
}

// The call goes on, and no log turns up anywhere else instead.
TEST_F(BbsLogTest, AnUnwritableLogIsSkipped) {
  DoorState.ConfigRec.LogFileName = Ra("missing/RA.LOG");
  WriteLog("lost");
  EXPECT_FALSE(std::filesystem::exists(Ra("missing")));
  DoorState.ConfigRec.LogFileName = "";
  WriteLog("lost");
  EXPECT_TRUE(std::filesystem::is_empty(Root / "ra"));
  EXPECT_TRUE(std::filesystem::is_empty(Root / "node"));
  EXPECT_EQ(platform::ProgramExit.ExitCode, 0);
}

}  // namespace
}  // namespace kit
