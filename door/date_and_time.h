// Today's date and the door's date and time texts: the date as the poll
// files and the log store it ("24 Dez 95", German month names) and the
// time of day ("09:05:30"), both read from the kit's clock.
#pragma once

#include <string>

namespace door {

struct CalendarDate {
  int Year = 1980;
  int Month = 1;  // 1..12
  int Day = 1;    // 1..31
};

// The date now.
CalendarDate Today();

// Decimal, with a 0 in front below 10.
std::string TwoDigits(unsigned n);
// "05 Mar 96", "24 Dez 95": the form the poll files store, with the German
// month names (ShownDate gives the screen's).
std::string DateText(const CalendarDate& day);
// "09:05:30", now.
std::string TimeText();

}  // namespace door
