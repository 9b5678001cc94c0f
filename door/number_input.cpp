// Reading a number from a prompt's entry.
#include "door/number_input.h"

namespace door {

int32_t NumberFromEntry(std::string_view entry) {
  size_t i = entry.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (entry[i] == '+' || entry[i] == '-') {
    negative = entry[i] == '-';
    ++i;
  }
  if (i == entry.size()) return 0;
  int64_t value = 0;
  for (; i < entry.size(); ++i) {
    char c = entry[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    // Checked after each digit, so the 64-bit value cannot overflow. One above INT32_MAX is let
    // through because -2147483648 is valid; the check after the sign rejects 2147483648 itself.
    if (value > int64_t{INT32_MAX} + 1) return 0;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace door
