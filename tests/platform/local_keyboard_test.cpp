// The local keyboard on a real pseudo-terminal: raw mode and its restoring,
// keys decoded as they arrive, the lone ESC on the virtual clock, and what
// happens when there is no keyboard.
#include <gtest/gtest.h>
#include <termios.h>

#include <csignal>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "tests/platform/pty_pair.h"

namespace platform {
namespace {

// True only when line editing and echo are both on. A failed tcgetattr leaves the zeroed mode and
// reads as false, so the first test asserts true before it opens the keyboard.
bool Canonical(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
}

class LocalKeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProgramExit();
    ResetLocalKeyboard();
  }
  // Runs before pty_ is destroyed, so the keyboard is closed while its descriptor is still open.
  // The clock is process-wide state that one test makes virtual.
  void TearDown() override {
    CloseLocalKeyboard();
    ResetLocalKeyboard();
    UseRealClock();
  }
  PtyPair pty_;
};

TEST_F(LocalKeyboardTest, RawWhileOpenAndRestoredOnClose) {
  ASSERT_TRUE(Canonical(pty_.Terminal));
  ASSERT_TRUE(OpenLocalKeyboard(pty_.Terminal));
  EXPECT_FALSE(Canonical(pty_.Terminal));
  EXPECT_EQ(LocalKeyboardFd(), pty_.Terminal);
  CloseLocalKeyboard();
  EXPECT_TRUE(Canonical(pty_.Terminal));
}

TEST_F(LocalKeyboardTest, RefusesWhatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(OpenLocalKeyboard(fds[0]));
  EXPECT_EQ(LocalKeyboardFd(), -1);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(LocalKeyboardTest, DecodesTypedBytesIntoPcKeys) {
  ASSERT_TRUE(OpenLocalKeyboard(pty_.Terminal));
  EXPECT_FALSE(LocalKeyPressed());
  // Four keys: a, cursor up as ESC [ A, ä in UTF-8, and Alt+H as ESC h.
  pty_.Type("a\x1b[A\xc3\xa4\x1bh");
  EXPECT_TRUE(LocalKeyPressed());
  std::string keys;
  // Six reads for four keys, as cursor up and Alt+H each give a zero and then a scan code: 1 + 2 +
  // 1 + 2.
  for (int i = 0; i < 6; ++i) keys += static_cast<char>(ReadLocalKey());
  EXPECT_EQ(keys, std::string("a\0\x48\x84\0\x23", 6));
  EXPECT_FALSE(LocalKeyPressed());
}

TEST_F(LocalKeyboardTest, QueuedKeysComeFirst) {
  ASSERT_TRUE(OpenLocalKeyboard(pty_.Terminal));
  pty_.Type("y");
  QueueLocalKeys("x");
  EXPECT_EQ(ReadLocalKey(), 'x');
  EXPECT_EQ(ReadLocalKey(), 'y');
}

TEST_F(LocalKeyboardTest, LoneEscapeArrivesAfterAHundredVirtualMilliseconds) {
  UseVirtualClock(DateTime{2026, 12, 22, 2, 10, 0, 0, 0});
  ASSERT_TRUE(OpenLocalKeyboard(pty_.Terminal));
  pty_.Type("\x1b");
  EXPECT_FALSE(LocalKeyPressed());
  // With -1 the caller sets no limit, so the wait is what the ESC still needs; a shorter limit
  // such as 30 stands. After 99 ms, 1 is left, and once the key is read -1 comes back unchanged.
  EXPECT_EQ(LocalKeyWaitMs(-1), 100);
  EXPECT_EQ(LocalKeyWaitMs(30), 30);
  AdvanceClock(99);
  EXPECT_FALSE(LocalKeyPressed());
  EXPECT_EQ(LocalKeyWaitMs(-1), 1);
  AdvanceClock(1);
  EXPECT_TRUE(LocalKeyPressed());
  EXPECT_EQ(ReadLocalKey(), 27);
  EXPECT_EQ(LocalKeyWaitMs(-1), -1);
}

TEST_F(LocalKeyboardTest, ATerminalThatGoesAwayIsNoLongerPolled) {
  ASSERT_TRUE(OpenLocalKeyboard(pty_.Terminal));
  close(pty_.Master);
  // Keeps the destructor of PtyPair from closing the same descriptor number twice.
  pty_.Master = -1;
  EXPECT_FALSE(LocalKeyPressed());
  EXPECT_EQ(LocalKeyboardFd(), -1);
}

using LocalKeyboardDeathTest = LocalKeyboardTest;

TEST_F(LocalKeyboardDeathTest, NoKeyboardAndNoKeysEndsWithError100) {
  EXPECT_EXIT(ReadLocalKey(), testing::ExitedWithCode(100), "Runtime error 100 at [0-9A-F]{4}:");
}

TEST_F(LocalKeyboardDeathTest, ProgramEndRestoresTheTerminal) {
  EXPECT_EXIT(
      {
        OpenLocalKeyboard(pty_.Terminal);
        EndProgram(3);
      },
      testing::ExitedWithCode(3), "");
  // The mode belongs to the terminal and not to the process, so the parent sees what the child
  // left behind.
  EXPECT_TRUE(Canonical(pty_.Terminal));
}

TEST_F(LocalKeyboardDeathTest, FatalSignalsRestoreTheTerminal) {
  // Each signal gets its own child, which must still die of that signal after restoring the mode.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          OpenLocalKeyboard(pty_.Terminal);
          std::raise(sig);
        },
        testing::KilledBySignal(sig), "");
    EXPECT_TRUE(Canonical(pty_.Terminal)) << "signal " << sig;
  }
}

}  // namespace
}  // namespace platform
