// The kit's pause on the tick counter (18 ticks a second, across midnight
// too) on the virtual clock, the speaker, and direct local screen writes.
#include "kit/terminal/delay_and_sound.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/services.h"
#include "kit/terminal/terminal_emulation.h"
#include "platform/clock.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/speaker.h"

namespace kit {
namespace {

// Tests the kit's delay, speaker and direct screen output against the platform layer's virtual
// state. StartClock fixes the time of day, the test notes milliseconds and ticks, calls KitDelay
// and measures how far both have moved on. KitActive decides which way KitDelay counts, and
// DoorState is global, so the kit state is reset before and after each test.
class DelayAndSoundTest : public testing::Test {
 protected:
  void SetUp() override { ResetKitState(); }
  void TearDown() override { ResetKitState(); }
  void StartClock(int hour, int minute, int second, int hundredths) {
    platform::UseVirtualClock(
        platform::DateTime{2026, 12, 22, 2, hour, minute, second, hundredths});
  }
};

TEST_F(DelayAndSoundTest, KitDelayBeforeTheKitStartsIsAPlainWait) {
  StartClock(10, 0, 0, 0);
  int64_t before = platform::NowMs();
  KitDelay(250);
  EXPECT_EQ(platform::NowMs() - before, 250);
}

// Once the kit runs, the delay counts timer ticks: (ms + 27) div 55.
TEST_F(DelayAndSoundTest, KitDelayOfOneSecondWaitsEighteenTicks) {
  DoorState.KitActive = true;
  DoorState.LocalCall = true;
  StartClock(10, 0, 0, 0);  // on a tick boundary
  uint32_t startTick = platform::TickCount();
  int64_t before = platform::NowMs();
  // (1000 + 27) div 55 = 18, the fraction being dropped.
  KitDelay(1000);
  EXPECT_EQ(platform::TickCount() - startTick, 18u);
  int64_t waited = platform::NowMs() - before;
  EXPECT_GE(waited, 989);  // 18 ticks of 54.9 ms
  // Nineteen ticks would take about 1043.6 ms, so the tick count above is the stricter check.
  EXPECT_LT(waited, 1045);
}

TEST_F(DelayAndSoundTest, KitDelayEndsAcrossMidnight) {
  DoorState.KitActive = true;
  DoorState.LocalCall = true;
  // Half a second before midnight, so a delay of one second has to cross it.
  StartClock(23, 59, 59, 50);
  uint32_t startTick = platform::TickCount();
  int64_t before = platform::NowMs();
  KitDelay(1000);
  uint32_t endTick = platform::TickCount();
  EXPECT_LT(endTick, startTick);  // the counter went back to 0
  // A day's ticks are added before the subtraction because the counter restarted: a start 9 ticks
  // before midnight and an end at 9 would give 18.
  EXPECT_EQ(endTick + platform::kTicksPerDay - startTick, 18u);
  int64_t waited = platform::NowMs() - before;
  EXPECT_GE(waited, 989);
  EXPECT_LT(waited, 1045);
}

TEST_F(DelayAndSoundTest, KitDelayOfLessThanHalfATickDoesNotWait) {
  DoorState.KitActive = true;
  DoorState.LocalCall = true;
  StartClock(10, 0, 0, 0);
  int64_t before = platform::NowMs();
  // 27 is the largest value that gives no tick; 28 would make 55 div 55 = 1.
  KitDelay(27);  // (27 + 27) div 55 = 0 ticks
  EXPECT_EQ(platform::NowMs() - before, 0);
}

TEST_F(DelayAndSoundTest, KitSoundStartsAndStopsTheSpeaker) {
  KitSound(440);
  EXPECT_EQ(platform::Speaker.Frequency, 440u);
  EXPECT_EQ(platform::Speaker.Tones, 1u);
  KitNoSound();
  EXPECT_EQ(platform::Speaker.Frequency, 0u);
}

TEST_F(DelayAndSoundTest, PutScreenTextWritesCellsInTheLocalColour) {
  platform::Screen.TextAttr = 0x1F;
  platform::GotoXY(3, 3);
  // Columns and rows count from 0 here, so "abc" fills columns 77 to 79 and "def" is cut off.
  PutScreenText(77, 24, "abcdef");
  EXPECT_EQ(platform::CellAt(77, 24), (platform::Cell{'a', 0x1F}));
  EXPECT_EQ(platform::CellAt(79, 24), (platform::Cell{'c', 0x1F}));
  EXPECT_EQ(platform::CellAt(0, 0), (platform::Cell{' ', 7}));  // nothing wrapped
  EXPECT_EQ(platform::WhereX(), 3);                             // the cursor stays
  EXPECT_EQ(platform::WhereY(), 3);
  PutScreenText(0, 0, std::string(90, 'z'));
  EXPECT_EQ(platform::CellAt(79, 0).Char, 'z');
  // Eighty of the ninety characters fit; the first cell of the next row shows that the other ten
  // were dropped.
  EXPECT_EQ(platform::CellAt(0, 1).Char, ' ');
}

TEST_F(DelayAndSoundTest, PutScreenTextBelowRow24IsRunTimeError255) {
  // Row 24 is the last valid one. The call ends the process, so EXPECT_EXIT runs it in a child and
  // checks exit code and message there.
  EXPECT_EXIT(PutScreenText(0, 25, "x"), testing::ExitedWithCode(255), "Runtime error 255 at ");
}

}  // namespace
}  // namespace kit
