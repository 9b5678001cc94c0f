// The wait for the caller on the virtual clock: nothing coming means the
// clock moves on to the wait's end after a short real wait; a byte that
// is there ends the wait at once.
#include "platform/clock.h"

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

}  // namespace
}  // namespace platform
