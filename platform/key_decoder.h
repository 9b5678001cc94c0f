// Turns the bytes a terminal sends for key presses into PC key codes: one
// byte for an ordinary key (UTF-8 characters as their CP437 byte), 0 and the
// PC scan code for cursor, editing, function and ALT keys. Pure: it knows no
// terminal and no clock, so tests feed it bytes and times directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/utf8.h"

namespace platform {

// How long an ESC (or another incomplete sequence) waits for the rest of a
// key's sequence before it counts as typed on its own.
inline constexpr int kLoneEscapeMs = 100;

enum class KeyState : uint8_t {
  Ground,      // between keys
  Escape,      // ESC: a key sequence, ALT+key, or a lone ESC
  MetaEscape,  // ESC ESC: an ESC-prefixed (ALT) key sequence, or two ESCs
  CsiStart,    // ESC [
  CsiParams,   // ESC [ and parameters
  LinuxFn,     // ESC [ [ : the Linux console's F1-F5
  Ss3,         // ESC O
  Utf8,        // a UTF-8 character under way
};

struct KeyDecoder {
  KeyState State = KeyState::Ground;
  bool Alt = false;      // the sequence came ESC-prefixed
  bool Foreign = false;  // private or intermediate bytes: not a key we know
  std::array<int, 4> Params{};
  int ParamCount = 0;
  Utf8Decoder Utf8;
  int64_t LastByteMs = 0;
};

// Feeds one byte received at nowMs; decoded key bytes are appended to keys.
void DecodeKeyByte(KeyDecoder& decoder, uint8_t byte, int64_t nowMs, std::string& keys);

// When an incomplete sequence is given up (on the clock of nowMs), -1 when
// nothing is pending.
int64_t KeyDecoderDeadline(const KeyDecoder& decoder);

// Once the deadline has passed, delivers what the incomplete sequence stands
// for on its own (a lone ESC, ALT+O, ...) and returns to Ground.
void ExpireKeyDecoder(KeyDecoder& decoder, int64_t nowMs, std::string& keys);

}  // namespace platform
