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
  if (changed) MarkScreenChanged();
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

}  // namespace platform
