// The date and time texts on the virtual clock, and today's date.
#include "door/date_and_time.h"

#include <gtest/gtest.h>

#include "door/process_state.h"
#include "platform/clock.h"

namespace door {
namespace {

// Pins the clock to 5 March 1996, 09:05:30 before each test and restores the real one afterwards,
// so the expected texts hold whenever the tests run.
class DateAndTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    platform::UseVirtualClock(platform::DateTime{1996, 3, 5, 2, 9, 5, 30, 0});
  }
  void TearDown() override { platform::UseRealClock(); }
};

TEST_F(DateAndTimeTest, DateAndTimeTexts) {
  EXPECT_EQ(DateText(Today()), "05 Mar 96");
  EXPECT_EQ(Today().Year, 1996);
  EXPECT_EQ(Today().Month, 3);
  EXPECT_EQ(Today().Day, 5);
  EXPECT_EQ(TimeText(), "09:05:30");
  // Month names are German, hence "Dez"; the fourth field is the weekday, 4 for Thursday.
  platform::UseVirtualClock(platform::DateTime{2026, 12, 24, 4, 23, 59, 1, 0});
  EXPECT_EQ(DateText(Today()), "24 Dez 26");
  EXPECT_EQ(TimeText(), "23:59:01");
  platform::UseVirtualClock(platform::DateTime{2000, 5, 1, 1, 0, 0, 0, 0});
  EXPECT_EQ(DateText(Today()), "01 Mai 00");
}

TEST_F(DateAndTimeTest, TwoDigits) {
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(12), "12");
  // Two digits are a minimum width: longer numbers come back whole, not cut to "96".
  EXPECT_EQ(TwoDigits(1996), "1996");
}

}  // namespace
}  // namespace door
