// Code page 437, the PC's character set, and Unicode: the glyph each byte
// shows on the PC screen (control codes included) and the byte a typed
// Unicode character becomes.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The glyph the PC shows for a byte; 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte (128..255) for a typed character outside ASCII, or -1 when
// code page 437 has none. Control-range glyphs are never produced: a typed
// "☺" must not become the control key ^A.
int UnicodeToCp437(char32_t ch);

}  // namespace platform
