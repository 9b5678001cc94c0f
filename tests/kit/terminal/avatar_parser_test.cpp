// The AVATAR parser driven into a recording executor: the fields of each
// command, and what the caller is sent for it.
#include "kit/terminal/avatar_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

// Runs whole AVATAR sequences through ParseAvatar and then ExecuteAvatar, with an executor that
// turns each call into a line of text to compare. A second table compares the bytes
// AvatarForCaller makes of a sequence, with no executor involved. The sequences are built from
// numbers, so a zero or a value above 127 can stand in them like any other byte.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// Writes down each call with its arguments.
class RecordingExecutor : public AvatarExecutor {
 public:
  void ClearScreen() override { Add("clear"); }
  // The character is logged as its number, since the list holds ints: 'x' appears as 120.
  void RepeatCharacter(uint8_t ch, int count) override { Add("repeat", {ch, count}); }
  void SetColour(uint8_t attr) override { Add("colour", {attr}); }
  void Blink() override { Add("blink"); }
  void StepCursor(int dx, int dy) override { Add("step", {dx, dy}); }
  void ClearToEndOfLine() override { Add("eol"); }
  // Column comes first here but row comes first in the sequence: 22, 8, 5, 10 is logged as "goto
  // 10 5".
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
  void Add(const std::string& what, std::initializer_list<int> values = {}) {
    if (!Log.empty()) Log += ", ";
    Log += what;
    for (int v : values) Log += " " + std::to_string(v);
  }
};

TEST(AvatarParserTest, HandsEachCommandsFieldsToTheExecutor) {
  struct Case {
    std::string Sequence, Log;
  };
  // Colour (1) and the blank fill (12) lose bit 7 of the attribute, so 0x9E arrives as 0x1E, or
  // 30; the fill with a character (13) keeps it as 158.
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
    // Stops the test here, so ExecuteAvatar is handed only sequences that parsed as complete.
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
  // The caller's bytes need not match the executor's fields: colour 0x9E goes out unchanged
  // although the executor gets 30. A repeated pattern gives nothing, as its copies are sent
  // instead.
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

}  // namespace
}  // namespace kit
