// The seasonal greeting screen and the refusal of callers without ANSI.
#include "door/bbs_call.h"

#include <gtest/gtest.h>

#include <string>

#include "door/door_session.h"
#include "door/process_state.h"
#include "kit/bbs/door_state.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/speaker.h"

namespace door {
namespace {

// Sets the names the greetings may use and leaves the date to each test. Row and Attr count
// columns and rows from 1, while the platform's functions count from 0.
class BbsCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    kit::DoorState.ConfigRec.SysopName = "Max";
    kit::DoorState.ConfigRec.SystemName = "Die Box";
  }
  void TearDown() override { platform::UseRealClock(); }
  static void Today(int year, int month, int day) {
    platform::UseVirtualClock(platform::DateTime{year, month, day, 0, 12, 0, 0, 0});
  }
  static std::string Row(int row) {
    std::array<char, platform::kScreenColumns> buffer;
    return std::string(platform::RowText(row - 1, buffer));
  }
  static uint8_t Attr(int column, int row) {
    return platform::CellAt(platform::Screen, column - 1, row - 1).Attr;
  }
};

TEST_F(BbsCallTest, ChristmasEveIsGreetedInABlueBox) {
  Today(2026, 12, 24);
  ShowSeasonalGreetings();
  // Corner, 78 line characters and corner fill all 80 columns; the box spans rows 5 to 20.
  EXPECT_EQ(Row(5), "\xDA" + std::string(78, '\xC4') + "\xBF");
  EXPECT_EQ(Row(20), "\xC0" + std::string(78, '\xC4') + "\xD9");
  EXPECT_EQ(Attr(1, 5), 0x1C);
  EXPECT_EQ(Attr(80, 20), 0x1C);
  for (int row = 6; row <= 19; ++row) EXPECT_EQ(Attr(79, row), 0x1C) << row;
  // The row below the box keeps the normal attribute, so the blue must end with the frame.
  EXPECT_EQ(Attr(40, 21), 0x07);
  const std::string text = "Frohe Weihnachten und alles Gute, Max";
  // Index 16 is column 17, so character i of the text stands in column 17 + i: the first blank,
  // index 5, is in column 22.
  EXPECT_EQ(Row(10).substr(16, text.size()), text);
  EXPECT_EQ(Attr(17, 10), 0x1F);  // F
  EXPECT_EQ(Attr(18, 10), 0x1E);  // r
  EXPECT_EQ(Attr(22, 10), 0x1F);  // the blank
  EXPECT_EQ(Attr(50, 10), 0x1F);  // the comma
  // One tone for each character, blanks included: 37 for this text.
  EXPECT_EQ(platform::Speaker.Tones, text.size());
  EXPECT_EQ(platform::Speaker.LastToneMs, 10);
  EXPECT_FALSE(Session.ChristmasEve);
  // 0x70 masks the background bits: they must be back to black, or later output would go on in
  // blue.
  EXPECT_EQ(platform::Screen.TextAttr & 0x70, 0);
}

TEST_F(BbsCallTest, OtherGreetingsHaveTheirTextsAndPlaces) {
  Today(2026, 12, 31);
  ShowSeasonalGreetings();
  // The 38 characters include a blank after the name, which shows that nothing follows it
  // directly.
  EXPECT_EQ(Row(10).substr(16, 38), "Frohes neues Jahr und alles Gute, Max ");
  // Clears the first greeting, so that the second is not compared with its remains.
  platform::ResetLocalScreen();
  Today(1996, 6, 12);
  ShowSeasonalGreetings();
  EXPECT_EQ(Row(10).substr(7, 60), "Heute hat der Programmierer Geburtstag - alles gute von Max ");
}

// The day before Christmas Eve: neither box nor sound may come a day early.
TEST_F(BbsCallTest, AnOrdinaryDayShowsNothing) {
  Today(2026, 12, 23);
  ShowSeasonalGreetings();
  EXPECT_EQ(Row(5), std::string(80, ' '));
  EXPECT_EQ(platform::Speaker.Tones, 0u);
}

TEST_F(BbsCallTest, ACallerWithoutAnsiIsRefusedWithExitCode1) {
  Today(2026, 12, 22);
  // The refusal ends the program, so it runs in a child process. The empty pattern matches any
  // output; only the exit code counts.
  EXPECT_EXIT(RefuseCallerWithoutAnsi(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace door
