// The age of a question in days, from its stored creation date.
#include "door/question_age.h"

#include <chrono>

#include "door/texts.h"

namespace door {

namespace {

// The caller must have checked that text reaches pos + 1, as nothing here does; value is left
// alone unless both characters are digits.
bool TwoDigitsAt(std::string_view text, size_t pos, int& value) {
  char tens = text[pos], ones = text[pos + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return false;
  value = (tens - '0') * 10 + (ones - '0');
  return true;
}

std::chrono::year_month_day ToYmd(const CalendarDate& date) {
  return std::chrono::year{date.Year} / std::chrono::month{unsigned(date.Month)} /
         std::chrono::day{unsigned(date.Day)};
}

int DaysBetween(const CalendarDate& from, const CalendarDate& to) {
  // Going through sys_days counts real days across month ends and leap years; the result is
  // negative when to lies before from.
  auto days = std::chrono::sys_days{ToYmd(to)} - std::chrono::sys_days{ToYmd(from)};
  return static_cast<int>(days.count());
}

int DaysInMonth(int year, int month) {
  auto last = std::chrono::year{year} / std::chrono::month{unsigned(month)} / std::chrono::last;
  return static_cast<int>(unsigned(last.day()));
}

// Only the day of the month is known: a day not after today's is taken as
// this month, a later one as last month.
int AgeFromDayOfMonth(int creationDay, const CalendarDate& today) {
  if (creationDay < 1 || creationDay > 31) return 0;
  if (creationDay <= today.Day) return today.Day - creationDay;
  // In January the month before is December of the year before: day 28 seen on 5 January gives 5 +
  // 31 - 28 = 8 days.
  int lastMonth = today.Month == 1 ? 12 : today.Month - 1;
  int lastMonthsYear = today.Month == 1 ? today.Year - 1 : today.Year;
  return today.Day + DaysInMonth(lastMonthsYear, lastMonth) - creationDay;
}

}  // namespace

bool ParseCreationDate(std::string_view text, CalendarDate& date) {
  // The exact length makes the fixed positions below valid: day at 0, month at 3, year at 7.
  if (text.size() != 9 || text[2] != ' ' || text[6] != ' ') return false;
  int day, year;
  if (!TwoDigitsAt(text, 0, day) || !TwoDigitsAt(text, 7, year)) return false;
  int month = 0;
  for (size_t i = 0; i < kGermanTexts.MonthNames.size(); ++i) {
    if (text.substr(3, 3) == kGermanTexts.MonthNames[i]) month = static_cast<int>(i) + 1;
  }
  if (month == 0) return false;
  CalendarDate parsed{year < 80 ? 2000 + year : 1900 + year, month, day};
  // Turns down days the month lacks, such as 31 April; date is written only after this, so a
  // failed parse leaves it unchanged.
  if (!ToYmd(parsed).ok()) return false;
  date = parsed;
  return true;
}

int QuestionAgeDays(const QuestionRecord& question, const CalendarDate& today) {
  CalendarDate created;
  if (!ParseCreationDate(question.CreationDate, created)) {
    return AgeFromDayOfMonth(question.CreationDay, today);
  }
  int days = DaysBetween(created, today);
  return days > 0 ? days : 0;
}

bool RetentionExpired(const QuestionRecord& question, int daysToKeep, const CalendarDate& today) {
  // 0 days switches expiry off; with 30, a question expires at age 30, not 31.
  return daysToKeep != 0 && QuestionAgeDays(question, today) >= daysToKeep;
}

}  // namespace door
