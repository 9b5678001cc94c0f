// The UTF-8 decoder and encoder.
#include "platform/utf8.h"

namespace platform {

namespace {

// The continuation bytes a lead byte allows next: the second byte's range
// shuts out overlong forms (E0, F0), surrogates (ED) and codes past
// U+10FFFF (F4); every later byte is 0x80..0xBF.
struct ByteRange {
  uint8_t First, Last;
};

ByteRange SecondByteRange(uint8_t lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {0x80, 0xBF};
  }
}

}  // namespace

Utf8Step FeedUtf8(Utf8Decoder& d, uint8_t b) {
  if (d.Missing > 0) {
    ByteRange range = d.Taken == 1 ? SecondByteRange(d.Lead) : ByteRange{0x80, 0xBF};
    if (b < range.First || b > range.Last) {
      d.Missing = 0;
      return Utf8Step::BrokenOff;
    }
    d.Code = d.Code << 6 | (b & 0x3F);
    ++d.Taken;
    return --d.Missing > 0 ? Utf8Step::More : Utf8Step::Char;
  }
  d.Lead = b;
  d.Taken = 1;
  if (b < 0x80) {
    d.Code = b;
    return Utf8Step::Char;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    d.Code = b & 0x1F;
    d.Missing = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    d.Code = b & 0x0F;
    d.Missing = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    d.Code = b & 0x07;
    d.Missing = 3;
  } else {
    return Utf8Step::Malformed;
  }
  return Utf8Step::More;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | ch >> 6);
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | ch >> 12);
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ch >> 18);
    out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace platform
