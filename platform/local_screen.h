// The sysop's local screen: an 80 x 25 model of PC text cells (a CP437
// character and a PC attribute) with an output window, a cursor, the
// current text attribute, scrolling, line insert and delete, clearing, and
// direct cell access (the console writer, console_writer.h, writes text on
// it). It is the single truth of what the sysop sees; the terminal view
// draws it on the local terminal and tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

struct Cell {
  uint8_t Char = ' ';
  uint8_t Attr = 7;
  bool operator==(const Cell&) const = default;
};

// The ANSI colour number of each PC colour number, and back (the map is
// its own inverse).
inline constexpr std::array<uint8_t, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct ScreenWindow {
  // Absolute, 0-based, inclusive.
  int Left = 0, Top = 0, Right = kScreenColumns - 1, Bottom = kScreenRows - 1;
};

struct LocalScreen {
  std::array<Cell, kScreenColumns * kScreenRows> Cells{};
  int CursorX = 0;  // absolute, 0-based
  int CursorY = 0;
  ScreenWindow Window;
  uint8_t TextAttr = 7;  // the colour every write uses
  bool CursorVisible = true;
  // The last character filled the row's last column and the cursor wrapped
  // to the next row: a terminal with xterm's deferred wrap still holds it
  // in that column.
  bool Wrapped = false;
  uint64_t Generation = 0;  // changes whenever anything visible changes
};

extern LocalScreen Screen;

void ResetLocalScreen();

// Direct cell access, absolute 0-based.
inline Cell& CellAt(int column, int row) {
  return Screen.Cells[row * kScreenColumns + column];
}
inline const Cell& CellAt(const LocalScreen& screen, int column, int row) {
  return screen.Cells[row * kScreenColumns + column];
}
void PutCell(int column, int row, Cell cell);

// Something visible changed (Generation moves on).
inline void MarkScreenChanged() {
  ++Screen.Generation;
}
// The window's rows one up, its bottom row blank.
void ScrollWindowUp();
// The cursor one row down, or the window scrolled up a row at its bottom.
inline void LineFeed() {
  if (Screen.CursorY < Screen.Window.Bottom) {
    ++Screen.CursorY;
  } else {
    ScrollWindowUp();
  }
}
// Window-relative, 1-based; a position outside the window is ignored.
inline void GotoXY(int column, int row) {
  const ScreenWindow& w = Screen.Window;
  int x = w.Left + column - 1;
  int y = w.Top + row - 1;
  if (column < 1 || row < 1 || x > w.Right || y > w.Bottom) return;
  Screen.CursorX = x;
  Screen.CursorY = y;
  Screen.Wrapped = false;
  MarkScreenChanged();
}
inline int WhereX() {
  return Screen.CursorX - Screen.Window.Left + 1;
}
inline int WhereY() {
  return Screen.CursorY - Screen.Window.Top + 1;
}
// Absolute, 1-based; an invalid window is ignored.
void SetWindow(int left, int top, int right, int bottom);
void ClearWindow();  // blanks in TextAttr, cursor to (1,1)
void ClearToEndOfLine();
void InsertLine();
void DeleteLine();
void SetCursorVisible(bool visible);
// The colour every write uses from now on.
inline void SetTextAttr(uint8_t attr) {
  Screen.TextAttr = attr;
}
// A window and cursor (absolute, 0-based) put back as they were saved:
// unlike SetWindow, the cursor does not go to the window's corner.
void RestoreWindow(const ScreenWindow& window, int cursorX, int cursorY);

// A saved rectangle of cells, absolute 1-based position.
struct SavedRect {
  int Left = 1, Top = 1, Width = 0, Height = 0;
  std::vector<Cell> Cells;
};
SavedRect SaveRect(int left, int top, int width, int height);
void RestoreRect(const SavedRect& saved);

// The text of one row (characters only), for tests and diagnostics.
std::string_view RowText(int row, std::array<char, kScreenColumns>& buffer);

}  // namespace platform
