// The PC console writer over the 80 x 25 cell model. A character written in
// the window's last column moves the cursor to the next row at once, and in
// the bottom-right cell scrolls the window, as on the PC; BEL rings the
// speaker.
#include "platform/console_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/byte_block.h"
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

// The console's control bytes in a block.
ByteMask Controls(const ByteBlock& bytes) {
  return bytes == 7 || bytes == 8 || bytes == 10 || bytes == 13;
}

// A block of characters onto sixteen cells in the attribute.
void StoreBlock(Cell* cells, const ByteBlock& chars, uint8_t attr) {
  namespace stdx = std::experimental;
  using Pairs = stdx::fixed_size_simd<uint16_t, 16>;
  static_assert(sizeof(Cell) == 2 && sizeof(Pairs::value_type) == 2);
  // A cell's two bytes as one 16-bit value, the character first in memory.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  Pairs wide = stdx::static_simd_cast<Pairs>(chars);
  Pairs pairs = kLittle ? wide | Pairs(static_cast<uint16_t>(attr << 8)) : wide << 8 | Pairs(attr);
  std::array<uint16_t, 16> values;
  pairs.copy_to(values.data(), stdx::element_aligned);
  std::memcpy(static_cast<void*>(cells), values.data(), sizeof values);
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
  // Sixteen at a time; the last block of a long run ends with the run,
  // reaching back over cells it writes again the same.
  size_t n = 0, length = end;
  while (n < end && end >= 16) {
    size_t block = std::min(n, end - 16);
    ByteBlock chars = LoadBlock(data + block);
    size_t control = static_cast<size_t>(FirstMarked(Controls(chars)));
    if (control < 16) {
      length = block + control;
      break;
    }
    StoreBlock(cells + block, chars, attr);
    n = block + 16;
  }
  for (; n < length && !IsConsoleControl(data[n]); ++n) cells[n] = Cell{data[n], attr};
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
