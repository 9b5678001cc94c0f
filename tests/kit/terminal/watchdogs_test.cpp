// The watchdogs on the virtual clock with a caller on a socket pair: tick
// accounting with its 16-bit counters, the time limit and its warnings,
// the inactivity stages, carrier loss, AdjustTime.
#include "kit/terminal/watchdogs.h"
#include "kit/terminal/watchdog_warnings.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/text_device.h"
#include "platform/clock.h"
#include "platform/line_port.h"
#include "platform/program_exit.h"
#include "tests/kit/terminal/caller_line.h"
#include "tests/scratch_dir.h"

namespace kit {
namespace {

constexpr int64_t kMinuteMs = 60'000;

class WatchdogsTest : public CallerLine {
 protected:
  void SetUp() override {
    platform::ResetProgramExit();
    CallerLine::SetUp();
    DoorState.ConfigRec.LogFileName = log_.string();
    DoorState.ConfigRec.ShortLogLines = true;
    DoorState.ExitInfo.TimeLeft = 60;
    DoorState.ExitInfo.MinutesUsedToday = 10;
    // Nobody reads while a death test's child drains its last words.
    platform::LinePort.StalledWriteNs = 100'000'000;
    InstallWatchdogs();
    DoorState.MinuteHook = WarnTimeLeft;
    DoorState.InactivityHook = WarnInactivity;
    RunTimeWatchdog();  // the first pass only notes the ticks
  }
  void TearDown() override {
    CallerLine::TearDown();
    platform::ResetProgramExit();
  }
  // The BBS log with its times as hh:mm:ss.
  std::string MaskedLog() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    for (size_t i = 0; i + 8 <= log.size(); ++i) {
      if (log[i + 2] == ':' && log[i + 5] == ':' && std::isdigit(static_cast<uint8_t>(log[i]))) {
        log.replace(i, 8, "hh:mm:ss");
      }
    }
    return log;
  }
  // Time passes without a key; then one poll.
  static void Silence(int64_t ms) {
    platform::AdvanceClock(ms);
    PollInput();
  }
  tests::ScratchDir scratch_{"watchdogs"};
  const std::filesystem::path log_ = scratch_.Path() / "WD.LOG";
};

TEST_F(WatchdogsTest, TicksCountIdleTimeAndMinutesButNotInTheShell) {
  EXPECT_EQ(Watchdogs.MinuteTicks, 0);
  platform::AdvanceClock(10'000);  // 182 ticks
  RunTimeWatchdog();
  EXPECT_EQ(Watchdogs.IdleTicks, 182);
  EXPECT_EQ(Watchdogs.MinuteTicks, 182);
  DoorState.InShell = true;
  platform::AdvanceClock(10'000);
  RunTimeWatchdog();
  EXPECT_EQ(Watchdogs.IdleTicks, 364);
  EXPECT_EQ(Watchdogs.MinuteTicks, 182);
}

TEST_F(WatchdogsTest, MidnightCostsOnePollingIntervalAndNothingNegative) {
  platform::UseVirtualClock(platform::DateTime{2026, 12, 22, 2, 23, 59, 58, 0});
  Watchdogs.LastBiosTicks = 0;  // as at the start
  RunTimeWatchdog();
  uint16_t before = Watchdogs.IdleTicks;
  platform::AdvanceClock(4'000);  // past midnight: the counter starts again
  RunTimeWatchdog();
  EXPECT_EQ(Watchdogs.IdleTicks, before);
  platform::AdvanceClock(10'000);
  RunTimeWatchdog();
  EXPECT_EQ(Watchdogs.IdleTicks, before + 182);
}

TEST_F(WatchdogsTest, EachMinuteIsTakenFromTheTimeLeft) {
  Silence(kMinuteMs + 100);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 59);
  EXPECT_EQ(DoorState.ExitInfo.MinutesUsedToday, 11);
  EXPECT_EQ(Received(), "");  // no warning above 3 minutes
}

TEST_F(WatchdogsTest, TheLastMinutesAreWarnedWithTheirCount) {
  DoorState.ExitInfo.TimeLeft = 4;
  std::string expected;
  for (int left = 3; left >= 1; --left) {
    Watchdogs.IdleTicks = Watchdogs.IdleTicksChecked = 0;  // the caller types
    Silence(kMinuteMs);
    expected += "WARNING -- Time remaining: " + std::to_string(left) + " minutes!\a\r\n";
  }
  EXPECT_EQ(Received(), expected);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 1);
}

TEST_F(WatchdogsTest, TheLastMinuteEndsTheCallAfterTheLimitText) {
  DoorState.ExitInfo.TimeLeft = 1;
  EXPECT_EXIT(
      {
        platform::AddExitProc([] {
          std::fprintf(stderr, "left=%d used=%d\n", DoorState.ExitInfo.TimeLeft,
                       DoorState.ExitInfo.MinutesUsedToday);
        });
        Silence(kMinuteMs);
      },
      testing::ExitedWithCode(0), "left=0 used=11");
  EXPECT_EQ(Received(), "Sorry, daily time limit exceeded -- call back tomorrow.\r\n");
}

TEST_F(WatchdogsTest, MinutesBelowZeroEndTheCallAtTheNextMinute) {
  for (uint16_t left : {uint16_t{60002}, uint16_t{65535}}) {
    DoorState.ExitInfo.TimeLeft = left;
    EXPECT_EXIT(Silence(kMinuteMs), testing::ExitedWithCode(0), "") << left;
  }
  DoorState.ExitInfo.TimeLeft = 60001;  // 60000 is still a count of minutes
  Silence(kMinuteMs);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 60000);
}

TEST_F(WatchdogsTest, TheInactivityHookSeesEachMinuteOfSilenceOnce) {
  static std::string seen;
  seen.clear();
  DoorState.InactivityHook = [](int minutes) {
    seen += std::to_string(minutes) + " ";
    return false;
  };
  for (int i = 0; i < 10; ++i) Silence(20'000);  // 200 s in ten polls
  CallerTypes("x");
  PollInput();
  EXPECT_EQ(Watchdogs.IdleTicks, 0);
  DeviceGetKey();
  for (int i = 0; i < 4; ++i) Silence(kMinuteMs / 2);
  EXPECT_EQ(seen, "1 2 1 ");
}

// Polls further apart than a minute skip minutes: the warning still comes,
// once, and the drop comes at four minutes or more.
TEST_F(WatchdogsTest, ASilentCallerIsWarnedOnceAndDroppedFromFourMinutesOn) {
  Silence(2 * kMinuteMs + 1000);
  EXPECT_EQ(Received(), "");
  Silence(kMinuteMs + 30'000);  // 3.5 minutes
  EXPECT_EQ(Received(), "You are about to be disconnected for inactivity!\a\r\n");
  EXPECT_FALSE(WarnInactivity(3));
  EXPECT_EQ(Received(), "");  // warned already
  EXPECT_EXIT(Silence(2 * kMinuteMs), testing::ExitedWithCode(0), "");
  EXPECT_EQ(Received(), "* User Inactivity Timeout, Disconnecting *\a\r\n");
  EXPECT_EQ(MaskedLog(), "> hh:mm:ss  Keyboard inactivity timeout. User disconnected.\r\n");
}

TEST_F(WatchdogsTest, OneLongPauseWarnsAndDrops) {
  EXPECT_EXIT(Silence(5 * kMinuteMs), testing::ExitedWithCode(0), "");
  EXPECT_EQ(Received(),
            "You are about to be disconnected for inactivity!\a\r\n"
            "* User Inactivity Timeout, Disconnecting *\a\r\n");
}

// The drop hangs the line up as ALT-H does: on a telnet socket a shutdown,
// which the caller sees even where the BBS keeps the connection open too
// (here: the test's own descriptor of the door's end).
TEST_F(WatchdogsTest, TheInactivityDropHangsTheLineUp) {
  platform::CloseLinePort();
  platform::LineSetting s;
  s.Kind = platform::LineKind::TelnetSocket;
  s.InFd = s.OutFd = door_;
  ASSERT_TRUE(platform::OpenLinePort(s));
  EXPECT_EXIT(Silence(5 * kMinuteMs), testing::ExitedWithCode(0), "");
  char buffer[4096];
  ssize_t n;
  do {
    n = recv(caller_, buffer, sizeof buffer, MSG_DONTWAIT);
  } while (n > 0);
  EXPECT_EQ(n, 0);  // the end of the stream, not "nothing yet"
}

TEST_F(WatchdogsTest, AKeyStartsTheSilenceAndItsWarningAgain) {
  Silence(3 * kMinuteMs + 1000);
  EXPECT_NE(Received(), "");
  CallerTypes("x");
  PollInput();
  DeviceGetKey();
  EXPECT_FALSE(Watchdogs.InactivityWarned);
  Silence(3 * kMinuteMs + 1000);
  EXPECT_EQ(Received(), "You are about to be disconnected for inactivity!\a\r\n");
}

TEST_F(WatchdogsTest, CarrierLossIsLoggedAndEndsTheCall) {
  close(caller_);
  caller_ = -1;
  EXPECT_EXIT(
      {
        poll(nullptr, 0, 2);
        RunTimeWatchdog();
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(MaskedLog(), "> hh:mm:ss  Carrier lost.\r\n");
}

TEST_F(WatchdogsTest, ACallerGoneJustAfterAPollIsNoticedByTheNextOne) {
  PollInput();       // finds the line quiet, which stands for a look at the carrier
  CallerTypes("x");  // the last key comes with the hang-up
  close(caller_);
  caller_ = -1;
  // As though the carrier had been looked at a moment ago, however long the
  // test takes: the next poll must see the line's end before the watchdog
  // asks.
  platform::LinePort.PeerCheckedNs = platform::SharedRealNs() + 60'000'000'000;
  EXPECT_EXIT(PollInput(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(MaskedLog(), "> hh:mm:ss  Carrier lost.\r\n");
}

// The chunks between two writes to the line share one clock reading, and
// the watchdogs do not look again at what they saw after the chunk before;
// a write that failed is new, and the next chunk ends the call.
TEST_F(WatchdogsTest, AWriteTheLineCouldNotMakeEndsTheCallAtTheNextChunk) {
  Write("a");  // the watchdogs look after this chunk
  close(caller_);
  caller_ = -1;
  platform::LineFlushOutput();  // fails: the caller is gone
  EXPECT_EXIT(Write("b"), testing::ExitedWithCode(0), "");
  EXPECT_EQ(MaskedLog(), "> hh:mm:ss  Carrier lost.\r\n");
}

TEST_F(WatchdogsTest, ALocalCallHasNoCarrierToLose) {
  platform::CloseLinePort();
  LineInUse = false;
  DoorState.LocalCall = true;
  RunTimeWatchdog();
  Silence(kMinuteMs);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 59);  // the time limit still runs
  EXPECT_EQ(MaskedLog(), "");
}

TEST_F(WatchdogsTest, AdjustTimeMovesMinutesOneAtATime) {
  static int redraws;
  redraws = 0;
  DoorState.ShowStatusPageHook = [](int) { ++redraws; };
  DoorState.StatusLineClockHook = [] { ++redraws; };
  AdjustTime(3);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 63);
  EXPECT_EQ(DoorState.ExitInfo.MinutesUsedToday, 7);
  EXPECT_EQ(redraws, 3);
  AdjustTime(-5);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 58);
  EXPECT_EQ(DoorState.ExitInfo.MinutesUsedToday, 12);
}

TEST_F(WatchdogsTest, TheNextDeadlineIsTheNextMinute) {
  int first = MsUntilNextWatchdog();
  EXPECT_GE(first, 59'990);
  EXPECT_LE(first, 60'200);
  platform::AdvanceClock(20'000);
  RunTimeWatchdog();
  EXPECT_NEAR(MsUntilNextWatchdog(), first - 20'000, 120);
  DoorState.InShell = true;  // only the silence counts then
  EXPECT_NEAR(MsUntilNextWatchdog(), first - 20'000, 120);
}

TEST_F(WatchdogsTest, NothingRunsOnceTheExitRoutineRuns) {
  platform::ProgramExit.Ending = true;
  DoorState.ExitInfo.TimeLeft = 1;
  close(caller_);
  caller_ = -1;
  Silence(10 * kMinuteMs);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 1);
  EXPECT_EQ(MaskedLog(), "");
  platform::ProgramExit.Ending = false;
}

}  // namespace
}  // namespace kit
