// Numbers written and read, alignment, flags, trimming, CP437 upper case and
// hexadecimal.
#include "kit/bbs/text_format.h"

#include <charconv>

namespace kit {

// Turns numbers, flags and bytes into text and back, and pads, trims and upper-cases CP437 text.
// The functions keep no state, so calls need no order. The larger ones rest on the smaller:
// TextToNumber trims and then goes through ParseInteger, and NumberText's alignment ends in
// PadLeft.
std::string NumberText(int32_t n, int width) {
  return PadLeftBlank(n <= 0 ? "0" : std::to_string(n), width);
}

std::string FillText(char ch, int count) {
  return count > 0 ? std::string(static_cast<size_t>(count > 255 ? 255 : count), ch) : "";
}

std::string PadLeft(std::string_view s, int width, char fill) {
  std::string text(s);
  // Compared as int, so a negative width adds nothing; a text already wider than width is kept
  // whole.
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), fill);
  return text;
}

std::string PadLeftBlank(std::string_view s, int width) {
  return PadLeft(s, width, ' ');
}

std::string PadRight(std::string_view s, int width, char fill) {
  std::string text(s);
  if (static_cast<int>(text.size()) < width) text.append(width - text.size(), fill);
  return text;
}

std::string PadRightBlank(std::string_view s, int width) {
  return PadRight(s, width, ' ');
}

std::string FlagsText(uint8_t flags) {
  std::string text;
  for (int bit = 0; bit < 8; ++bit) text += (flags >> bit & 1) ? 'X' : '-';
  return text;
}

char LastChar(std::string_view s) {
  return s.empty() ? '\0' : s.back();
}

bool IsBlankChar(char c) {
  auto b = static_cast<uint8_t>(c);
  // 255 is CP437's no-break space; CR and LF are not blanks, so trimming leaves them.
  return b == 0 || b == 9 || b == 32 || b == 255;
}

std::string TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
  return std::string(s);
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string Trim(std::string_view s) {
  return TrimLeft(TrimRight(s));
}

std::string AddBackslash(std::string_view s) {
  std::string text = Trim(s);
  char last = LastChar(text);
  // A blank text is empty by now and stays so; a slash alone would make it the root directory.
  if (!text.empty() && last != ':' && last != '\\' && last != '/') text += '/';
  return text;
}

char UpCaseAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string UpCaseAsciiText(std::string_view s) {
  std::string text(s);
  for (char& c : text) c = UpCaseAscii(c);
  return text;
}

std::string LineText(std::string_view s) {
  std::string text(s);
  for (char& c : text) {
    // Unsigned, or with a signed char the CP437 letters from 128 up would count as below 32 and be
    // lost.
    if (static_cast<uint8_t>(c) < 32) c = ' ';
  }
  return text;
}

char UpCaseChar(char c) {
  switch (static_cast<uint8_t>(c)) {
    case 129:
      return static_cast<char>(154);
    case 130:
      return static_cast<char>(144);
    case 132:
      return static_cast<char>(142);
    case 134:
      return static_cast<char>(143);
    case 135:
      return static_cast<char>(128);
    case 145:
      return static_cast<char>(146);
    case 148:
      return static_cast<char>(153);
    case 164:
      return static_cast<char>(165);
    default:
      return UpCaseAscii(c);
  }
}

std::string UpCaseText(std::string_view s) {
  std::string text(s);
  for (char& c : text) c = UpCaseChar(c);
  return text;
}

bool ParseInteger(std::string_view text, int64_t& value) {
  // from_chars takes a minus but no plus, so the plus is cut here; "+-5" would then pass as -5,
  // hence the second test.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return false;
  }
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" stops at the x and fails with value already 12, so value
  // counts only on true.
  return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

int32_t TextToNumber(std::string_view s) {
  int64_t value = 0;
  if (!ParseInteger(Trim(s), value) || value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int32_t>(value);
}

std::string HexByte(uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

uint8_t HexToByte(std::string_view s) {
  uint8_t value = 0;
  for (char c : UpCaseText(s)) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    // "1A2B" runs 1, 26, 162, 43 (2B): the cast drops the high bits, so the last two digits win;
    // other characters are passed over.
    if (digit >= 0) value = static_cast<uint8_t>(value * 16 + digit);
  }
  return value;
}
}  // namespace kit
