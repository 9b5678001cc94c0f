// The key decoder against the byte sequences real terminals send, and the
// lone-ESC timing on a given clock.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace platform {
namespace {

using namespace std::string_literals;

// Feeds raw terminal bytes to the key decoder and compares the string of keys it appends. The
// table cases run through Decode, which starts a fresh decoder per call, so no case inherits
// pending bytes from another. The tests at the end drive the decoder themselves, because there the
// result depends on arrival times or on what is still pending after the last byte. Ext writes an
// extended key as a zero byte and a scan code, so the up key is the two bytes 0 and 72.
std::string Ext(int scan) {
  // The braces pick the initializer-list constructor, which keeps the leading zero that a C string
  // would end at. The cast lets codes above 127, such as 134 for F12, fit in one byte.
  return std::string{'\0', static_cast<char>(scan)};
}

// Feeds all bytes at time 0 and gives up what is pending a second later.
std::string Decode(std::string_view bytes) {
  KeyDecoder decoder;
  std::string keys;
  for (char c : bytes) DecodeKeyByte(decoder, static_cast<uint8_t>(c), 0, keys);
  // Needed for input that could still be the start of something longer: a lone ESC, "\x1bO" or the
  // lead byte 0xe8 yields its key only once the wait is over.
  ExpireKeyDecoder(decoder, 1000, keys);
  return keys;
}

struct KeyCase {
  // Also becomes the test's name through CaseName, so two cases must still differ after
  // punctuation and spaces turn into underscores.
  const char* Name;
  // Built from a plain literal this stops at the first zero byte, so the ctrl space case assembles
  // its bytes with std::string(1, '\0').
  std::string Bytes;
  std::string Keys;
};

class KeyDecoderTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTable, Decodes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(Decode(c.Bytes), c.Keys) << c.Name;
}

// A hex escape takes in all hex digits after it, so a literal is split where the next character is
// one: "\x1b" "a", but "\x1bh" in one piece. Two of the UTF-8 cases look alike and end
// differently. E0 81 81 has the shape of a three-byte character that works out to 65, an overlong
// 'A', and yields nothing. C1 can't start a character, so it is read as 'A' with the meta bit,
// 0xC1 - 0x80 = 0x41, and gives ALT+A, scan code 30; the 0x81 after it adds no key.
const KeyCase kCases[] = {
    {"letters", "aZ1 ", "aZ1 "},
    {"enter is CR", "\r", "\r"},
    {"backspace DEL becomes BS", "\x7f", "\b"},
    {"ctrl keys pass", "\x01\x03\x09", "\x01\x03\x09"},
    {"ctrl space is extended 3, never a bare 0", std::string(1, '\0') + "a", Ext(3) + "a"},
    {"lone ESC", "\x1b", "\x1b"},
    // Cursor keys: normal and application mode.
    {"up", "\x1b[A", Ext(72)},
    {"down", "\x1b[B", Ext(80)},
    {"right", "\x1b[C", Ext(77)},
    {"left", "\x1b[D", Ext(75)},
    {"up ss3", "\x1bOA", Ext(72)},
    {"left ss3", "\x1bOD", Ext(75)},
    // Home/End in every form.
    {"home xterm", "\x1b[H", Ext(71)},
    {"end xterm", "\x1b[F", Ext(79)},
    {"home ss3", "\x1bOH", Ext(71)},
    {"end ss3", "\x1bOF", Ext(79)},
    {"home vt220", "\x1b[1~", Ext(71)},
    {"end vt220", "\x1b[4~", Ext(79)},
    {"home rxvt", "\x1b[7~", Ext(71)},
    {"end rxvt", "\x1b[8~", Ext(79)},
    {"ins", "\x1b[2~", Ext(82)},
    {"del", "\x1b[3~", Ext(83)},
    {"pgup", "\x1b[5~", Ext(73)},
    {"pgdn", "\x1b[6~", Ext(81)},
    // F1-F10: xterm (SS3 for F1-F4), vt220/rxvt, Linux console.
    {"f1 xterm", "\x1bOP", Ext(59)},
    {"f2 xterm", "\x1bOQ", Ext(60)},
    {"f3 xterm", "\x1bOR", Ext(61)},
    {"f4 xterm", "\x1bOS", Ext(62)},
    {"f1 vt220", "\x1b[11~", Ext(59)},
    {"f4 vt220", "\x1b[14~", Ext(62)},
    {"f5", "\x1b[15~", Ext(63)},
    {"f6", "\x1b[17~", Ext(64)},
    {"f7", "\x1b[18~", Ext(65)},
    {"f8", "\x1b[19~", Ext(66)},
    {"f9", "\x1b[20~", Ext(67)},
    {"f10", "\x1b[21~", Ext(68)},
    {"f1 linux", "\x1b[[A", Ext(59)},
    {"f5 linux", "\x1b[[E", Ext(63)},
    // ALT+letters: ESC-prefixed and with the meta bit.
    {"alt a",
     "\x1b"
     "a",
     Ext(30)},
    {"alt b",
     "\x1b"
     "b",
     Ext(48)},
    {"alt h", "\x1bh", Ext(35)},
    {"alt j", "\x1bj", Ext(36)},
    {"alt q", "\x1bq", Ext(16)},
    {"alt s upper", "\x1bS", Ext(31)},
    {"alt z", "\x1bz", Ext(44)},
    {"alt m", "\x1bm", Ext(50)},
    {"alt 1",
     "\x1b"
     "1",
     Ext(120)},
    {"alt 0",
     "\x1b"
     "0",
     Ext(129)},
    {"meta A", "\xc1", Ext(30)},
    {"meta z", "\xfa", Ext(44)},
    {"meta h alone", "\xe8", Ext(35)},  // a UTF-8 lead byte with nothing after it
    {"meta o then key", "\xefx", Ext(24) + "x"},
    {"alt O alone", "\x1bO", Ext(24)},
    // ALT+F1-F10: xterm modifiers, old xterm SS3 modifier, rxvt ESC prefix.
    {"alt f1 xterm", "\x1b[1;3P", Ext(104)},
    {"alt f4 xterm", "\x1b[1;3S", Ext(107)},
    {"alt f5 xterm", "\x1b[15;3~", Ext(108)},
    {"alt f10 xterm", "\x1b[21;3~", Ext(113)},
    {"alt f2 old xterm", "\x1bO3Q", Ext(105)},
    {"alt f1 rxvt", "\x1b\x1b[11~", Ext(104)},
    {"alt f10 rxvt", "\x1b\x1b[21~", Ext(113)},
    {"alt f1 ss3 prefixed", "\x1b\x1bOP", Ext(104)},
    // Other modifiers on the same keys.
    {"shift f1", "\x1b[1;2P", Ext(84)},
    {"ctrl f10", "\x1b[21;5~", Ext(103)},
    {"ctrl left", "\x1b[1;5D", Ext(115)},
    {"ctrl right", "\x1b[1;5C", Ext(116)},
    {"ctrl pgup rxvt", "\x1b[5^", Ext(132)},
    {"alt up", "\x1b[1;3A", Ext(152)},
    {"shift tab", "\x1b[Z", Ext(15)},
    {"f11 f12", "\x1b[23~\x1b[24~", Ext(133) + Ext(134)},
    // UTF-8 characters become CP437 bytes.
    {"umlauts", "\xc3\xa4\xc3\xb6\xc3\xbc", "\x84\x94\x81"},
    {"capital umlauts", "\xc3\x84\xc3\x96\xc3\x9c", "\x8e\x99\x9a"},
    {"sharp s", "\xc3\x9f", "\xe1"},
    {"e acute", "\xc3\xa9", "\x82"},
    {"pound", "\xc2\xa3", "\x9c"},
    {"box drawing", "\xe2\x95\x94", "\xc9"},
    {"no cp437 form is dropped", "\xe2\x82\xac", ""},
    {"control glyph is not a control key", "\xe2\x98\xba", ""},
    {"overlong ascii is dropped", "\xe0\x81\x81", ""},
    {"invalid lead byte is the meta bit", "\xc1\x81", Ext(30)},
    // Sequences that are no key are dropped, not typed.
    {"unknown vt220 number", "\x1b[99~", ""},
    {"mouse report", "\x1b[<0;10;5M", ""},
    {"bracketed paste mark", "\x1b[200~x\x1b[201~", "x"},
    // ESC followed by what is no key: ESC, then the byte.
    {"esc then enter", "\x1b\r", "\x1b\r"},
    {"esc esc", "\x1b\x1b", "\x1b\x1b"},
    {"esc esc letter",
     "\x1b\x1b"
     "a",
     "\x1b" + Ext(30)},
    {"esc bracket alone", "\x1b[", "\x1b["},
    {"keys in a row", "a\x1b[Ab\x1bOPc", "a" + Ext(72) + "b" + Ext(59) + "c"},
};

std::string CaseName(const testing::TestParamInfo<KeyCase>& info) {
  std::string name = info.param.Name;
  for (char& c : name) {
    // GoogleTest accepts only letters, digits and underscores here, so "up ss3" becomes "up_ss3".
    // The cast matters because isalnum is undefined for negative char values.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTable, testing::ValuesIn(kCases), CaseName);

TEST(KeyDecoderTest, LoneEscapeWaitsAHundredMilliseconds) {
  KeyDecoder decoder;
  std::string keys;
  DecodeKeyByte(decoder, 0x1b, 5000, keys);
  EXPECT_EQ(KeyDecoderDeadline(decoder), 5000 + kLoneEscapeMs);
  // One millisecond short of the deadline the ESC is still held back; at 5100 the deadline itself
  // already counts as expired.
  ExpireKeyDecoder(decoder, 5099, keys);
  EXPECT_EQ(keys, "");
  ExpireKeyDecoder(decoder, 5100, keys);
  EXPECT_EQ(keys, "\x1b");
  // -1 stands for nothing pending, so no time is left to wait for.
  EXPECT_EQ(KeyDecoderDeadline(decoder), -1);
}

TEST(KeyDecoderTest, SequenceArrivingInPiecesIsOneKey) {
  KeyDecoder decoder;
  std::string keys;
  DecodeKeyByte(decoder, 0x1b, 0, keys);
  ExpireKeyDecoder(decoder, 60, keys);
  // Moves the deadline from 100 to 160, so the expiry check at 120 must leave the sequence alone
  // and the 'B' at 150 can still complete it.
  DecodeKeyByte(decoder, '[', 60, keys);
  ExpireKeyDecoder(decoder, 120, keys);  // the deadline counts from the last byte
  DecodeKeyByte(decoder, 'B', 150, keys);
  EXPECT_EQ(keys, Ext(80));
}

TEST(KeyDecoderTest, NothingPendingBetweenKeys) {
  KeyDecoder decoder;
  std::string keys;
  // The s suffix matters: looping over a bare literal would also feed its closing zero, which
  // decodes as ctrl space.
  for (char c : "\x1b[A\xc3\xa4"s) DecodeKeyByte(decoder, static_cast<uint8_t>(c), 0, keys);
  // ExpireKeyDecoder is not called here, so both keys must have come out on their last byte.
  EXPECT_EQ(KeyDecoderDeadline(decoder), -1);
  EXPECT_EQ(keys, Ext(72) + "\x84");
}

}  // namespace
}  // namespace platform
