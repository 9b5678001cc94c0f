// AVATAR codes in the door's text: what the parser hands an executor, what
// the caller receives and what the local screen shows for each.
#include "kit/terminal/avatar_stage.h"

#include "kit/terminal/caller_line.h"
#include "kit/terminal/services.h"

namespace kit {
namespace {

// Follows AVATAR codes from the parser to both ends of a call. The first tests use ParseAvatar,
// ExecuteAvatar and AvatarForCaller alone; the rest Write door text on a CallerLine and compare
// the bytes the caller got with the local screen, its cursor and the attributes kept. Received
// hands over the bytes since it was last asked, so a test calls it to drop earlier output before
// checking a new command. Rows and columns count from one, and cursor, mode and colour carry over
// from one Write to the next within a test.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(AvatarParseTest, KnowsWhenASequenceIsWhole) {
  struct Case {
    std::string Pending;
    AvatarParse Result;
  };
  // The command byte settles how many fields must follow: none for 2, one for 1, two for 8, five
  // for 10. Command 25 carries its own length, so a two-byte pattern needs 22, 25, 2, the two
  // bytes and the count, six in all.
  const Case cases[] = {
      {Bytes({12}), AvatarParse::Complete},
      {Bytes({25, 'x'}), AvatarParse::Incomplete},
      {Bytes({25, 'x', 3}), AvatarParse::Complete},
      {Bytes({22}), AvatarParse::Incomplete},
      {Bytes({22, 2}), AvatarParse::Complete},
      {Bytes({22, 1}), AvatarParse::Incomplete},
      {Bytes({22, 1, 7}), AvatarParse::Complete},
      {Bytes({22, 8, 1}), AvatarParse::Incomplete},
      {Bytes({22, 8, 1, 1}), AvatarParse::Complete},
      {Bytes({22, 10, 1, 1, 1, 1}), AvatarParse::Incomplete},
      {Bytes({22, 10, 1, 1, 1, 1, 1}), AvatarParse::Complete},
      {Bytes({22, 25, 2, 'a', 'b'}), AvatarParse::Incomplete},
      {Bytes({22, 25, 2, 'a', 'b', 3}), AvatarParse::Complete},
      {Bytes({22, 20}), AvatarParse::NotACommand},
      {Bytes({22, 0}), AvatarParse::NotACommand},
      // Past the last command (25): no command, and the table is not read there.
      {Bytes({22, 26}), AvatarParse::NotACommand},
      {Bytes({22, 255}), AvatarParse::NotACommand},
  };
  // A failure prints the sequence's length, as its bytes are mostly control codes.
  for (const Case& c : cases) EXPECT_EQ(ParseAvatar(c.Pending), c.Result) << c.Pending.size();
}

// The parser driven into a recording executor, which writes down each call
// with its arguments.
class RecordingExecutor : public AvatarExecutor {
 public:
  void ClearScreen() override { Add("clear"); }
  void RepeatCharacter(uint8_t ch, int count) override { Add("repeat", {ch, count}); }
  void SetColour(uint8_t attr) override { Add("colour", {attr}); }
  void Blink() override { Add("blink"); }
  void StepCursor(int dx, int dy) override { Add("step", {dx, dy}); }
  void ClearToEndOfLine() override { Add("eol"); }
  void MoveCursor(int column, int row) override { Add("goto", {column, row}); }
  void SetInsertMode(bool on) override { Add(on ? "insert" : "overwrite"); }
  void ScrollArea(bool up, int lines, int top, int left, int bottom, int right) override {
    Add(up ? "up" : "down", {lines, top, left, bottom, right});
  }
  void FillArea(uint8_t attr, uint8_t ch, int rows, int columns) override {
    Add("fill", {attr, ch, rows, columns});
  }
  void DeleteCharacter() override { Add("delete"); }
  void RepeatPattern(std::string_view pattern, int times) override {
    Add("pattern " + std::string(pattern), {times});
  }

  std::string Log;

 private:
  // Commas part the calls and spaces their values, so the log also shows the order of two calls
  // made for one command.
  void Add(const std::string& what, std::initializer_list<int> values = {}) {
    if (!Log.empty()) Log += ", ";
    Log += what;
    for (int v : values) Log.append(" ").append(std::to_string(v));
  }
};

TEST(AvatarParserTest, HandsEachCommandsFieldsToTheExecutor) {
  struct Case {
    std::string Sequence, Log;
  };
  // Command 9 turns insert mode on; the other commands after 22 turn it off before they act,
  // except the repeat (25), which leaves it alone. A form feed turns it off after clearing.
  const Case cases[] = {
      {Bytes({12}), "clear, overwrite"},
      {Bytes({25, 'x', 3}), "repeat 120 3"},
      {Bytes({22, 1, 0x9E}), "overwrite, colour 30"},
      {Bytes({22, 2}), "overwrite, blink"},
      {Bytes({22, 3}), "overwrite, step 0 -1"},
      {Bytes({22, 4}), "overwrite, step 0 1"},
      {Bytes({22, 5}), "overwrite, step -1 0"},
      {Bytes({22, 6}), "overwrite, step 1 0"},
      {Bytes({22, 7}), "overwrite, eol"},
      {Bytes({22, 8, 5, 10}), "overwrite, goto 10 5"},
      {Bytes({22, 9}), "insert"},
      {Bytes({22, 10, 2, 1, 3, 4, 5}), "overwrite, up 2 1 3 4 5"},
      {Bytes({22, 11, 0, 1, 3, 4, 5}), "overwrite, down 0 1 3 4 5"},
      {Bytes({22, 12, 0x9E, 2, 3}), "overwrite, fill 30 32 2 3"},
      {Bytes({22, 13, 0x9E, '#', 2, 3}), "overwrite, fill 158 35 2 3"},
      {Bytes({22, 14}), "overwrite, delete"},
      {Bytes({22, 25, 2, 'a', 'b', 3}), "pattern ab 3"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ParseAvatar(c.Sequence), AvatarParse::Complete) << c.Log;
    RecordingExecutor executor;
    ExecuteAvatar(c.Sequence, executor);
    EXPECT_EQ(executor.Log, c.Log);
  }
}

TEST(AvatarParserTest, WhatTheCallerIsSent) {
  struct Case {
    std::string Sequence, ForCaller;
  };
  const Case cases[] = {
      {Bytes({12}), Bytes({22, 1, 3, 12})},
      {Bytes({25, 'x', 3}), Bytes({25, 'x', 3})},
      {Bytes({22, 1, 0x9E}), Bytes({22, 1, 0x9E})},
      {Bytes({22, 12, 0x9E, 2, 3}), Bytes({22, 12, 0x1E, 2, 3})},
      {Bytes({22, 13, 0x9E, '#', 2, 3}), Bytes({22, 13, 0x9E, '#', 2, 3})},
      {Bytes({22, 25, 2, 'a', 'b', 3}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AvatarForCaller(c.Sequence), c.ForCaller);
}

class AvatarStageTest : public CallerLine {};

TEST_F(AvatarStageTest, AFormFeedClearsInCyanForEveryCaller) {
  for (CallerTerminal t : {CallerTerminal::Ansi, CallerTerminal::Plain, CallerTerminal::Avatar}) {
    StartCall(t);
    Write("text");
    // Drops the bytes of "text", so the next check sees the form feed's alone.
    Received();
    Write("\x0C");
    EXPECT_EQ(Received(), Bytes({22, 1, 3, 12}));
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(CellAt(1, 1).Attr, 3);
    EXPECT_EQ(DoorState.RemoteAttr, 3);
    // Ends this call before the next round starts another. The framework runs TearDown once more
    // after the last round, so it must bear a second call.
    TearDown();
  }
}

TEST_F(AvatarStageTest, ACaretVBeforeANonCommandIsText) {
  Write(Bytes({'<', 22, 20, '>'}));
  EXPECT_EQ(Received(), Bytes({'<', 22, 20, '>'}));
  EXPECT_EQ(Row(1), Bytes({'<', 22, 20, '>'}));
}

TEST_F(AvatarStageTest, APatternRepeatGoesThroughThePipeline) {
  // The caller gets the copies as plain text and never the repeat command itself.
  Write(Bytes({22, 25, 2, 'a', 'b', 3}));
  EXPECT_EQ(Received(), "ababab");
  EXPECT_EQ(Row(1), "ababab");
}

TEST_F(AvatarStageTest, APatternExpandsOnceAndEndsWithItsCopies) {
  struct Case {
    std::string Text, Received;
  };
  // In the first case each six-byte copy is a whole repeat of 'x' followed by 'a'; the repeat goes
  // and "aa" is left before the b. In the second the copies read a, 22, a, 22: the first 22 meets
  // 'a', which is no command, and stays as text, while the last has nothing after it and is
  // dropped.
  const Case cases[] = {
      // A repeat that the copies make is dropped on both sides.
      {Bytes({22, 25, 6, 22, 25, 1, 'x', 2, 'a', 2}) + "b", "aab"},
      // A sequence the copies leave unfinished does not take the next text.
      {Bytes({22, 25, 2, 'a', 22, 2}) + "b", Bytes({'a', 22, 'a', 'b'})},
  };
  for (const Case& c : cases) {
    Write(c.Text);
    EXPECT_EQ(Received(), c.Received);
    EXPECT_EQ(Row(1), c.Received);
    // Received empties the caller's side but not the screen, and the next case reads row 1 again.
    platform::ResetLocalScreen();
  }
}

TEST_F(AvatarStageTest, CopiesThatKeepStartingRepeatsEnd) {
  // The pattern 8, 2, 22, 25, 22 is asked for 251 times, and its copies keep opening new repeats,
  // now with a length of 22. The text behind them must still arrive whole, with no sequence left
  // pending.
  Write(Bytes({22, 25, 5, 8, 2, 22, 25, 22, 0xFB, 'V', 10, 10, 5, 21}));
  Write("end");
  EXPECT_TRUE(Received().ends_with(Bytes({'V', 10, 10, 5, 21}) + "end"));
  EXPECT_TRUE(AvatarIdle());
}

TEST_F(AvatarStageTest, ASequenceMaySpanWrites) {
  Write(Bytes({22}));
  Write(Bytes({1}));
  // Nothing goes out until the colour byte completes the command.
  EXPECT_EQ(Received(), "");
  Write(Bytes({0x9E}));
  EXPECT_EQ(Received(), Bytes({22, 1, 0x9E}));
  // The caller was sent 0x9E, but both kept attributes hold it without bit 7.
  EXPECT_EQ(LocalAttr(), 0x1E);
  EXPECT_EQ(DoorState.RemoteAttr, 0x1E);
}

TEST_F(AvatarStageTest, CursorCodesMoveTheLocalCursor) {
  Write(Bytes({22, 8, 5, 10}));
  EXPECT_EQ(WhereColumn(), 10);
  EXPECT_EQ(WhereRow(), 5);
  // Up once and right twice, from column 10, row 5.
  Write(Bytes({22, 3, 22, 6, 22, 6}));
  EXPECT_EQ(WhereColumn(), 12);
  EXPECT_EQ(WhereRow(), 4);
  Write(Bytes({22, 8, 1, 1, 22, 3, 22, 5}));  // out of the window: ignored
  EXPECT_EQ(WhereColumn(), 1);
  EXPECT_EQ(WhereRow(), 1);
}

TEST_F(AvatarStageTest, FillsWriteStraightIntoTheScreenAndStopAtItsEdge) {
  // From column 78 only three of the ten columns fit, in rows 2 and 3.
  Write(Bytes({22, 8, 2, 78, 22, 13, 0x1F, '#', 2, 10}));
  EXPECT_EQ(Row(2), std::string(77, ' ') + "###");
  EXPECT_EQ(Row(3), std::string(77, ' ') + "###");
  EXPECT_EQ(CellAt(80, 3).Attr, 0x1F);
  EXPECT_EQ(WhereColumn(), 78);
  Received();
  // The fill left the cursor at column 78, row 2, so this one starts there too.
  Write(Bytes({22, 12, 0x9E, 1, 2}));
  EXPECT_EQ(Received(), Bytes({22, 12, 0x1E, 1, 2}));
  EXPECT_EQ(CellAt(78, 2), (platform::Cell{' ', 0x1E}));
  // With the status line shown the fill stops above its rows.
  platform::SetWindow(1, 1, platform::kScreenColumns, 23);
  platform::GotoXY(1, 22);
  // Five rows are asked for from row 22, but the window ends at 23, so two are drawn.
  Write(Bytes({22, 13, 0x1F, '#', 5, 3}));
  EXPECT_EQ(Row(22), "###");
  EXPECT_EQ(Row(23), "###");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "");
}

TEST_F(AvatarStageTest, InsertModeShiftsTheRowUntilAnotherCommand) {
  // The return puts the cursor back on the a, so the inserted text pushes the whole word right.
  Write("abc\r");
  Write(Bytes({22, 9}));
  EXPECT_TRUE(DoorState.AvatarInsertMode);
  Write("XY");
  EXPECT_EQ(Row(1), "XYabc");
  // The step moves from column 3 to 4 and ends insert mode, so Z replaces the b.
  Write(Bytes({22, 6}));
  EXPECT_FALSE(DoorState.AvatarInsertMode);
  Write("Z");
  EXPECT_EQ(Row(1), "XYaZc");
}

TEST_F(AvatarStageTest, DeleteCharacterAndScrollArea) {
  Write("abcdef\r\n123456\r\nuvwxyz");
  // Deletes the c at column 3; the rest of the row closes up.
  Write(Bytes({22, 8, 1, 3, 22, 14}));
  EXPECT_EQ(Row(1), "abdef");
  Write(Bytes({22, 10, 1, 2, 1, 3, 80}));  // rows 2-3 up by one
  EXPECT_EQ(Row(2), "uvwxyz");
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(WhereColumn(), 3);
  EXPECT_EQ(WhereRow(), 1);
  Write(Bytes({22, 11, 0, 1, 1, 2, 80}));  // n = 0 clears rows 1-2
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
}

TEST_F(AvatarStageTest, ScrollDownInsertsAtTheTopAndZeroBoundsCountAsOne) {
  Write("abc\r\n123\r\nxyz");
  // The row "123" falls out at the bottom of the area, and row 3 lies outside it.
  Write(Bytes({22, 11, 1, 1, 1, 2, 80}));  // rows 1-2 down by one
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "abc");
  EXPECT_EQ(Row(3), "xyz");
  Write(Bytes({22, 8, 1, 1, 'Q', 'R'}));
  // Only the Q is scrolled away; the R beside it stays.
  Write(Bytes({22, 10, 1, 0, 0, 0, 0}));  // the area is the one cell (1,1)
  EXPECT_EQ(Row(1), " R");
  EXPECT_EQ(Row(2), "abc");
  // Blink adds bit 7 to the colour just set: 0x1E becomes 0x9E on both sides.
  Write(Bytes({22, 1, 0x1E, 22, 2}));
  EXPECT_EQ(LocalAttr(), 0x9E);
  EXPECT_EQ(DoorState.RemoteAttr, 0x9E);
}

}  // namespace
}  // namespace kit
