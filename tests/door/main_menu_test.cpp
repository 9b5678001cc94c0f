// The main menu drawn over the screen file "PLEBISC" in a call, and the
// plain layout of a local run.
#include "door/main_menu.h"

#include <fstream>
#include <string>
#include <vector>

#include "door/screen_helpers.h"
#include "tests/door/poll_screen_fixture.h"

namespace door {
namespace {

struct DisplayCall {
  std::string Name, HotKeys;
  uint8_t Paged;
  bool MenuDrawn;  // the entries stood on the screen already
};

std::vector<DisplayCall> DisplayCalls;
bool ScreenFileFound = true;  // the kit's search finds a variant of PLEBISC

uint8_t RecordDisplay(const std::string& name, const std::string& hotKeys, uint8_t paged) {
  bool drawn = platform::CellAt(platform::Screen, 29, 15).Char != ' ';
  DisplayCalls.push_back({name, hotKeys, paged, drawn});
  return ScreenFileFound || name != "PLEBISC" ? 0 : 1;
}

class MainMenuTest : public PollScreenTest {
 protected:
  void SetUp() override {
    PollScreenTest::SetUp();
    DisplayCalls.clear();
    ScreenFileFound = true;
    kit::DoorState.ShowDisplayFileHook = RecordDisplay;
    MakePoll({});
    std::ofstream(dir_ / "PLEBISC.ANS") << "\x1B[2J";
  }
  // One pass: the last entry, then NEIN to the leave question (the space
  // bar on JA).
  void LeaveAndStay() {
    Session.LeaveChoice = 1;
    Keys(std::string("\0\x4F", 2) + "\r ");
    RunMainMenuPass();
    EXPECT_TRUE(AllKeysTaken());
  }
};

TEST_F(MainMenuTest, ACallDrawsTheMenuOverTheScreenFile) {
  LeaveAndStay();
  ASSERT_EQ(DisplayCalls.size(), 1u);
  EXPECT_EQ(DisplayCalls[0].Name, "PLEBISC");
  EXPECT_EQ(DisplayCalls[0].HotKeys, "");
  EXPECT_EQ(DisplayCalls[0].Paged, 0);
  EXPECT_FALSE(DisplayCalls[0].MenuDrawn);
  EXPECT_TRUE(Session.UseAnsScreen);
  EXPECT_EQ(RawRow(16).substr(29, 16), " Stimme abgeben ");
  EXPECT_EQ(RawRow(20).substr(24, 27), " Zur Mailbox zurueckkehren ");
  EXPECT_EQ(RawRow(22).substr(16, 44), "Moechten Sie Plebiscan wirklich verlassen ? ");
  EXPECT_EQ(At(17, 22).Attr, Attr(kBlack, kLightCyan));
  EXPECT_EQ(RawRow(22).substr(60, 11), " JA   NEIN ");
  EXPECT_FALSE(Shows("Plebiscan laeuft auf der"));

  LeaveAndStay();  // every pass shows the screen file again
  EXPECT_EQ(DisplayCalls.size(), 2u);
}

TEST_F(MainMenuTest, WhereTheSearchFindsNoVariantTheDataDirectorysFileIsShown) {
  ScreenFileFound = false;
  LeaveAndStay();
  ASSERT_EQ(DisplayCalls.size(), 2u);
  EXPECT_EQ(DisplayCalls[0].Name, "PLEBISC");
  EXPECT_EQ(DisplayCalls[1].Name, DataDirectory() + "PLEBISC.ANS");
  EXPECT_EQ(DisplayCalls[1].HotKeys, "");
  EXPECT_EQ(DisplayCalls[1].Paged, 0);
}

TEST_F(MainMenuTest, ALocalRunNeverUsesTheScreenFile) {
  Session.LocalMode = true;
  LeaveAndStay();
  EXPECT_TRUE(DisplayCalls.empty());
  EXPECT_FALSE(Session.UseAnsScreen);
  EXPECT_EQ(RawRow(9).substr(28, 16), " Stimme abgeben ");
  EXPECT_EQ(Row(16), "");  // NEIN erased the leave question
  EXPECT_TRUE(Shows("Plebiscan laeuft auf der"));
}

}  // namespace
}  // namespace door
