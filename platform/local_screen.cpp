// The PC console writer over the 80 x 25 cell model. A character written in
// the window's last column moves the cursor to the next row at once, and in
// the bottom-right cell scrolls the window, as on the PC.
#include "platform/local_screen.h"

#include <algorithm>
#include <cstring>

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

namespace {

bool IsConsoleControl(uint8_t byte) {
  return byte == 7 || byte == 8 || byte == 10 || byte == 13;
}

// BEL, BS, LF or CR; false for BEL, which changes nothing visible.
bool ControlByte(uint8_t byte) {
  const ScreenWindow& w = Screen.Window;
  switch (byte) {
    case 7:
      RingBell();
      return false;
    case 8:
      if (Screen.CursorX > w.Left) --Screen.CursorX;
      break;
    case 10:
      LineFeed();
      break;
    default:
      Screen.CursorX = w.Left;
      break;
  }
  return true;
}

constexpr int kNoStop = -1;

// Whether eight bytes may hold a control byte (all are below 14) or stop.
bool MayStop(uint64_t word, int stop) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  uint64_t below14 = (word - kOnes * 14) & ~word & kHigh;
  if (stop == kNoStop) return below14 != 0;
  uint64_t other = word ^ (kOnes * static_cast<uint8_t>(stop));
  return (below14 | ((other - kOnes) & ~other & kHigh)) != 0;
}

// Characters from the start of text up to the next control byte, the stop
// byte or the window's right edge, straight into the cells of the cursor's
// row; the number written.
size_t CharacterRun(std::string_view text, int stop) {
  const ScreenWindow& w = Screen.Window;
  // A cursor right of the window (left there by a caller) writes one cell.
  size_t room = static_cast<size_t>(std::max(w.Right - Screen.CursorX + 1, 1));
  size_t end = std::min(room, text.size());
  size_t n = 0;
  for (uint64_t word; n + 8 <= end; n += 8) {
    std::memcpy(&word, text.data() + n, 8);
    if (MayStop(word, stop)) break;
  }
  while (n < end) {
    auto byte = static_cast<uint8_t>(text[n]);
    if (IsConsoleControl(byte) || byte == stop) break;
    ++n;
  }
  Cell* cells = &CellAt(Screen.CursorX, Screen.CursorY);
  uint8_t attr = Screen.TextAttr;
  for (size_t i = 0; i < n; ++i) cells[i] = Cell{static_cast<uint8_t>(text[i]), attr};
  Screen.CursorX += static_cast<int>(n);
  Screen.Wrapped = Screen.CursorX > w.Right;
  if (Screen.Wrapped) {
    Screen.CursorX = w.Left;
    LineFeed();
  }
  return n;
}

// The console writer up to the stop byte (and a wrap, with untilWrap).
ConsoleRun WriteText(std::string_view text, int stop, bool untilWrap) {
  bool changed = false;
  ConsoleRun run;
  while (run.Written < text.size() && !run.Wrapped) {
    auto byte = static_cast<uint8_t>(text[run.Written]);
    if (byte == stop) break;
    if (IsConsoleControl(byte)) {
      if (byte != 7) Screen.Wrapped = false;
      changed = ControlByte(byte) || changed;
      ++run.Written;
    } else {
      run.Written += CharacterRun(text.substr(run.Written), stop);
      run.Wrapped = untilWrap && Screen.Wrapped;
      changed = true;
    }
  }
  if (changed) Touch();
  return run;
}

}  // namespace

void ConsoleWrite(uint8_t byte) {
  ConsoleWrite(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void ConsoleWrite(std::string_view text) {
  WriteText(text, kNoStop, false);
}

ConsoleRun ConsoleWriteUntil(std::string_view text, char stop, bool untilWrap) {
  return WriteText(text, static_cast<uint8_t>(stop), untilWrap);
}

void GotoXY(int column, int row) {
  const ScreenWindow& w = Screen.Window;
  int x = w.Left + column - 1;
  int y = w.Top + row - 1;
  if (column < 1 || row < 1 || x > w.Right || y > w.Bottom) return;
  Screen.CursorX = x;
  Screen.CursorY = y;
  Screen.Wrapped = false;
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
  Screen.Wrapped = false;
  Touch();
}

void ClearWindow() {
  const ScreenWindow& w = Screen.Window;
  for (int y = w.Top; y <= w.Bottom; ++y) BlankRow(y, w.Left, w.Right);
  Screen.CursorX = w.Left;
  Screen.CursorY = w.Top;
  Screen.Wrapped = false;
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

void SetTextAttr(uint8_t attr) {
  Screen.TextAttr = attr;
}

void RestoreWindow(const ScreenWindow& window, int cursorX, int cursorY) {
  Screen.Window = window;
  Screen.CursorX = cursorX;
  Screen.CursorY = cursorY;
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
