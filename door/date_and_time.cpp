// The date and time texts, from the kit's clock.
#include "door/date_and_time.h"

#include "door/texts.h"
#include "kit/terminal/services.h"

namespace door {

CalendarDate Today() {
  // One clock reading supplies all three parts, so they cannot straddle midnight.
  kit::DateTime now = kit::Now();
  return CalendarDate{now.Year, now.Month, now.Day};
}

std::string TwoDigits(unsigned n) {
  std::string text = std::to_string(n);
  return n < 10 ? "0" + text : text;
}

std::string DateText(const CalendarDate& day) {
  std::string year = TwoDigits(static_cast<unsigned>(day.Year));
  // 1995 becomes "95"; a year of fewer than four digits is kept whole.
  year = year.size() >= 4 ? year.substr(2, 2) : year;
  // Month must be 1 to 12, as it indexes the name table: 12 reads entry 11.
  return TwoDigits(static_cast<unsigned>(day.Day)) + " " +
         std::string(kGermanTexts.MonthNames[day.Month - 1]) + " " + year;
}

std::string TimeText() {
  return kit::ClockText(true, false);
}

}  // namespace door
