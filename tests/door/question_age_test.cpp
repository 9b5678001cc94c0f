// The retention rule: a question's age in days from its date text, across
// month and year ends, and the fallback to its day of the month.
#include "door/question_age.h"

#include <gtest/gtest.h>

namespace door {
namespace {

QuestionRecord MadeOn(std::string_view dateText, int32_t day) {
  QuestionRecord q;
  q.CreationDate = dateText;
  q.CreationDay = day;
  return q;
}

struct AgeCase {
  const char* created;
  int32_t creationDay;
  CalendarDate today;
  int age;
};

TEST(QuestionAgeTest, CountsWholeDaysFromTheDateText) {
  const AgeCase cases[] = {
      {"03 Mar 96", 3, {1996, 3, 9}, 6},       {"03 Mar 96", 3, {1996, 3, 10}, 7},
      {"28 Feb 95", 28, {1995, 3, 2}, 2},     // month end, no leap day
      {"28 Feb 96", 28, {1996, 3, 2}, 3},     // leap year
      {"30 Jan 24", 30, {2024, 2, 5}, 6},     // 24 is 2024
      {"24 Dez 95", 24, {1996, 1, 2}, 9},     // year end
      {"31 Dez 99", 31, {2000, 1, 1}, 1},     // century: 99 is 1999, 00 is 2000
      {"15 Mai 95", 15, {1996, 5, 15}, 366},  // a whole year
      {"10 Okt 95", 10, {1995, 10, 10}, 0},   // made today
      {"10 Okt 95", 10, {1995, 10, 1}, 0},    // clock set back: not old
      {"01 Jan 80", 1, {2079, 12, 31}, 36524},
  };
  for (const AgeCase& c : cases) {
    EXPECT_EQ(QuestionAgeDays(MadeOn(c.created, c.creationDay), c.today), c.age) << c.created;
  }
}

TEST(QuestionAgeTest, FallsBackToTheDayOfTheMonth) {
  const AgeCase cases[] = {
      {"", 3, {1996, 3, 10}, 7},          {"garbage!!", 3, {1996, 3, 9}, 6},
      {"03 Mrz 96", 28, {1996, 3, 2}, 3},  // unknown month; last month was a leap February
      {"31 Feb 96", 24, {1996, 1, 2}, 9},  // no such day; last month was December
      {"3 Mar 96", 0, {1996, 3, 10}, 0},   // nothing readable: never marked
      {"", 40, {1996, 3, 10}, 0},
  };
  for (const AgeCase& c : cases) {
    EXPECT_EQ(QuestionAgeDays(MadeOn(c.created, c.creationDay), c.today), c.age)
        << '"' << c.created << "\" day " << c.creationDay;
  }
}

TEST(QuestionAgeTest, MarksOnceKeptForTheRetentionPeriod) {
  QuestionRecord q = MadeOn("03 Mar 96", 3);
  EXPECT_FALSE(RetentionExpired(q, 7, {1996, 3, 9}));
  EXPECT_TRUE(RetentionExpired(q, 7, {1996, 3, 10}));
  EXPECT_TRUE(RetentionExpired(q, 7, {1996, 4, 1}));
  EXPECT_FALSE(RetentionExpired(q, 0, {2030, 1, 1}));  // 0 keeps for ever
  EXPECT_TRUE(RetentionExpired(MadeOn("28 Feb 95", 28), 2, {1995, 3, 2}));
  EXPECT_FALSE(RetentionExpired(MadeOn("28 Dez 95", 28), 7, {1996, 1, 3}));
  EXPECT_TRUE(RetentionExpired(MadeOn("28 Dez 95", 28), 7, {1996, 1, 4}));
}

}  // namespace
}  // namespace door
