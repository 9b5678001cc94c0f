// The termination-signal handler: either restore the terminal and die of
// the signal at once, or note it for CheckTermination and set an alarm in
// case the program never gets there.
#include "platform/termination_signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/clock.h"
#include "platform/program_exit.h"

namespace platform {

namespace {

constexpr int kMaxRestores = 8;
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

SignalSafeRestore Restores[kMaxRestores];
volatile sig_atomic_t RestoreCount = 0;
volatile sig_atomic_t Deferred = 0;       // EndOnTerminationSignals was called
volatile sig_atomic_t PendingSignal = 0;  // noted
volatile sig_atomic_t WakeFd = -1;        // written to when one is noted
bool Acted = false;                       // CheckTermination has acted on it
TerminationHandler Handler = nullptr;

[[noreturn]] void DieOf(int sig) {
  for (int i = RestoreCount - 1; i >= 0; --i) Restores[i]();
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // blocked while its handler runs
  std::raise(sig);
  _exit(128 + sig);
}

void OnTerminationSignal(int sig) {
  if (!Deferred || PendingSignal != 0) DieOf(sig);
  PendingSignal = sig;
  alarm(kTerminationGraceSeconds);
  if (WakeFd >= 0) {
    int saved = errno;
    char byte = 0;
    (void)!write(WakeFd, &byte, 1);
    errno = saved;
  }
}

// The grace time is over: the program did not reach a wait or a poll.
void OnGraceOver(int) {
  DieOf(PendingSignal != 0 ? PendingSignal : SIGTERM);
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;  // no SA_RESTART: a blocked call returns
  sigemptyset(&action.sa_mask);
  for (int sig : kTerminationSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kTerminationSignals) {
    // A signal the parent ignores (nohup) stays ignored: set back in the
    // rare case, not asked for first in every case.
    struct sigaction old {};
    if (sigaction(sig, &action, &old) == 0 && old.sa_handler == SIG_IGN) {
      sigaction(sig, &old, nullptr);
    }
  }
  struct sigaction grace {};
  grace.sa_handler = OnGraceOver;
  sigemptyset(&grace.sa_mask);
  sigaction(SIGALRM, &grace, nullptr);
}

}  // namespace

void RestoreTerminalOnSignals(SignalSafeRestore restore) {
  for (int i = 0; i < RestoreCount; ++i) {
    if (Restores[i] == restore) return;
  }
  if (RestoreCount == kMaxRestores) return;
  Restores[RestoreCount] = restore;
  RestoreCount = RestoreCount + 1;
  InstallHandlers();
}

void EndOnTerminationSignals() {
  Deferred = 1;
  InstallHandlers();
}

void SetTerminationHandler(TerminationHandler handler) {
  Handler = handler;
}

int PendingTerminationSignal() {
  return Acted ? 0 : PendingSignal;
}

void WakeOnTerminationSignal(int fd) {
  WakeFd = fd;
}

void CheckTermination() {
  if (PendingSignal == 0 || Acted) return;
  Acted = true;
  // A fresh grace time for the exit chain, with the drain well inside it.
  alarm(kTerminationGraceSeconds);
  ProgramExit.GiveUpOutputNs = RealNs() + kSignalDrainMs * 1'000'000LL;
  if (ProgramExit.Ending) return;
  ProgramExit.Signal = PendingSignal;
  if (Handler) Handler(PendingSignal);
  EndProgram(128 + PendingSignal);
}

}  // namespace platform
