// The 80 x 25 cell model and its operations: cells, cursor, window,
// scrolling, clearing, lines inserted and deleted.
#include "platform/local_screen.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Edits the one global grid of cells that the terminal view compares with what it drew last.
// Operations work inside the current window, fill blanks with the current text attribute, and
// mostly finish by moving Generation on, which tells the view to draw again. Window and rectangle
// positions come in 1-based; cells, cursor and the stored window are 0-based.
LocalScreen Screen;

namespace {

void BlankRow(int row, int left, int right) {
  for (int x = left; x <= right; ++x) CellAt(x, row) = Cell{' ', Screen.TextAttr};
}

}  // namespace

// Does not move Generation on. At the window's bottom the cursor stays put too, so the caller must
// mark the change or the view skips the frame.
void ScrollWindowUp() {
  const ScreenWindow& w = Screen.Window;
  // Top row first, so each row is read before it is overwritten.
  for (int y = w.Top; y < w.Bottom; ++y) {
    for (int x = w.Left; x <= w.Right; ++x) CellAt(x, y) = CellAt(x, y + 1);
  }
  BlankRow(w.Bottom, w.Left, w.Right);
}

void ResetLocalScreen() {
  Screen = LocalScreen{};
}

void PutCell(int column, int row, Cell cell) {
  if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return;
  CellAt(column, row) = cell;
  MarkScreenChanged();
}

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom) {
    return;
  }
  // SetWindow(1, 1, 80, 25) is stored as 0, 0, 79, 24.
  Screen.Window = ScreenWindow{left - 1, top - 1, right - 1, bottom - 1};
  Screen.CursorX = left - 1;
  Screen.CursorY = top - 1;
  Screen.Wrapped = false;
  MarkScreenChanged();
}

void ClearWindow() {
  const ScreenWindow& w = Screen.Window;
  for (int y = w.Top; y <= w.Bottom; ++y) BlankRow(y, w.Left, w.Right);
  Screen.CursorX = w.Left;
  Screen.CursorY = w.Top;
  Screen.Wrapped = false;
  MarkScreenChanged();
}

void ClearToEndOfLine() {
  BlankRow(Screen.CursorY, Screen.CursorX, Screen.Window.Right);
  MarkScreenChanged();
}

void InsertLine() {
  const ScreenWindow& w = Screen.Window;
  // Bottom row first: with the cursor on row 5, row 24 takes 23 and so on until 6 takes 5. The
  // other direction would copy row 5 into all of them.
  for (int y = w.Bottom; y > Screen.CursorY; --y) {
    for (int x = w.Left; x <= w.Right; ++x) CellAt(x, y) = CellAt(x, y - 1);
  }
  BlankRow(Screen.CursorY, w.Left, w.Right);
  MarkScreenChanged();
}

void DeleteLine() {
  const ScreenWindow& w = Screen.Window;
  for (int y = Screen.CursorY; y < w.Bottom; ++y) {
    for (int x = w.Left; x <= w.Right; ++x) CellAt(x, y) = CellAt(x, y + 1);
  }
  BlankRow(w.Bottom, w.Left, w.Right);
  MarkScreenChanged();
}

void SetCursorVisible(bool visible) {
  if (Screen.CursorVisible == visible) return;
  Screen.CursorVisible = visible;
  MarkScreenChanged();
}

// Nothing is range-checked here, so pass only values read from Screen earlier.
void RestoreWindow(const ScreenWindow& window, int cursorX, int cursorY) {
  Screen.Window = window;
  Screen.CursorX = cursorX;
  Screen.CursorY = cursorY;
  MarkScreenChanged();
}

SavedRect SaveRect(int left, int top, int width, int height) {
  SavedRect saved;
  saved.Left = std::clamp(left, 1, kScreenColumns);
  saved.Top = std::clamp(top, 1, kScreenRows);
  // The size is cut to what fits from the clamped corner: Left 70 and width 20 give 80 - 70 + 1 =
  // 11 columns.
  saved.Width = std::clamp(width, 0, kScreenColumns - saved.Left + 1);
  saved.Height = std::clamp(height, 0, kScreenRows - saved.Top + 1);
  for (int y = 0; y < saved.Height; ++y) {
    for (int x = 0; x < saved.Width; ++x) {
      saved.Cells.push_back(CellAt(saved.Left - 1 + x, saved.Top - 1 + y));
    }
  }
  return saved;
}

void RestoreRect(const SavedRect& saved) {
  size_t i = 0;
  for (int y = 0; y < saved.Height; ++y) {
    for (int x = 0; x < saved.Width && i < saved.Cells.size(); ++x) {
      CellAt(saved.Left - 1 + x, saved.Top - 1 + y) = saved.Cells[i++];
    }
  }
  MarkScreenChanged();
}

// The result points into buffer and lives no longer than it; trailing blanks are kept.
std::string_view RowText(int row, std::array<char, kScreenColumns>& buffer) {
  for (int x = 0; x < kScreenColumns; ++x) buffer[x] = static_cast<char>(CellAt(x, row).Char);
  return std::string_view(buffer.data(), buffer.size());
}

}  // namespace platform
