// CP437 and UTF-8 through the platform's code page table; the control
// bytes show as their PC glyphs and byte 0 as the symbol for NUL.
#include "tools/tool_io/cp437_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace tools {

namespace {

constexpr char32_t kNulSymbol = 0x2400;

char32_t CharOf(uint8_t byte) {
  if (byte == 0) return kNulSymbol;
  if (byte >= 0x20 && byte < 0x7F) return byte;
  return platform::Cp437ToUnicode(byte);
}

int ByteOf(char32_t ch) {
  if (ch == kNulSymbol) return 0;
  if (ch < 0x80) return static_cast<int>(ch);
  if (int byte = platform::UnicodeToCp437(ch); byte >= 0) return byte;
  for (int byte = 1; byte < 0x20; ++byte) {
    if (platform::Cp437ToUnicode(static_cast<uint8_t>(byte)) == ch) return byte;
  }
  if (platform::Cp437ToUnicode(0x7F) == ch) return 0x7F;
  return -1;
}

// The next UTF-8 character at text[i]; -1 for a malformed sequence.
int64_t NextChar(std::string_view text, size_t& i) {
  platform::Utf8Decoder decoder;
  while (i < text.size()) {
    switch (platform::FeedUtf8(decoder, static_cast<uint8_t>(text[i++]))) {
      case platform::Utf8Step::More:
        continue;
      case platform::Utf8Step::Char:
        return decoder.Code;
      case platform::Utf8Step::Malformed:
      case platform::Utf8Step::BrokenOff:
        return -1;
    }
  }
  return -1;  // cut off at the end
}

}  // namespace

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string text;
  for (char c : bytes) platform::AppendUtf8(text, CharOf(static_cast<uint8_t>(c)));
  return text;
}

bool Utf8ToCp437(std::string_view text, std::string& bytes, std::string& error) {
  bytes.clear();
  for (size_t i = 0; i < text.size();) {
    int64_t ch = NextChar(text, i);
    int byte = ch < 0 ? -1 : ByteOf(static_cast<char32_t>(ch));
    if (byte < 0) {
      char code[24];
      std::snprintf(code, sizeof code, "U+%04llX", static_cast<unsigned long long>(ch));
      error =
          ch < 0 ? "text is not UTF-8" : std::string("character ") + code + " has no CP437 form";
      return false;
    }
    bytes += static_cast<char>(byte);
  }
  return true;
}

}  // namespace tools
