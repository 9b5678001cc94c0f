// The wait for the caller on the virtual clock: nothing coming means the
// clock moves on to the wait's end after a short real wait; a byte that
// is there ends the wait at once. The shared reading of the real clock
// holds until its scope ends, a newer reading or a wait.
#include "platform/clock.h"
#include "platform/event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

namespace platform {
namespace {

class WaitForCallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(pipe_), 0);
    UseVirtualClock(DateTime{2026, 12, 22, 2, 10, 0, 0, 0});
  }
  void TearDown() override {
    UseRealClock();
    close(pipe_[0]);
    close(pipe_[1]);
  }
  static int64_t RealMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  int pipe_[2] = {-1, -1};
};

TEST_F(WaitForCallerTest, NothingComingSkipsToTheEndOfTheWait) {
  int64_t virtualStart = NowMs(), realStart = RealMs();
  EXPECT_EQ(WaitForCaller({&pipe_[0], 1}, 60'000), 0);
  EXPECT_EQ(NowMs() - virtualStart, 60'000);
  int64_t real = RealMs() - realStart;
  EXPECT_GE(real, kVirtualIdleRealMs - 5);
  EXPECT_LT(real, 5'000);
}

TEST_F(WaitForCallerTest, AByteThereEndsTheWaitAtOnce) {
  ASSERT_EQ(write(pipe_[1], "k", 1), 1);
  int64_t virtualStart = NowMs();
  EXPECT_EQ(WaitForCaller({&pipe_[0], 1}, 60'000), 1);
  EXPECT_LT(NowMs() - virtualStart, 100);
}

TEST_F(WaitForCallerTest, AShortWaitIsAnOrdinaryOne) {
  int64_t virtualStart = NowMs();
  EXPECT_EQ(WaitForCaller({&pipe_[0], 1}, 20), 0);
  int64_t moved = NowMs() - virtualStart;
  EXPECT_GE(moved, 20);
  EXPECT_LT(moved, 1'000);
}

TEST(SharedClockReadingTest, HoldsFromScopeToScopeUntilANewerReadingAWaitOrItsEnd) {
  int64_t before = SharedRealNs();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  EndSharedReading();
  int64_t first;
  {
    SharedClockReading reading;
    first = SharedRealNs();
    EXPECT_GT(first, before);
    EXPECT_EQ(SharedRealNs(), first);
  }
  // Outside a scope every check reads the clock.
  int64_t outside = SharedRealNs();
  EXPECT_GT(outside, first);
  EXPECT_GT(SharedRealNs(), outside);
  {
    SharedClockReading reading;
    int64_t held = SharedRealNs();
    {
      SharedClockReading inner;
      EXPECT_EQ(SharedRealNs(), held);
    }
    int64_t fresh = RealNs();
    EXPECT_EQ(SharedRealNs(), fresh);
    // A wait that returns at once still ends the reading.
    EXPECT_EQ(WaitForInput({&fds[0], 1}, 0), 1);
    EXPECT_GT(SharedRealNs(), fresh);
  }
  int64_t kept;
  {
    SharedClockReading reading;
    kept = SharedRealNs();
  }
  {
    SharedClockReading reading;
    EXPECT_EQ(SharedRealNs(), kept);
    EndSharedReading();
    EXPECT_GT(SharedRealNs(), kept);
  }
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace platform
