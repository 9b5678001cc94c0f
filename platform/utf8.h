// UTF-8 both ways, with one rule for malformed input wherever the system
// reads it (the caller's typing, the sysop's terminal, the tools' text): a
// character is a lead byte 0xC2..0xF4 and the continuation bytes it needs,
// in the ranges that leave no overlong form, no surrogate and nothing past
// U+10FFFF. Any other byte is malformed on its own; a byte that cannot
// continue the character under way breaks that character off and is then
// read afresh.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class Utf8Step : uint8_t {
  More,       // the byte belongs to a character still under way
  Char,       // the decoder's Code is a whole character
  Malformed,  // the byte can start no character (Lead is the byte, Taken 1)
  BrokenOff,  // the character under way (Lead and Taken bytes) broke off;
              // the byte was not taken: feed it again
};

struct Utf8Decoder {
  char32_t Code = 0;  // the character, once the step is Char
  uint8_t Lead = 0;   // the first byte of the sequence
  int Taken = 0;      // bytes of the sequence so far
  int Missing = 0;    // continuation bytes still to come
};

[[nodiscard]] Utf8Step FeedUtf8(Utf8Decoder& decoder, uint8_t byte);

void AppendUtf8(std::string& out, char32_t ch);

}  // namespace platform
