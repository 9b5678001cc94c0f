// The emulator behind the end-to-end tests: PC colours and the PC's wrap.
#include "tests/e2e/pc_terminal.h"

#include <gtest/gtest.h>

#include "tests/e2e/door_run.h"

namespace e2e {
namespace {

// Feeds short byte strings to PcTerminal and checks the cells, cursor and bell count that result.
// Each test builds its own terminals, with PC wrap on just where wrapping is the subject. The last
// test checks the FromCp437 helper, which the door tests use for expected text.
TEST(PcTerminalTest, MapsAnsiColoursToPcNumbers) {
  PcTerminal term(false);
  // Blue on black, light green (bold green), then a 256-colour yellow on blue.
  term.Feed("\x1B[34mA\x1B[1;32mB\x1B[0m\x1B[38;5;11;44mC\x1B[0mD");
  EXPECT_EQ(term.Cell(1, 1).Foreground, 1);
  EXPECT_EQ(term.Cell(2, 1).Foreground, 10);
  EXPECT_EQ(term.Cell(3, 1).Foreground, 14);
  EXPECT_EQ(term.Cell(3, 1).Background, 1);
  EXPECT_EQ(term.Cell(4, 1).Attr(), 0x07);
  EXPECT_EQ(term.Cell(3, 1).Attr(), 0x1E);
}

TEST(PcTerminalTest, BoldInTheDefaultColourIsWhite) {
  PcTerminal term(false);
  term.Feed("\x1B[0m\x1B[1mA\x1B[0mB\x1B[1;37mC");
  EXPECT_EQ(term.Cell(1, 1).Attr(), 0x0F);
  EXPECT_EQ(term.Cell(2, 1).Attr(), 0x07);
  EXPECT_EQ(term.Cell(3, 1).Attr(), 0x0F);
}

TEST(PcTerminalTest, MapsTrueColourToTheNearestPcColour) {
  PcTerminal term(false);
  term.Feed("\x1B[38;2;170;85;0;48;2;0;0;170mX");
  // Both colours equal a palette entry exactly: 170,85,0 is number 6 and 0,0,170 is number 1.
  EXPECT_EQ(term.Cell(1, 1).Foreground, 6);
  EXPECT_EQ(term.Cell(1, 1).Background, 1);
}

TEST(PcTerminalTest, PcWrapMovesOnAtColumn80) {
  PcTerminal pc(true), xterm(false);
  std::string line(80, 'x');
  pc.Feed(line + "\r\nY");
  xterm.Feed(line + "\r\nY");
  // The PC wrap has already moved to row 2 after the 80th x, so the line break leads on to row 3.
  EXPECT_EQ(pc.Cell(1, 3).Text, "Y");
  EXPECT_EQ(xterm.Cell(1, 2).Text, "Y");
}

TEST(PcTerminalTest, PcWrapIgnoresEscapeSequencesAndCountsUtf8Once) {
  PcTerminal pc(true);
  // The three bytes of the line character cause one wrap, and the colour sequence after it causes
  // none.
  pc.Feed("\x1B[1;80H\xE2\x94\x80\x1B[31mZ");
  EXPECT_EQ(pc.Cell(80, 1).Text, "\xE2\x94\x80");
  EXPECT_EQ(pc.Cell(1, 2).Text, "Z");
  EXPECT_EQ(pc.CursorColumn(), 2);
}

TEST(PcTerminalTest, TracksTheCursorShape) {
  PcTerminal term(false);
  term.Feed("\x1B[?25l");
  EXPECT_FALSE(term.CursorVisible());
  term.Feed("\x1B[?25h\a");
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_EQ(term.Bells(), 1);
}

TEST(FromCp437Test, BoxDrawingAndUmlauts) {
  EXPECT_EQ(FromCp437("\xC4\xCD\x84\x81\xE1"), "─═äüß");
}

}  // namespace
}  // namespace e2e
