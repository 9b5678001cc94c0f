// The clock's date and time as texts, and drop-file dates in the BBS's
// formats.
#include "kit/bbs/date_text.h"

#include <algorithm>
#include <cstdio>

#include "kit/bbs/door_state.h"
#include "kit/bbs/language.h"
#include "kit/bbs/text_format.h"
#include "platform/clock.h"

namespace kit {

namespace {

std::string Two(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

}  // namespace

std::string TodayText() {
  platform::DateTime now = platform::LocalNow();
  return Two(now.Month) + "-" + Two(now.Day) + "-" + Two(now.Year);
}

std::string ClockText(bool withSeconds, bool withHundredths) {
  platform::DateTime now = platform::LocalNow();
  std::string text = Two(now.Hour);
  text.append(":").append(Two(now.Minute));
  if (withSeconds) text.append(":").append(Two(now.Second));
  if (withHundredths) text.append(".").append(Two(now.Hundredths));
  return text;
}

std::string FormatDate(std::string_view date, int format) {
  // Characters 1-2, 4-5 and 7-8, as far as the text has them.
  auto part = [date](size_t at) { return std::string(date.substr(std::min(at, date.size()), 2)); };
  std::string month = part(0), day = part(3), year = part(6);
  int m = TextToNumber(month), dd = TextToNumber(day), y = TextToNumber(year);
  if (m < 1 || m > 12 || dd < 1 || dd > 31 || y >= 100) return "Invalid  ";
  if (format == 0) {
    format = DoorState.ExitInfo.DateFormat;
    if (format == 0 || format > 4) format = 4;
  }
  switch (format) {
    case 1:
      return day + "-" + month + "-" + year + " ";
    case 2:
      return month + "-" + day + "-" + year + " ";
    case 3:
      return year + "-" + month + "-" + day + " ";
    default:
      // A month name longer than three letters is cut with the date.
      return (day + "-" + GetText(static_cast<uint16_t>(383 + m)) + "-" + year).substr(0, 9);
  }
}

}  // namespace kit
