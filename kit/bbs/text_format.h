// Pure text formatting the whole kit shares: numbers written and read,
// alignment, flags, trimming, upper case, hexadecimal. Texts are CP437 byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// 0 and below are "0"; right-aligned in blanks to the width.
std::string NumberText(int32_t n, int width = 0);
// At most 255 characters.
std::string FillText(char ch, int count);
std::string PadLeft(std::string_view s, int width, char fill);
std::string PadLeftBlank(std::string_view s, int width);
std::string PadRight(std::string_view s, int width, char fill);
std::string PadRightBlank(std::string_view s, int width);
// Bit 0 first: X for a set bit, - for a clear one.
std::string FlagsText(uint8_t flags);
char LastChar(std::string_view s);
bool IsBlankChar(char c);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string Trim(std::string_view s);
// Trim, then append the directory separator unless empty or ending in ":",
// "\" or "/".
std::string AddBackslash(std::string_view s);
// a to z become A to Z, nothing else changes.
char UpCaseAscii(char c);
std::string UpCaseAsciiText(std::string_view s);
// Code page 437 upper case: a to z and the accented lower-case letters.
char UpCaseChar(char c);
std::string UpCaseText(std::string_view s);
// Text made one line of a line-based file (a log, a voter file): control
// bytes become blanks, so no text that came from outside can end its line
// early and add lines of its own.
std::string LineText(std::string_view s);
// A whole decimal number in 64 bits, one sign allowed before it, nothing
// else around it.
[[nodiscard]] bool ParseInteger(std::string_view text, int64_t& value);
// 0 for anything but an optionally signed decimal number in 32 bits,
// blanks around it allowed.
int32_t TextToNumber(std::string_view s);
std::string HexByte(uint8_t b);
uint8_t HexToByte(std::string_view s);

}  // namespace kit
