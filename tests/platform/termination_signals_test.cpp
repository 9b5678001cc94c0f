// Termination signals once the program has asked to end through its exit
// chain: at the next wait or input poll, with exit code 128 + signal, never
// in the middle of the exit procedures, and at once on a second signal.
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "tests/platform/pty_pair.h"

namespace platform {
namespace {

void SayEnded() {
  ssize_t ignored = write(STDERR_FILENO, "exit chain ran", 14);
  (void)ignored;
}

// An exit procedure that is itself interrupted by a signal.
void SignalledExitProc() {
  std::raise(SIGTERM);
  CheckTermination();
  WaitForInput({}, 10);
  SayEnded();
}

class TerminationDeathTest : public testing::Test {
 protected:
  void SetUp() override { ResetProgramExit(); }
};

TEST_F(TerminationDeathTest, EndsThroughTheExitChainAtTheNextWait) {
  EXPECT_EXIT(
      {
        EndOnTerminationSignals();
        AddExitProc(SayEnded);
        std::raise(SIGTERM);
        if (PendingTerminationSignal() != SIGTERM) _exit(1);
        WaitForInput({}, 1000);
        _exit(2);
      },
      testing::ExitedWithCode(128 + SIGTERM), "exit chain ran");
}

// A hang-up the parent ignores (nohup) stays ignored; the other signals
// end the program as ever.
TEST_F(TerminationDeathTest, ASignalTheParentIgnoresStaysIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        EndOnTerminationSignals();
        AddExitProc(SayEnded);
        std::raise(SIGHUP);
        if (PendingTerminationSignal() != 0) _exit(1);
        std::raise(SIGTERM);
        WaitForInput({}, 1000);
        _exit(2);
      },
      testing::ExitedWithCode(128 + SIGTERM), "exit chain ran");
}

TEST_F(TerminationDeathTest, WakesAWaitThatBlocksOnInput) {
  EXPECT_EXIT(
      {
        EndOnTerminationSignals();
        AddExitProc(SayEnded);
        int fds[2];
        if (pipe(fds) != 0) _exit(1);
        pid_t parent = getpid();
        if (fork() == 0) {
          usleep(50 * 1000);
          kill(parent, SIGHUP);
          _exit(0);
        }
        WaitForInput({fds, 1}, -1);  // nothing ever arrives on the pipe
        _exit(2);
      },
      testing::ExitedWithCode(128 + SIGHUP), "exit chain ran");
}

// What wakes a wait's poll when the signal comes after the wait's check;
// a write that fails leaves the interrupted code's errno alone.
TEST_F(TerminationDeathTest, ANotedSignalWritesAByteForTheWaitToWakeOn) {
  for (bool writable : {true, false}) {
    EXPECT_EXIT(
        {
          EndOnTerminationSignals();
          int fds[2];
          if (pipe2(fds, O_NONBLOCK) != 0) _exit(1);
          WakeOnTerminationSignal(writable ? fds[1] : fds[0]);
          errno = 0;
          std::raise(SIGTERM);
          if (errno != 0) _exit(2);
          char byte;
          _exit(read(fds[0], &byte, 1) == 1 ? 3 : 4);
        },
        testing::ExitedWithCode(writable ? 3 : 4), "")
        << writable;
  }
}

TEST_F(TerminationDeathTest, TheInputPollActsOnItWhileTheProgramOnlyWrites) {
  EXPECT_EXIT(
      {
        EndOnTerminationSignals();
        std::raise(SIGINT);
        LocalKeyPressed();
        _exit(2);
      },
      testing::ExitedWithCode(128 + SIGINT), "");
}

TEST_F(TerminationDeathTest, ExitProceduresAreNotCutShort) {
  EXPECT_EXIT(
      {
        EndOnTerminationSignals();
        AddExitProc(SignalledExitProc);
        EndProgram(5);
      },
      testing::ExitedWithCode(5), "exit chain ran");
}

TEST_F(TerminationDeathTest, ASecondSignalOrTheGraceTimeEndsAtOnce) {
  EXPECT_EXIT(
      {
        EndOnTerminationSignals();
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        _exit(2);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(
      {
        EndOnTerminationSignals();
        std::raise(SIGHUP);
        std::raise(SIGALRM);  // as if the grace time had run out
        _exit(2);
      },
      testing::KilledBySignal(SIGHUP), "");
}

TEST_F(TerminationDeathTest, TheTerminalIsRestoredEitherWay) {
  PtyPair pty;
  EXPECT_EXIT(
      {
        EndOnTerminationSignals();
        OpenLocalKeyboard(pty.Terminal);
        std::raise(SIGTERM);
        WaitForInput({}, 10);
      },
      testing::ExitedWithCode(128 + SIGTERM), "");
  termios mode{};
  tcgetattr(pty.Terminal, &mode);
  EXPECT_TRUE(mode.c_lflag & ICANON);
}

}  // namespace
}  // namespace platform
