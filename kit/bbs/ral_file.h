// The layout of a .RAL language file, read through an open file by the
// kit's texts and by rafile alike: the count of texts (a word at offset 0),
// an index word per text (text n's at offset 2n, pointing to
// w - (w div 256)), then the text records, each a colour byte and the
// text's bytes up to where the next text begins.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.h"

namespace kit {

struct RalText {
  uint8_t Colour = 0;
  std::string Text;  // CP437 bytes
};

// Where text n's record lies: from Position, its colour byte, up to End,
// where text n + 1 begins; the last text's ends with the file.
struct RalTextPlace {
  uint32_t Position = 0;
  uint32_t End = 0;
};

// Text n's index word; for n = 0, the count.
constexpr uint64_t RalIndexOffset(uint32_t n) {
  return 2 * uint64_t{n};
}

// Where a .RAL index word points: w - (w div 256).
uint16_t RalPosition(uint16_t indexWord);
// The index word for a position: the smallest w with RalPosition(w) equal
// to it.
uint16_t RalIndexWord(uint16_t position);

// Each read gives kNoError or the DOS error of the read that failed.
[[nodiscard]] uint16_t ReadRalCount(platform::File& file, uint16_t& count);
// Text n (1 to count) of the file's count.
[[nodiscard]] uint16_t ReadRalPlace(platform::File& file, uint16_t n, uint16_t count,
                                    RalTextPlace& place);
// The record at position: its colour byte and length text bytes.
[[nodiscard]] uint16_t ReadRalText(platform::File& file, uint32_t position, size_t length,
                                   RalText& text);

}  // namespace kit
