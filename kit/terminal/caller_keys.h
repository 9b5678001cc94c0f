// The caller's bytes as PC key codes: ANSI cursor keys, WordStar control
// keys and terminals' own extended keys become 0 and a scan code. Pure, as
// the sysop's key decoder (platform/key_decoder.h) is: it knows no line and
// no clock; the input poll feeds it bytes with their time and gives it the
// time once its deadline has come. The sequences are the ones of the
// shared key-sequence table (platform/key_sequences.h).
#pragma once

#include <cstdint>
#include <string>

namespace kit {

// How long an ESC waits for the rest of a key's sequence.
inline constexpr int kCallerEscapeMs = 100;

enum class CallerKeyStep {
  Ground,           // between keys
  AfterNull,        // a 0 came: its scan code may follow at once
  AfterEsc,         // ESC came: '[' or 'O' may follow within kCallerEscapeMs
  AfterEscBracket,  // ESC [ came: the final byte or a number follows
  InEscParameters,  // ESC [ and digits or ';' came (VT220 keys, modifiers)
  AfterEscO         // ESC O came: the key's letter follows (keypad mode)
};

struct CallerKeyDecoder {
  CallerKeyStep Step = CallerKeyStep::Ground;
  int Number = 0;           // the first parameter of ESC [ n ~
  bool PastNumber = false;  // a ';' came: what follows (a modifier) is not looked at
  int64_t LastByteMs = 0;
};

// One byte received at nowMs; the keys it completes are appended to keys.
void FeedCallerByte(CallerKeyDecoder& decoder, uint8_t b, int64_t nowMs, std::string& keys);
// When the sequence under way is given up (on the clock of nowMs): at once
// for a 0 whose scan code is not there, kCallerEscapeMs after an ESC; -1
// between keys and for ESC [ or ESC O, which wait for their last byte.
int64_t CallerKeyDeadline(const CallerKeyDecoder& decoder);
// Once the deadline has passed, delivers what the sequence stands for on
// its own (ESC alone, nothing for a lone 0) and returns to Ground.
void ExpireCallerKeys(CallerKeyDecoder& decoder, int64_t nowMs, std::string& keys);
// The bytes ended where they are, deadline or not.
void CallerBytesEnded(CallerKeyDecoder& decoder, std::string& keys);

}  // namespace kit
