// The PC console writer over the 80 x 25 cell model. A character written in
// the window's last column moves the cursor to the next row at once, and in
// the bottom-right cell scrolls the window, as on the PC; BEL rings the
// speaker.
#include "platform/console_writer.h"

#include <algorithm>
#include <bit>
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

// Four characters (the low 32 bits) as four cells in the attribute, the
// first character's cell first in memory on either byte order.
uint64_t FourCells(uint64_t chars, uint8_t attr) {
  constexpr bool kLittle = std::endian::native == std::endian::little;
  chars = (chars | chars << 16) & 0x0000FFFF0000FFFF;
  chars = (chars | chars << 8) & 0x00FF00FF00FF00FF;
  uint64_t attrs = 0x0001000100010001 * attr;
  return kLittle ? chars | attrs << 8 : chars << 8 | attrs;
}

// Eight characters onto eight cells.
void StoreEight(Cell* cells, uint64_t word, uint8_t attr) {
  static_assert(sizeof(Cell) == 2);
  constexpr bool kLittle = std::endian::native == std::endian::little;
  uint64_t first = FourCells(kLittle ? word & 0xFFFFFFFF : word >> 32, attr);
  uint64_t second = FourCells(kLittle ? word >> 32 : word & 0xFFFFFFFF, attr);
  std::memcpy(static_cast<void*>(cells), &first, 8);
  std::memcpy(static_cast<void*>(cells + 4), &second, 8);
}

// Characters from the start of text up to the next control byte or the
// window's right edge, straight into the cells of the cursor's row; the
// number written.
size_t CharacterRun(const uint8_t* data, size_t size) {
  const ScreenWindow& w = Screen.Window;
  // A cursor right of the window (left there by a caller) writes one cell.
  size_t room = static_cast<size_t>(std::max(w.Right - Screen.CursorX + 1, 1));
  size_t end = std::min(room, size);
  Cell* cells = &CellAt(Screen.CursorX, Screen.CursorY);
  uint8_t attr = Screen.TextAttr;
  size_t n = 0;
  // Eight at a time while they hold no control byte.
  for (uint64_t word; n + 8 <= end; n += 8) {
    std::memcpy(&word, data + n, 8);
    if (MayHoldControl(word)) break;
    StoreEight(cells + n, word, attr);
  }
  for (; n < end && !IsConsoleControl(data[n]); ++n) cells[n] = Cell{data[n], attr};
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
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  size_t at = 0;
  bool changed = false, wrapped = false;
  while (at < size && !wrapped) {
    uint8_t byte = data[at];
    if (IsConsoleControl(byte)) {
      if (byte != 7) Screen.Wrapped = false;
      changed = ControlByte(byte) || changed;
      ++at;
    } else {
      at += CharacterRun(data + at, size - at);
      wrapped = untilWrap && Screen.Wrapped;
      changed = true;
    }
  }
  if (changed) MarkScreenChanged();
  return {at, wrapped};
}

void ConsoleWrite(uint8_t byte) {
  ConsoleWrite(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void ConsoleWrite(std::string_view text) {
  ConsoleWriteRun(text, false);
}

}  // namespace platform
