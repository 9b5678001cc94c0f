// The PC console writer on the screen model: wrapping at column 80, the
// scroll at the bottom-right cell, control characters, the window, line
// insert and delete, and saving and restoring a rectangle.
#include "platform/local_screen.h"
#include "platform/console_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/speaker.h"

namespace platform {
namespace {

std::string Row(int row) {
  std::array<char, kScreenColumns> buffer;
  return std::string(RowText(row, buffer));
}

// The row's characters up to its last non-blank.
std::string Text(int row) {
  std::string text = Row(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class LocalScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetLocalScreen();
    ResetSpeaker();
  }
};

TEST_F(LocalScreenTest, WritesAtTheCursorInTheCurrentColour) {
  Screen.TextAttr = 0x1E;
  ConsoleWrite("Hallo");
  EXPECT_EQ(Text(0), "Hallo");
  EXPECT_EQ(CellAt(0, 0), (Cell{'H', 0x1E}));
  EXPECT_EQ(CellAt(5, 0), (Cell{' ', 0x07}));
  EXPECT_EQ(WhereX(), 6);
  EXPECT_EQ(WhereY(), 1);
}

TEST_F(LocalScreenTest, ColumnEightyMovesToTheNextRowAtOnce) {
  ConsoleWrite(std::string(80, 'x'));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
  ConsoleWrite("y");
  EXPECT_EQ(Text(1), "y");
}

TEST_F(LocalScreenTest, BottomRightCellScrollsTheScreen) {
  ConsoleWrite("first");
  GotoXY(1, 25);
  ConsoleWrite(std::string(79, 'b'));
  EXPECT_EQ(Text(0), "first");
  ConsoleWrite("Z");  // the 80th column of row 25
  EXPECT_EQ(Text(23), std::string(79, 'b') + "Z");
  EXPECT_EQ(Text(24), "");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(Text(0), "");  // "first" scrolled off
}

TEST_F(LocalScreenTest, ControlCharacters) {
  ConsoleWrite("abc\b\bX");
  EXPECT_EQ(Text(0), "aXc");
  ConsoleWrite("\rY");
  EXPECT_EQ(Text(0), "YXc");
  ConsoleWrite("\nZ");  // LF goes down only
  EXPECT_EQ(Text(1), " Z");
  ConsoleWrite("\r\b");  // BS stops at column 1
  EXPECT_EQ(WhereX(), 1);
  uint64_t before = Screen.Generation;
  ConsoleWrite('\a');
  EXPECT_EQ(Speaker.Bells, 1u);
  EXPECT_EQ(Text(1), " Z");  // BEL prints nothing
  EXPECT_EQ(Screen.Generation, before);
  ConsoleWrite('\x01');  // other control codes are characters
  EXPECT_EQ(CellAt(0, 1).Char, 1);
}

TEST_F(LocalScreenTest, LineFeedOnTheLastRowScrolls) {
  ConsoleWrite("top");
  GotoXY(1, 25);
  ConsoleWrite("bottom\n");
  EXPECT_EQ(Text(23), "bottom");
  EXPECT_EQ(Text(0), "");
}

TEST_F(LocalScreenTest, WindowConfinesWritingAndScrolling) {
  for (int row = 0; row < kScreenRows; ++row) PutCell(0, row, Cell{'#', 7});
  SetWindow(11, 3, 20, 5);  // 10 columns, 3 rows
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  ConsoleWrite("0123456789abc");
  EXPECT_EQ(Text(2), "#         0123456789");
  EXPECT_EQ(Text(3), "#         abc");
  GotoXY(1, 3);
  ConsoleWrite(std::string(10, 'z'));  // bottom-right of the window
  EXPECT_EQ(Text(2), "#         abc");
  EXPECT_EQ(Text(3), "#         zzzzzzzzzz");
  EXPECT_EQ(Text(4), "#");
  EXPECT_EQ(Text(5), "#");  // below the window untouched
  GotoXY(11, 1);            // outside: ignored
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
  ClearWindow();
  EXPECT_EQ(Text(2), "#");
  EXPECT_EQ(Text(1), "#");
  SetWindow(0, 1, 80, 25);  // invalid: ignored
  EXPECT_EQ(Screen.Window.Left, 10);
}

// A text written at once goes onto the screen as its characters do one at
// a time: runs of every length around the writer's blocks, control bytes
// anywhere in them, the row's end within a block, the bottom-right scroll,
// a narrow window and a cursor left right of the window.
TEST_F(LocalScreenTest, ARunActsAsItsCharactersOneAtATime) {
  struct Case {
    int Column, Row;
    ScreenWindow Window;
  };
  const Case starts[] = {
      {1, 1, {}},
      {7, 3, {}},
      {60, 5, {}},
      {65, 25, {}},
      {80, 25, {}},
      {1, 1, {4, 2, 30, 6}},
      {3, 4, {4, 2, 30, 6}},
      {40, 2, {4, 2, 30, 6}},
  };
  std::vector<std::string> texts;
  std::string letters;
  for (int i = 0; i < 70; ++i) letters.push_back(static_cast<char>('!' + i));
  for (size_t length : {1, 7, 15, 16, 17, 31, 32, 33, 47, 70}) {
    texts.push_back(letters.substr(0, length));
    for (size_t at : {size_t{0}, length / 2, length - 1}) {
      for (char control : {'\r', '\n', '\b', '\a'}) {
        std::string text = letters.substr(0, length);
        text[at] = control;
        texts.push_back(text);
      }
    }
  }
  texts.push_back("\x84\x01\x1b\x0e\x09\x0b\x0c\xff" + letters);
  for (const Case& start : starts) {
    for (const std::string& text : texts) {
      auto begin = [&] {
        ResetLocalScreen();
        Screen.Window = start.Window;
        Screen.CursorX = start.Window.Left + start.Column - 1;
        Screen.CursorY = start.Window.Top + start.Row - 1;
        Screen.TextAttr = 0x1E;
      };
      begin();
      for (char c : text) ConsoleWrite(static_cast<uint8_t>(c));
      const LocalScreen byCharacters = Screen;
      begin();
      ConsoleWrite(text);
      std::string what = std::to_string(start.Column) + "," + std::to_string(start.Row) + ": " +
                         std::to_string(text.size()) + " bytes";
      EXPECT_EQ(Screen.Cells, byCharacters.Cells) << what;
      EXPECT_EQ(Screen.CursorX, byCharacters.CursorX) << what;
      EXPECT_EQ(Screen.CursorY, byCharacters.CursorY) << what;
      EXPECT_EQ(Screen.Wrapped, byCharacters.Wrapped) << what;
    }
  }
}

TEST_F(LocalScreenTest, ClearToEndOfLineKeepsTheCursor) {
  ConsoleWrite("abcdef");
  GotoXY(3, 1);
  Screen.TextAttr = 0x40;
  ClearToEndOfLine();
  EXPECT_EQ(Text(0), "ab");
  EXPECT_EQ(CellAt(79, 0).Attr, 0x40);
  EXPECT_EQ(WhereX(), 3);
}

TEST_F(LocalScreenTest, InsertAndDeleteLineWithinTheWindow) {
  for (int row = 1; row <= 25; ++row) {
    GotoXY(1, row);
    ConsoleWrite(std::string(1, static_cast<char>('A' + row - 1)));
  }
  SetWindow(1, 2, 80, 5);  // rows B..E
  GotoXY(1, 2);            // row C
  InsertLine();
  EXPECT_EQ(Text(1), "B");
  EXPECT_EQ(Text(2), "");
  EXPECT_EQ(Text(3), "C");
  EXPECT_EQ(Text(4), "D");  // E fell out of the window
  EXPECT_EQ(Text(5), "F");  // below the window untouched
  DeleteLine();
  EXPECT_EQ(Text(2), "C");
  EXPECT_EQ(Text(3), "D");
  EXPECT_EQ(Text(4), "");
  EXPECT_EQ(Text(5), "F");
}

TEST_F(LocalScreenTest, SavedRectangleComesBack) {
  ConsoleWrite("Status line");
  SavedRect saved = SaveRect(1, 1, 80, 2);
  ClearWindow();
  PutCell(0, 1, Cell{'x', 0x70});
  RestoreRect(saved);
  EXPECT_EQ(Text(0), "Status line");
  EXPECT_EQ(CellAt(0, 1), (Cell{' ', 7}));
  SavedRect clipped = SaveRect(75, 25, 20, 5);  // cut at the screen's edge
  EXPECT_EQ(clipped.Width, 6);
  EXPECT_EQ(clipped.Height, 1);
}

TEST_F(LocalScreenTest, EveryVisibleChangeMovesTheGeneration) {
  uint64_t g = Screen.Generation;
  ConsoleWrite("a");
  EXPECT_GT(Screen.Generation, g);
  g = Screen.Generation;
  SetCursorVisible(false);
  EXPECT_GT(Screen.Generation, g);
  g = Screen.Generation;
  GotoXY(5, 5);
  EXPECT_GT(Screen.Generation, g);
}

}  // namespace
}  // namespace platform
