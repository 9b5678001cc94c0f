// The PC console writer over the 80 x 25 cell model. A character written in
// the window's last column moves the cursor to the next row at once, and in
// the bottom-right cell scrolls the window, as on the PC; BEL rings the
// speaker.
#include "platform/console_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/local_screen.h"
#include "platform/speaker.h"

namespace platform {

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

// Whether eight bytes may hold a control byte (all of them are below 14).
bool MayHoldControl(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  return ((word - kOnes * 14) & ~word & kHigh) != 0;
}

// Characters from the start of text up to the next control byte or the
// window's right edge, straight into the cells of the cursor's row; the
// number written.
size_t CharacterRun(std::string_view text) {
  const ScreenWindow& w = Screen.Window;
  // A cursor right of the window (left there by a caller) writes one cell.
  size_t room = static_cast<size_t>(std::max(w.Right - Screen.CursorX + 1, 1));
  size_t end = std::min(room, text.size());
  const char* data = text.data();
  size_t n = 0;
  for (uint64_t word; n + 8 <= end; n += 8) {
    std::memcpy(&word, data + n, 8);
    if (MayHoldControl(word)) break;
  }
  while (n < end && !IsConsoleControl(static_cast<uint8_t>(data[n]))) ++n;
  Cell* cells = &CellAt(Screen.CursorX, Screen.CursorY);
  uint8_t attr = Screen.TextAttr;
  for (size_t i = 0; i < n; ++i) cells[i] = Cell{static_cast<uint8_t>(data[i]), attr};
  Screen.CursorX += static_cast<int>(n);
  Screen.Wrapped = Screen.CursorX > w.Right;
  if (Screen.Wrapped) {
    Screen.CursorX = w.Left;
    LineFeed();
  }
  return n;
}

}  // namespace

ConsoleRun ConsoleWriteRun(std::string_view text, bool untilWrap) {
  bool changed = false;
  ConsoleRun run;
  while (run.Written < text.size() && !run.Wrapped) {
    auto byte = static_cast<uint8_t>(text[run.Written]);
    if (IsConsoleControl(byte)) {
      if (byte != 7) Screen.Wrapped = false;
      changed = ControlByte(byte) || changed;
      ++run.Written;
    } else {
      run.Written += CharacterRun(text.substr(run.Written));
      run.Wrapped = untilWrap && Screen.Wrapped;
      changed = true;
    }
  }
  if (changed) MarkScreenChanged();
  return run;
}

void ConsoleWrite(uint8_t byte) {
  ConsoleWrite(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void ConsoleWrite(std::string_view text) {
  ConsoleWriteRun(text, false);
}

}  // namespace platform
