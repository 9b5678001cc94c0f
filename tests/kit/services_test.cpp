// The kit's services before its start: colours, cursor and clearing on the
// local screen, and keys from the local keyboard (a real pseudo-terminal)
// with extended keys as 0 and the scan code.
#include "kit/terminal/services.h"

#include <gtest/gtest.h>

#include "kit/bbs/door_state.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/speaker.h"
#include "tests/platform/pty_pair.h"

namespace kit {
namespace {

class ServicesTest : public testing::Test {
 protected:
  void SetUp() override { ResetKitState(); }
  void TearDown() override {
    platform::CloseLocalKeyboard();
    platform::ResetLocalKeyboard();
  }
};

struct ColourCase {
  uint8_t Before;
  bool Foreground;  // SetForeground, else SetBackground
  uint8_t Colour;
  uint8_t After;
};

class ColourTable : public ServicesTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(ColourTable, SetsTheLocalAttribute) {
  const ColourCase& c = GetParam();
  platform::Screen.TextAttr = c.Before;
  if (c.Foreground) {
    SetForeground(c.Colour);
  } else {
    SetBackground(c.Colour);
  }
  EXPECT_EQ(LocalAttr(), c.After);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ColourTable,
    testing::Values(ColourCase{0x17, true, 31, 0x9F},    // white with blink, background kept
                    ColourCase{0x97, true, 15, 0x1F},    // white without blink
                    ColourCase{0x40, true, 0x8A, 0xCA},  // any of bits 4-7 means blink
                    ColourCase{0x8E, false, 9, 0x9E},    // 9 AND 7 = blue; blink and fg kept
                    ColourCase{0x1E, false, 0, 0x0E}));

TEST_F(ServicesTest, TextGoesToTheLocalScreen) {
  SetForeground(14);
  Write("Ja\aa");
  WriteLine("!");
  Write("x");
  std::array<char, platform::kScreenColumns> row;
  EXPECT_EQ(platform::RowText(0, row).substr(0, 4), "Jaa!");
  EXPECT_EQ(platform::CellAt(0, 0).Attr, 14);
  EXPECT_EQ(platform::Speaker.Bells, 1u);
  EXPECT_EQ(WhereColumn(), 2);
  EXPECT_EQ(WhereRow(), 2);
}

TEST_F(ServicesTest, CursorMovesInsideTheWindowOnly) {
  MoveCursor(10, 5);
  EXPECT_EQ(WhereColumn(), 10);
  EXPECT_EQ(WhereRow(), 5);
  MoveCursor(81, 5);
  MoveCursor(10, 26);
  MoveCursor(0, 1);
  EXPECT_EQ(WhereColumn(), 10);
  EXPECT_EQ(WhereRow(), 5);
}

TEST_F(ServicesTest, ClearingUsesTheLocalColour) {
  Write("Hallo");
  SetBackground(1);
  MoveCursor(3, 1);
  ClearToEndOfLine();
  EXPECT_EQ(platform::CellAt(1, 0).Char, 'a');
  EXPECT_EQ(platform::CellAt(2, 0), (platform::Cell{' ', 0x17}));
  EXPECT_EQ(WhereColumn(), 3);
  ClearScreen();
  EXPECT_EQ(platform::CellAt(0, 0), (platform::Cell{' ', 0x17}));
  EXPECT_EQ(platform::CellAt(79, 24), (platform::Cell{' ', 0x17}));
  EXPECT_EQ(WhereColumn(), 1);
  EXPECT_EQ(WhereRow(), 1);
}

TEST_F(ServicesTest, CursorUpKeyIsZeroThenSeventyTwo) {
  platform::PtyPair pty;
  ASSERT_TRUE(platform::OpenLocalKeyboard(pty.Terminal));
  pty.Type("\x1b[A");
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 72);
}

TEST_F(ServicesTest, WaitForKeyFromSkipsOtherKeysAndWholeExtendedKeys) {
  // x, then ALT+F3 (0, 106 = 'j'), then n: the scan code is no key of its own.
  platform::QueueLocalKeys(std::string("x\0jn", 4));
  EXPECT_EQ(WaitForKeyFrom("jn"), 'n');
  platform::QueueLocalKeys(std::string("a\0Hb", 4));         // a, cursor up (0, 72), b
  EXPECT_EQ(WaitForKeyFrom(std::string_view("\0b", 2)), 0);  // 0 accepts any extended key
  EXPECT_EQ(GetKey(), 'b');                                  // the scan code was taken too
}

TEST_F(ServicesTest, TheCallerAsTheDoorSeesIt) {
  EXPECT_EQ(UserName(), "");
  EXPECT_EQ(SecurityLevel(), 0);
  SetUserName(std::string(40, 'N'));
  EXPECT_EQ(UserName(), std::string(35, 'N'));
  SetBbsName("Plebiscan lokal");
  EXPECT_EQ(BbsName(), "Plebiscan lokal");
}

}  // namespace
}  // namespace kit
