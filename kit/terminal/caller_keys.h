// The caller's bytes as PC key codes: ANSI cursor keys, WordStar control
// keys and terminals' own extended keys become 0 and a scan code.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

enum class CallerKeyStep {
  Ground,           // between keys
  AfterNull,        // a 0 came: its scan code may follow at once
  AfterEsc,         // ESC came: '[' may follow within about 100 ms
  AfterEscBracket,  // ESC [ came: the final byte or a number follows
  InEscParameters,  // ESC [ and digits or ';' came (VT220 keys, modifiers)
  AfterEscO         // ESC O came: the key's letter follows (keypad mode)
};

struct CallerKeyDecoder {
  CallerKeyStep Step = CallerKeyStep::Ground;
  int Number = 0;           // the first parameter of ESC [ n ~
  bool PastNumber = false;  // a ';' came: what follows (a modifier) is not looked at
};

// One received byte; the keys it completes are appended to keys.
void FeedCallerByte(CallerKeyDecoder& decoder, uint8_t b, std::string& keys);
// The wait for the next byte ran out (ESC alone, a lone 0).
void CallerBytesEnded(CallerKeyDecoder& decoder, std::string& keys);

}  // namespace kit
