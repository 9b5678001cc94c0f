// The key sequences terminals send for cursor, editing and function keys,
// one table for both keyboards: the sysop's (platform/key_decoder.h) and
// the caller's (kit/terminal/caller_keys.h). Each row says which of the
// sequence forms name the key for each of them; a caller's terminal gives
// the door no function keys from ESC [.
#pragma once

#include <cstdint>

namespace platform {

// Scan codes of one extended key plain and with SHIFT, CTRL and ALT held.
struct ExtendedKey {
  uint8_t Plain, Shift, Ctrl, Alt;
};

// The forms of a sequence, as bits.
enum KeySequenceForm : uint8_t {
  kCsiFinal = 1,     // ESC [ final (modifiers as parameters)
  kSs3Final = 2,     // ESC O final (keypad mode)
  kCsiNumbered = 4,  // ESC [ number ~ (vt220)
  kLinuxFinal = 8,   // ESC [ [ final (the Linux console's F1-F5)
};

enum class KeyReader : uint8_t { Sysop, Caller };

// The key the sequence of that form and final byte (or number) names for
// the reader; nullptr for none.
const ExtendedKey* FindKeySequence(KeySequenceForm form, int code, KeyReader reader);

}  // namespace platform
