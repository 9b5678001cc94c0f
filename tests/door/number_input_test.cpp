// Numbers typed at the prompts.
#include "door/number_input.h"

#include <gtest/gtest.h>

namespace door {
namespace {

// Runs a table of entries through NumberFromEntry: leading spaces, one sign and leading zeros are
// accepted, but a trailing space or a tab makes the whole entry 0.
TEST(NumberFromEntryTest, ReadsDecimalNumbersOrGivesZero) {
  const struct {
    const char* entry;
    // A 0 may be typed or mean a rejected entry; 2147483648, one past INT32_MAX, gives 0 instead
    // of wrapping.
    int32_t value;
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"7", 7},
      {"99", 99},
      {"00010", 10},
      {"   42", 42},
      {"-1", -1},
      {"+5", 5},
      {" -12", -12},
      {"42 ", 0},
      {"4 2", 0},
      {"ab", 0},
      {"12a", 0},
      {"-", 0},
      {"+", 0},
      {"   ", 0},
      {"--1", 0},
      {"- 1", 0},
      {"\t5", 0},
      {"65535", 65535},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberFromEntry(c.entry), c.value) << '"' << c.entry << '"';
  }
}

}  // namespace
}  // namespace door
