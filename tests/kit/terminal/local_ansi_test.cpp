// The local screen's ANSI interpreter, fed through the door's output.
#include "kit/terminal/local_ansi.h"

#include "kit/terminal/caller_line.h"
#include "kit/terminal/services.h"

namespace kit {
namespace {

class LocalAnsiTest : public CallerLine {};

TEST_F(LocalAnsiTest, ANumberAbove255EndsTheSequenceWithoutEffect) {
  Write("\x1b[300mX");
  EXPECT_EQ(Row(1), "mX");
  EXPECT_EQ(CellAt(1, 1).Attr, 7);
  EXPECT_EQ(Received(), "\x1b[300mX");  // the caller gets the bytes as written
}

TEST_F(LocalAnsiTest, ExcessParametersAreIgnored) {
  Write("\x1b[" + std::string(150, ';') + "1;31mX\x1b[32mY");
  EXPECT_EQ(Row(1), "XY");
  EXPECT_EQ(CellAt(2, 1).Attr, 2);
}

// A sequence whole in one write is carried out at once; it must act as
// its bytes do one at a time, down to the parser's state it leaves.
TEST_F(LocalAnsiTest, AWholeSequenceActsAsItsBytesOneByOne) {
  const std::string cases[] = {
      "\x1b[12;34HX\x1b[1;33mY\x1b[0mZ",
      "\x1b[300mX",
      "\x1b[255;256HX",
      "\x1b[" + std::string(99, ';') + "1;31mX",
      "\x1b[" + std::string(100, ';') + "1;31mX",
      "\x1b[" + std::string(150, ';') + "1;31mX",
      "\x1b[1;3\x1b[5mX",  // ESC inside
      "\x1b[1;3[44mX",     // '[' inside starts the parameters again
      "\x1b[2;5H\x1b[7;9mX\x1b"
      "BY",         // without '[' the last parameters count
      "\x1b[1\rX",  // any byte ends a sequence
      "\x1b[;mX\x1b[mY\x1b[HZ",
      "ab\x1b[1;3",  // not whole: the next write goes on with it
      "\x1b",
      "\x1b[",
  };
  for (const std::string& text : cases) {
    for (const std::string& next : {std::string("1mQ"), std::string("A")}) {
      auto start = [] {
        platform::ResetLocalScreen();
        LocalAnsi = LocalAnsiState{};
        platform::GotoXY(3, 4);
      };
      start();
      for (char c : text + next) LocalPutChar(static_cast<uint8_t>(c));
      const platform::LocalScreen byBytes = platform::Screen;
      const AnsiState stateByBytes = LocalAnsi.Parser;
      start();
      LocalWrite(text);
      LocalWrite(next);
      std::string what = text.substr(1) + " then " + next;
      EXPECT_EQ(platform::Screen.Cells, byBytes.Cells) << what;
      EXPECT_EQ(platform::Screen.CursorX, byBytes.CursorX) << what;
      EXPECT_EQ(platform::Screen.CursorY, byBytes.CursorY) << what;
      EXPECT_EQ(platform::Screen.TextAttr, byBytes.TextAttr) << what;
      EXPECT_EQ(LocalAnsi.Parser.AnsiInEscape, stateByBytes.AnsiInEscape) << what;
      EXPECT_EQ(LocalAnsi.Parser.AnsiParamCount, stateByBytes.AnsiParamCount) << what;
      EXPECT_EQ(LocalAnsi.Parser.AnsiParams, stateByBytes.AnsiParams) << what;
    }
  }
}

TEST_F(LocalAnsiTest, GraphicsParameters) {
  struct Case {
    const char* Sequence;
    uint8_t Before, After;
  };
  const Case cases[] = {
      {"\x1b[m", 0x9E, 7},   {"\x1b[0m", 0x9E, 7},     {"\x1b[1;31m", 7, 12},
      {"\x1b[2m", 14, 6},    {"\x1b[22m", 14, 6},      {"\x1b[5m", 7, 0x87},
      {"\x1b[44m", 7, 0x17}, {"\x1b[7m", 7, 0x70},     {"\x1b[8m", 0x1F, 0x08},
      {"\x1b[27m", 0x70, 7}, {"\x1b[36;41m", 7, 0x43}, {"\x1b[99m", 5, 5},
  };
  for (const Case& c : cases) {
    platform::Screen.TextAttr = c.Before;
    Write(c.Sequence);
    EXPECT_EQ(LocalAttr(), c.After) << c.Sequence + 1;
    EXPECT_EQ(DoorState.RemoteAttr, c.After) << c.Sequence + 1;
  }
}

TEST_F(LocalAnsiTest, CursorCommands) {
  Write("\x1b[5;10H");
  EXPECT_EQ(WhereColumn(), 10);
  EXPECT_EQ(WhereRow(), 5);
  Write("\x1b[5A\x1b[10D");  // not less than the row / column: ignored
  EXPECT_EQ(WhereColumn(), 10);
  EXPECT_EQ(WhereRow(), 5);
  Write("\x1b[4A\x1b[9D\x1b[s\x1b[3B\x1b[2C");
  EXPECT_EQ(WhereColumn(), 3);
  EXPECT_EQ(WhereRow(), 4);
  Write("\x1b[99B\x1b[99C");  // stop at the window's edge
  EXPECT_EQ(WhereColumn(), 80);
  EXPECT_EQ(WhereRow(), 25);
  Write("\x1b[u");
  EXPECT_EQ(WhereColumn(), 1);
  EXPECT_EQ(WhereRow(), 1);
  Write("\x1b[0;0f");
  EXPECT_EQ(WhereColumn(), 1);
}

TEST_F(LocalAnsiTest, ClearingAndLines) {
  Write("one\r\ntwo\r\nthree");
  Write("\x1b[J\x1b[1J");
  EXPECT_EQ(Row(1), "one");
  Write("\x1b[1;1H\x1b[L");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "one");
  Write("\x1b[2M");
  EXPECT_EQ(Row(1), "two");
  Write("\x1b[1;2H\x1b[K");
  EXPECT_EQ(Row(1), "t");
  Write("\x1b[2J");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
}

}  // namespace
}  // namespace kit
