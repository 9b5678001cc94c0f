// A termination signal that comes while the door waits, whatever it waits
// for, ends the program through its exit chain with 128 + the signal.
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "kit/terminal/caller_line.h"
#include "kit/terminal/charset_probe.h"
#include "kit/terminal/delay_and_sound.h"
#include "platform/child_program.h"
#include "platform/program_exit.h"
#include "platform/termination_signals.h"

namespace kit {
namespace {

void SayEnded() {
  ssize_t ignored = write(STDERR_FILENO, "exit chain ran", 14);
  (void)ignored;
}

// The signal comes from outside once the wait has begun.
void SignalSoon(int sig) {
  pid_t door = getpid();
  if (fork() == 0) {
    usleep(100 * 1000);
    kill(door, sig);
    _exit(0);
  }
}

class TerminationInWaitsDeathTest : public CallerLine {
 protected:
  void SetUp() override {
    platform::ResetProgramExit();
    CallerLine::SetUp();
    platform::UseRealClock();  // the waits block until the signal
  }
  void TearDown() override {
    CallerLine::TearDown();
    platform::ResetProgramExit();
  }
};

TEST_F(TerminationInWaitsDeathTest, EndsEveryKindOfWaitThroughTheExitChain) {
  struct Case {
    const char* Wait;
    int Signal;
    std::function<void(int caller)> Run;  // the caller's end of the line
  };
  const Case cases[] = {
      {"a key", SIGTERM, [](int) { GetKey(); }},
      {"the line taking output", SIGHUP,
       [](int) {
         SendString(std::string(4'000'000, 'x'));
         FlushLine();
       }},
      {"a drain", SIGINT,
       [](int) {
         SendString(std::string(1000, 'x'));
         WaitOutputDrained();
       }},
      {"a pause", SIGTERM, [](int) { KitDelay(10'000); }},
      {"the rest of a key sequence", SIGQUIT,
       [](int caller) {
         if (write(caller, "\x1b[", 2) != 2) _exit(3);
         GetKey();
       }},
      {"a terminal's answer", SIGTERM,
       [](int) {
         setenv("PLEBISCAN_CHARSET", "auto", 1);
         ChooseCallerCharset();
       }},
      {"a child program", SIGTERM,
       [](int) {
         platform::RunChildProgram({"sleep", "30"}, {});
         platform::CheckTermination();
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          // A line of its own: the end of a case puts the line's modes back.
          StartCall(CallerTerminal::Ansi);
          platform::UseRealClock();
          platform::EndOnTerminationSignals();
          platform::AddExitProc(SayEnded);
          SignalSoon(c.Signal);
          c.Run(caller_);
          _exit(2);
        },
        testing::ExitedWithCode(128 + c.Signal), "exit chain ran")
        << c.Wait;
  }
}

// The caller chose to leave and takes nothing: the end drains for up to a
// minute, but a signal meanwhile cuts that short well inside the signal's
// grace time, and the end stays the ordinary one.
void DrainForAMinute() {
  SendString(std::string(4'000'000, 'x'));
  FlushLine();
  SayEnded();
}

TEST_F(TerminationInWaitsDeathTest, ASignalDuringAnOrdinaryEndCutsItsDrainShort) {
  EXPECT_EXIT(
      {
        StartCall(CallerTerminal::Ansi);
        platform::UseRealClock();
        platform::EndOnTerminationSignals();
        platform::AddExitProc(DrainForAMinute);
        SignalSoon(SIGTERM);
        platform::EndProgram(0);
      },
      testing::ExitedWithCode(0), "exit chain ran");
}

}  // namespace
}  // namespace kit
