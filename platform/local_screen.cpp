// The PC console writer over the 80 x 25 cell model. A character written in
// the window's last column moves the cursor to the next row at once, and in
// the bottom-right cell scrolls the window, as on the PC.
#include "platform/local_screen.h"

#include <algorithm>

#include "platform/speaker.h"

namespace platform {

LocalScreen Screen;

namespace {

void Touch() {
  ++Screen.Generation;
}

void BlankRow(int row, int left, int right) {
  for (int x = left; x <= right; ++x) CellAt(x, row) = Cell{' ', Screen.TextAttr};
}

void ScrollWindowUp() {
  const ScreenWindow& w = Screen.Window;
  for (int y = w.Top; y < w.Bottom; ++y) {
    for (int x = w.Left; x <= w.Right; ++x) CellAt(x, y) = CellAt(x, y + 1);
  }
  BlankRow(w.Bottom, w.Left, w.Right);
}

void LineFeed() {
  if (Screen.CursorY < Screen.Window.Bottom) {
    ++Screen.CursorY;
  } else {
    ScrollWindowUp();
  }
}

}  // namespace

void ResetLocalScreen() {
  Screen = LocalScreen{};
}

Cell& CellAt(int column, int row) {
  return Screen.Cells[row * kScreenColumns + column];
}

const Cell& CellAt(const LocalScreen& screen, int column, int row) {
  return screen.Cells[row * kScreenColumns + column];
}

void PutCell(int column, int row, Cell cell) {
  if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return;
  CellAt(column, row) = cell;
  Touch();
}

void ConsoleWrite(uint8_t byte) {
  ScreenWindow& w = Screen.Window;
  switch (byte) {
    case 7:
      RingBell();
      return;
    case 8:
      if (Screen.CursorX > w.Left) --Screen.CursorX;
      break;
    case 10:
      LineFeed();
      break;
    case 13:
      Screen.CursorX = w.Left;
      break;
    default:
      CellAt(Screen.CursorX, Screen.CursorY) = Cell{byte, Screen.TextAttr};
      if (++Screen.CursorX > w.Right) {
        Screen.CursorX = w.Left;
        LineFeed();
      }
  }
  Touch();
}

void ConsoleWrite(std::string_view text) {
  for (char c : text) ConsoleWrite(static_cast<uint8_t>(c));
}

void GotoXY(int column, int row) {
  const ScreenWindow& w = Screen.Window;
  int x = w.Left + column - 1;
  int y = w.Top + row - 1;
  if (column < 1 || row < 1 || x > w.Right || y > w.Bottom) return;
  Screen.CursorX = x;
  Screen.CursorY = y;
  Touch();
}

int WhereX() {
  return Screen.CursorX - Screen.Window.Left + 1;
}

int WhereY() {
  return Screen.CursorY - Screen.Window.Top + 1;
}

void SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom) {
    return;
  }
  Screen.Window = ScreenWindow{left - 1, top - 1, right - 1, bottom - 1};
  Screen.CursorX = left - 1;
  Screen.CursorY = top - 1;
  Touch();
}

void ClearWindow() {
  const ScreenWindow& w = Screen.Window;
  for (int y = w.Top; y <= w.Bottom; ++y) BlankRow(y, w.Left, w.Right);
  Screen.CursorX = w.Left;
  Screen.CursorY = w.Top;
  Touch();
}

void ClearToEndOfLine() {
  BlankRow(Screen.CursorY, Screen.CursorX, Screen.Window.Right);
  Touch();
}

void InsertLine() {
  const ScreenWindow& w = Screen.Window;
  for (int y = w.Bottom; y > Screen.CursorY; --y) {
    for (int x = w.Left; x <= w.Right; ++x) CellAt(x, y) = CellAt(x, y - 1);
  }
  BlankRow(Screen.CursorY, w.Left, w.Right);
  Touch();
}

void DeleteLine() {
  const ScreenWindow& w = Screen.Window;
  for (int y = Screen.CursorY; y < w.Bottom; ++y) {
    for (int x = w.Left; x <= w.Right; ++x) CellAt(x, y) = CellAt(x, y + 1);
  }
  BlankRow(w.Bottom, w.Left, w.Right);
  Touch();
}

void SetCursorVisible(bool visible) {
  if (Screen.CursorVisible == visible) return;
  Screen.CursorVisible = visible;
  Touch();
}

SavedRect SaveRect(int left, int top, int width, int height) {
  SavedRect saved;
  saved.Left = std::clamp(left, 1, kScreenColumns);
  saved.Top = std::clamp(top, 1, kScreenRows);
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
  Touch();
}

std::string_view RowText(int row, std::array<char, kScreenColumns>& buffer) {
  for (int x = 0; x < kScreenColumns; ++x) buffer[x] = static_cast<char>(CellAt(x, row).Char);
  return std::string_view(buffer.data(), buffer.size());
}

}  // namespace platform
