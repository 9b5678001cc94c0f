// The date and time texts, from the kit's clock.
#include "door/date_and_time.h"

#include "door/texts.h"
#include "kit/terminal/services.h"

namespace door {

TodayRecord Today() {
  kit::DateTime now = kit::Now();
  return TodayRecord{static_cast<uint16_t>(now.Year), static_cast<uint16_t>(now.Month),
                     static_cast<uint16_t>(now.Day), static_cast<uint16_t>(now.DayOfWeek)};
}

std::string TwoDigits(unsigned n) {
  std::string text = std::to_string(n);
  return n < 10 ? "0" + text : text;
}

std::string DateText(const TodayRecord& day) {
  std::string year = TwoDigits(day.Year);
  year = year.size() >= 4 ? year.substr(2, 2) : year;
  return TwoDigits(day.Day) + " " + std::string(kGermanTexts.MonthNames[day.Month - 1]) + " " +
         year;
}

std::string TimeText() {
  return kit::ClockText(true, false);
}

}  // namespace door
