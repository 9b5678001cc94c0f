// The one UTF-8 rule: which bytes make a character, which are malformed on
// their own, and which break a character off and are read afresh.
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform {
namespace {

// Each step as a letter: m(ore), C(har), X (malformed), B(roken off and
// fed again, the letter of that second step following).
std::string Steps(std::string_view bytes, std::u32string* chars = nullptr) {
  Utf8Decoder d;
  std::string steps;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    Utf8Step step = FeedUtf8(d, b);
    if (step == Utf8Step::BrokenOff) {
      steps += 'B';
      step = FeedUtf8(d, b);
    }
    steps += step == Utf8Step::More ? 'm' : step == Utf8Step::Char ? 'C' : 'X';
    if (step == Utf8Step::Char && chars != nullptr) *chars += d.Code;
  }
  return steps;
}

TEST(Utf8Test, WhatMakesACharacterAndWhatIsMalformed) {
  struct Case {
    std::string_view Bytes, Steps;
  };
  for (Case c : {
           Case{"a", "C"}, Case{"\xC3\xA4", "mC"},  // ä
           Case{"\xE2\x82\xAC", "mmC"},             // €
           Case{"\xF0\x9F\x98\x80", "mmmC"},        // an emoji
           Case{"\xA4", "X"},                       // a stray continuation byte
           Case{"\xC0\x80", "XX"},                  // overlong NUL
           Case{"\xC1\xBF", "XX"},                  // overlong DEL
           Case{"\xE0\x9F\xBF", "mBXX"},            // overlong three-byte form
           Case{"\xF0\x8F\xBF\xBF", "mBXXX"},       // overlong four-byte form
           Case{"\xED\xA0\x80", "mBXX"},            // a surrogate
           Case{"\xF4\x90\x80\x80", "mBXXX"},       // past U+10FFFF
           Case{"\xF5\x80", "XX"}, Case{"\xFF", "X"}, Case{"\xC3z", "mBC"},  // broken off by ASCII
           Case{"\xE2\x82\xC3\xBC", "mmBmC"},  // broken off by a new lead byte
       }) {
    EXPECT_EQ(Steps(c.Bytes), c.Steps) << testing::PrintToString(std::string(c.Bytes));
  }
}

TEST(Utf8Test, DecodedCharactersEncodeBackToTheirBytes) {
  for (char32_t ch :
       {U'\x7F', U'\x80', U'ä', U'\x7FF', U'\x800', U'€', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    std::string bytes;
    AppendUtf8(bytes, ch);
    std::u32string back;
    Steps(bytes, &back);
    EXPECT_EQ(back, std::u32string(1, ch)) << static_cast<uint32_t>(ch);
  }
}

}  // namespace
}  // namespace platform
