// The kit's text formatting: numbers, alignment, dates in the drop file's
// forms, flags, trimming, CP437 upper case, hexadecimal; today's date and
// the time on the virtual clock.
#include "kit/bbs/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kit/bbs/date_text.h"
#include "kit/bbs/door_state.h"
#include "kit/terminal/services.h"
#include "platform/clock.h"

namespace kit {
namespace {

// Got is worked out while the table is built, before any test body runs. A row must therefore not
// depend on state that a test sets up, and date format 0, which reads DoorState, has its own test
// further down.
struct TextCase {
  std::string Got, Want;
};

// Some rules the rows fix: a negative number prints as 0, padding widens a text but never cuts it,
// and FillText stops at 255 characters. FlagsText starts with the lowest bit, so 5, bits 0 and 2,
// gives "X-X-----". A numeric date such as "31-12-95 " gets a blank to be as wide as "31-Dec-95".
class TextFormatTable : public testing::TestWithParam<TextCase> {};

TEST_P(TextFormatTable, Gives) {
  EXPECT_EQ(GetParam().Got, GetParam().Want);
}

// Takes int values so that codes above 127 can be listed without a cast, and keeps a zero byte as
// a character, which a plain string literal would end at.
std::string Chars(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

// Each row: what a helper gives, what it must give.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextFormatTable,
    testing::Values(
        TextCase{NumberText(0), "0"}, TextCase{NumberText(-5), "0"},
        TextCase{NumberText(INT32_MIN), "0"}, TextCase{NumberText(42), "42"},
        TextCase{NumberText(INT32_MAX), "2147483647"}, TextCase{FillText('-', 3), "---"},
        TextCase{NumberText(7, 3), "  7"}, TextCase{NumberText(1234, 2), "1234"},
        TextCase{NumberText(-7, 2), " 0"}, TextCase{FillText('x', 0), ""},
        TextCase{FillText('x', 300), std::string(255, 'x')}, TextCase{PadLeft("7", 2, '0'), "07"},
        TextCase{PadLeft("123", 2, '0'), "123"}, TextCase{PadLeftBlank("ab", 4), "  ab"},
        TextCase{PadRight("ab", 4, '.'), "ab.."}, TextCase{PadRightBlank("abcde", 4), "abcde"},
        TextCase{FormatDate("12-31-95", 1), "31-12-95 "},
        TextCase{FormatDate("12-31-95", 2), "12-31-95 "},
        TextCase{FormatDate("12-31-95", 3), "95-12-31 "},
        TextCase{FormatDate("12-31-95", 4), "31-Dec-95"},
        TextCase{FormatDate("01-05-07extra", 4), "05-Jan-07"},
        TextCase{FormatDate("12-31-9", 1), "31-12-9 "},    // parts as they stand
        TextCase{FormatDate("12-31--5", 1), "31-12--5 "},  // any year below 100
        TextCase{FormatDate("13-01-95", 1), "Invalid  "},
        TextCase{FormatDate("00-01-95", 1), "Invalid  "},
        TextCase{FormatDate("12-32-95", 4), "Invalid  "},
        TextCase{FormatDate("12-00-95", 4), "Invalid  "},
        TextCase{FormatDate("ab-cd-ef", 4), "Invalid  "}, TextCase{FormatDate("", 4), "Invalid  "},
        TextCase{FlagsText(5), "X-X-----"}, TextCase{FlagsText(0x80), "-------X"},
        TextCase{std::string(1, LastChar("abc")), "c"},
        TextCase{std::string(1, LastChar("")), std::string(1, '\0')},
        TextCase{Trim(Chars({9, ' ', 'x', ' ', 'y', 0, 255})), "x y"},
        TextCase{TrimLeft("  x  "), "x  "}, TextCase{TrimRight("  x  "), "  x"},
        TextCase{AddBackslash("C:"), "C:"}, TextCase{AddBackslash(""), ""},
        TextCase{AddBackslash("   "), ""}, TextCase{AddBackslash(" /bbs/ra "), "/bbs/ra/"},
        TextCase{AddBackslash("C:\\RA\\"), "C:\\RA\\"}, TextCase{AddBackslash("/bbs/"), "/bbs/"},
        TextCase{UpCaseText(Chars({'a', 'z', 132, 148, 129, 130, 134, 135, 145, 164, 225, '1'})),
                 Chars({'A', 'Z', 142, 153, 154, 144, 143, 128, 146, 165, 225, '1'})},
        TextCase{UpCaseAsciiText(Chars({'a', 'z', 132, 148, '{', '`', '1'})),
                 Chars({'A', 'Z', 132, 148, '{', '`', '1'})},
        TextCase{LineText(Chars({'E', 13, 10, 'A', 9, 26, '`', 127, 132})),
                 Chars({'E', ' ', ' ', 'A', ' ', ' ', '`', 127, 132})},
        TextCase{HexByte(0), "00"}, TextCase{HexByte(0xAF), "AF"}, TextCase{HexByte(5), "05"}));

// Value is 0 for a text that is no number, the same as for a real zero.
struct NumberCase {
  const char* Text;
  int32_t Value;
};

class TextToNumberTable : public testing::TestWithParam<NumberCase> {};

TEST_P(TextToNumberTable, Reads) {
  EXPECT_EQ(TextToNumber(GetParam().Text), GetParam().Value) << GetParam().Text;
}

// Blanks around the number and one sign are accepted, anything else gives 0. That holds for a
// number out of range too: 2147483648 is one above INT32_MAX and is neither wrapped nor held at
// the limit.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TextToNumberTable,
    testing::Values(NumberCase{"42", 42}, NumberCase{"  42 ", 42}, NumberCase{"-7", -7},
                    NumberCase{"+7", 7}, NumberCase{"007", 7}, NumberCase{"", 0},
                    NumberCase{"4x", 0}, NumberCase{"-", 0}, NumberCase{"4 2", 0},
                    NumberCase{"2147483647", INT32_MAX}, NumberCase{"-2147483648", INT32_MIN},
                    NumberCase{"2147483648", 0}, NumberCase{"-2147483649", 0}, NumberCase{"+", 0},
                    NumberCase{"+-7", 0}, NumberCase{"-+7", 0},
                    NumberCase{"99999999999999999999", 0}));

// The whole text is the number: one sign, no blanks, 64 bits.
TEST(TextFormatTest, ParseIntegerTakesOnlyAWholeNumber) {
  struct Case {
    std::string_view Text;
    bool Read;
    int64_t Value;
  };
  // Unlike TextToNumber, this refuses blanks at either end and reports failure apart from the
  // value, so a real 0 can be told from a bad text.
  for (Case c :
       {Case{"42", true, 42}, Case{"+42", true, 42}, Case{"-42", true, -42},
        Case{"9223372036854775807", true, INT64_MAX}, Case{"", false, 0}, Case{"+", false, 0},
        Case{"-", false, 0}, Case{"+-5", false, 0}, Case{"--5", false, 0}, Case{" 5", false, 0},
        Case{"5 ", false, 0}, Case{"5x", false, 0}, Case{"9223372036854775808", false, 0}}) {
    int64_t value = 0;
    EXPECT_EQ(ParseInteger(c.Text, value), c.Read) << c.Text;
    // The value is compared only after a successful read, so callers should not count on what it
    // holds after a failed one.
    if (c.Read) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
}

// Each hex digit moves the value up four bits in a byte: "1f" gives 1 * 16 + 15 = 31, and "1FF"
// keeps only the last two digits. In "x1y2" the letters x and y are passed over, which leaves
// 0x12.
TEST(TextFormatTest, HexToByteShiftsInDigitsAndSkipsTheRest) {
  EXPECT_EQ(HexToByte("1f"), 31);
  EXPECT_EQ(HexToByte("1FF"), 255);  // the high digit falls off
  EXPECT_EQ(HexToByte("x1y2"), 0x12);
  EXPECT_EQ(HexToByte(""), 0);
}

TEST(TextFormatTest, UpCaseCharLeavesSharpS) {
  // The cast is needed where char is signed, since code 142 would then compare as -114.
  EXPECT_EQ(static_cast<uint8_t>(UpCaseChar(static_cast<char>(132))), 142);
  // Code 225 is the sharp s of CP437, which has no capital there, so it must come back as it is.
  EXPECT_EQ(static_cast<uint8_t>(UpCaseChar(static_cast<char>(225))), 225);
  // Code 255 is CP437's second blank and looks the same on the screen, so it counts as one.
  EXPECT_TRUE(IsBlankChar(static_cast<char>(255)));
  EXPECT_FALSE(IsBlankChar('_'));
}

TEST(TextFormatTest, FormatZeroTakesTheCallersDateFormat) {
  // DoorState is shared by the whole program, so it is reset before and after the loop to keep the
  // last DateFormat, 9, from reaching other tests.
  ResetKitState();
  // Formats 1 to 4 pass straight through. A caller with 0 or with an unknown number such as 9 gets
  // the form with the month's name, the same as 4.
  for (auto [callers, want] : {std::pair{0, "31-Dec-95"},
                               {1, "31-12-95 "},
                               {2, "12-31-95 "},
                               {3, "95-12-31 "},
                               {4, "31-Dec-95"},
                               {9, "31-Dec-95"}}) {
    DoorState.ExitInfo.DateFormat = static_cast<uint8_t>(callers);
    EXPECT_EQ(FormatDate("12-31-95", 0), want) << "DateFormat " << callers;
  }
  ResetKitState();
}

class DateTextTest : public testing::Test {
 protected:
  // The virtual clock holds for the whole process, so the real one is put back even when a check
  // has failed.
  void TearDown() override { platform::UseRealClock(); }
};

TEST_F(DateTextTest, TodayAndClockTexts) {
  // The 2 after the day is the weekday and appears in none of the texts. The rest is 09:05:07 and
  // 45 hundredths, with single digits that need a leading zero.
  platform::UseVirtualClock(platform::DateTime{2026, 12, 22, 2, 9, 5, 7, 45});
  EXPECT_EQ(TodayText(), "12-22-26");
  EXPECT_EQ(ClockText(false, false), "09:05");
  EXPECT_EQ(ClockText(true, false), "09:05:07");
  EXPECT_EQ(ClockText(true, true), "09:05:07.45");
  // The two flags work apart from each other: without the seconds the hundredths follow the
  // minutes directly.
  EXPECT_EQ(ClockText(false, true), "09:05.45");
}

}  // namespace
}  // namespace kit
