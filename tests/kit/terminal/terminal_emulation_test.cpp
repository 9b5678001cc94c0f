// Colour and cursor sequences for each kind of caller, and what clearing,
// repeating and moving send and show.
#include "kit/terminal/terminal_emulation.h"

#include "kit/terminal/caller_line.h"

namespace kit {
namespace {

// Checks the bytes that colour changes, cursor moves, clearing, repeated characters and restored
// rectangles put on the caller's line, next to what they leave on the local screen. Two table
// tests call ColourSequence and CursorSequence directly. The others run on the CallerLine fixture,
// where StartCall picks the kind of terminal and Received hands over the bytes sent since it was
// last asked, so a bare call to it throws away the output of the setup. The local colour and
// RemoteAttr are checked separately because they can differ.
TEST(ColourSequenceTest, SendsOnlyTheDifference) {
  struct Case {
    uint8_t From, To;
    Emulation Kind;
    std::string Bytes;
  };
  // Colours are PC attribute bytes: four low bits of text colour, three of background, and
  // blinking on top. 31 is 0x1F, so from 7 only brightness and the blue background are new: 1;44.
  // Taking brightness or blinking away needs a reset, which loses the rest as well, so 0x9E to
  // 0x1E sends 0 and then 1;33;44 again. AVATAR sets blinking by a code of its own, 22 2, after
  // the colour.
  const Case cases[] = {
      {7, 14, Emulation::Ansi, "\x1b[1;33m"},
      {14, 7, Emulation::Ansi, "\x1b[0m"},
      {7, 31, Emulation::Ansi, "\x1b[1;44m"},
      {15, 10, Emulation::Ansi, "\x1b[32m"},
      {7, 15, Emulation::Ansi, "\x1b[1m"},
      {15, 7, Emulation::Ansi, "\x1b[0m"},
      {7, 0x87, Emulation::Ansi, "\x1b[5m"},
      {0x9E, 0x1E, Emulation::Ansi, "\x1b[0;1;33;44m"},
      {7, 7, Emulation::Ansi, ""},
      {7, 14, Emulation::Plain, ""},
      {7, 14, Emulation::Avatar, {22, 1, 14}},
      {7, 0x87, Emulation::Avatar, {22, 2}},
      {7, 0x8E, Emulation::Avatar, {22, 1, 14, 22, 2}},
      {0x87, 7, Emulation::Avatar, {22, 1, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourSequence(c.From, c.To, c.Kind), c.Bytes) << int(c.From) << "->" << int(c.To);
  }
}

TEST(CursorSequenceTest, ChoosesTheShortestMove) {
  struct Case {
    int Column, Row, X, Y;
    Emulation Kind;
    std::string Bytes;
    bool AfterWrap = false;
  };
  // ANSI leaves out a row or column of 1, so (7,1) is ESC[;7H. From row 3 to row 12 the relative
  // ESC[9B takes four bytes against five for ESC[12H. AVATAR's absolute move names the row first:
  // (7,9) is 22 8 9 7.
  const Case cases[] = {
      {1, 5, 1, 1, Emulation::Ansi, "\x1b[H"},
      {10, 5, 10, 6, Emulation::Ansi, "\x1b[1B"},
      {10, 6, 10, 5, Emulation::Ansi, "\x1b[1A"},
      {5, 5, 6, 5, Emulation::Ansi, "\x1b[1C"},
      {1, 1, 20, 1, Emulation::Ansi, "\x1b[19C"},
      {30, 1, 20, 1, Emulation::Ansi, "\x1b[10D"},
      {1, 2, 1, 5, Emulation::Ansi, "\x1b[5H"},  // as short as ESC[3B, and earlier
      {1, 3, 1, 12, Emulation::Ansi, "\x1b[9B"},
      {40, 3, 7, 1, Emulation::Ansi, "\x1b[;7H"},
      {40, 3, 7, 12, Emulation::Ansi, "\x1b[12;7H"},
      {10, 5, 10, 6, Emulation::Avatar, {22, 4}},
      {10, 5, 10, 4, Emulation::Avatar, {22, 3}},
      {10, 5, 11, 5, Emulation::Avatar, {22, 6}},
      {10, 5, 9, 5, Emulation::Avatar, {22, 5}},
      {10, 5, 7, 9, Emulation::Avatar, {22, 8, 9, 7}},
      {3, 3, 3, 3, Emulation::Ansi, ""},
      // After a wrap only absolute moves: the terminal's cursor may be at
      // the end of the row above.
      {1, 4, 1, 12, Emulation::Ansi, "\x1b[12H", true},
      {1, 4, 20, 4, Emulation::Ansi, "\x1b[4;20H", true},
      {1, 2, 1, 1, Emulation::Ansi, "\x1b[H", true},
      {1, 4, 1, 5, Emulation::Avatar, {22, 4}, true},  // AVATAR terminals wrap as the PC does
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorSequence(c.Column, c.Row, c.X, c.Y, c.Kind, c.AfterWrap), c.Bytes)
        << c.Column << "," << c.Row << "->" << c.X << "," << c.Y << (c.AfterWrap ? " wrapped" : "");
  }
}

// Without a StartCall of its own a test has an ANSI caller, the cursor at (1,1) and attribute 7.
class EmulationTest : public CallerLine {};

TEST_F(EmulationTest, TheSameColourSendsNothing) {
  SetForeground(7);
  EXPECT_EQ(Received(), "");
  SetForeground(14);
  SetForeground(14);
  EXPECT_EQ(Received(), "\x1b[1;33m");
  EXPECT_EQ(DoorState.RemoteAttr, 14);
}

TEST_F(EmulationTest, NothingBeforeTheKitStartsReachesTheCaller) {
  DoorState.KitActive = false;
  SetForeground(31);
  // SetForeground takes a text colour, not an attribute byte: 31 is 15 plus 16 for blinking, which
  // gives 0x8F.
  EXPECT_EQ(LocalAttr(), 0x8F);
  MoveCursor(5, 5);
  ClearToEndOfLine();
  Write("`F14:local");
  ClearScreen();
  EXPECT_EQ(Received(), "");
  EXPECT_EQ(DoorState.RemoteAttr, 7);
}

TEST_F(EmulationTest, MovesAreSentAndMirrored) {
  MoveCursor(10, 5);
  MoveCursor(10, 6);
  MoveCursor(10, 6);
  EXPECT_EQ(Received(), "\x1b[5;10H\x1b[1B");
  EXPECT_EQ(WhereColumn(), 10);
  EXPECT_EQ(WhereRow(), 6);
}

TEST_F(EmulationTest, AMoveAfterAWrapIsAbsolute) {
  MoveCursor(1, 3);
  Write(std::string(80, '-'));  // the cursor wraps to (1,4)
  MoveCursor(1, 12);
  MoveCursor(1, 13);  // no wrap in between: relative again
  EXPECT_EQ(Received(), "\x1b[3H" + std::string(80, '-') + "\x1b[12H\x1b[1B");
  EXPECT_EQ(WhereRow(), 13);
}

TEST_F(EmulationTest, APlainCallerIsMovedByTextAndNeverUp) {
  StartCall(CallerTerminal::Plain);
  MoveCursor(4, 3);
  EXPECT_EQ(Received(), "\r\n\r\n   ");
  // Text can't go back up to row 1, so only the column changes, by two backspaces from 4 to 2. The
  // local cursor stays on row 3 as well, in step with the caller's.
  MoveCursor(2, 1);
  EXPECT_EQ(Received(), "\b\b");
  EXPECT_EQ(WhereRow(), 3);
  EXPECT_EQ(WhereColumn(), 2);
}

TEST_F(EmulationTest, WhileTheStatusLineShowsRow25IsRow23) {
  platform::SetWindow(1, 1, 80, 23);
  MoveCursor(1, 25);
  EXPECT_EQ(Received(), "\x1b[23H");
  EXPECT_EQ(WhereRow(), 23);
}

TEST_F(EmulationTest, ClearScreenReachesEachCallerAndClearsInCyan) {
  struct Case {
    CallerTerminal Terminal;
    std::string Bytes;
  };
  // The ANSI colour starts with a reset, so it holds whatever colour the terminal had before.
  const Case cases[] = {
      {CallerTerminal::Ansi, ":\b \b\x1b[0;36m\x1b[2J\x1b[H"},
      {CallerTerminal::Avatar, ":\b \b\x16\x01\x03\x0C"},
      {CallerTerminal::Plain, ":\b \b\x16\x01\x03\x0C"},
  };
  for (const Case& c : cases) {
    StartCall(c.Terminal);
    Write("junk");
    Received();
    ClearScreen();
    EXPECT_EQ(Received(), c.Bytes);
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(CellAt(1, 1).Attr, 3);
    EXPECT_EQ(LocalAttr(), 3);
    EXPECT_EQ(DoorState.RemoteAttr, 3);
    EXPECT_EQ(WhereColumn(), 1);
    // After the last case the framework calls TearDown again, so it must stand two calls in a row.
    TearDown();
  }
}

TEST_F(EmulationTest, ClearToEndOfLineForEachCaller) {
  Write("abc");
  Received();
  ClearToEndOfLine();
  EXPECT_EQ(Received(), "\x1b[K");
  StartCall(CallerTerminal::Avatar);
  ClearToEndOfLine();
  EXPECT_EQ(Received(), "\x16\x07");
  StartCall(CallerTerminal::Plain);
  MoveCursor(75, 1);
  Received();
  ClearToEndOfLine();
  // Columns 75 to 79 are blanked. A space in column 80 would wrap the cursor to the next row.
  EXPECT_EQ(Received(), "     ");
  EXPECT_EQ(WhereColumn(), 80);
}

TEST_F(EmulationTest, RepeatCharIsOneAvatarCodeOrTheCharacters) {
  RepeatChar(196, 5);
  EXPECT_EQ(Received(), std::string(5, '\xC4'));
  StartCall(CallerTerminal::Avatar);
  // The AVATAR code is 25, the character and the count, 40 being 0x28. Two characters are shorter
  // than its three bytes and go out as they are.
  RepeatChar(196, 40);
  EXPECT_EQ(Received(), "\x19\xC4\x28");
  EXPECT_EQ(Row(1), std::string(40, '\xC4'));
  RepeatChar('x', 2);
  EXPECT_EQ(Received(), "xx");
}

TEST_F(EmulationTest, RestoringARectanglePutsCellsCursorAndColourBack) {
  Write("keep");
  SetForeground(12);
  // The save also holds the cursor, at (5,1) after "keep", and colour 12. Restoring must bring the
  // caller's colour back too, or later text would differ between the two screens.
  ScreenSave save = SaveScreenRect(1, 1, 10, 2);
  MoveCursor(3, 2);
  Write("gone");
  SetForeground(2);
  RestoreScreenRect(save);
  EXPECT_EQ(Row(1), "keep");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(WhereColumn(), 5);
  EXPECT_EQ(WhereRow(), 1);
  EXPECT_EQ(LocalAttr(), 12);
  EXPECT_EQ(DoorState.RemoteAttr, 12);
}

}  // namespace
}  // namespace kit
