// The fatal-signal handler: run the registered restore actions, then die of
// the signal as the parent (the BBS, the shell) expects.
#include "platform/terminal_signals.h"

#include <csignal>

namespace platform {

namespace {

constexpr int kMaxRestores = 8;
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

SignalSafeRestore Restores[kMaxRestores];
volatile sig_atomic_t RestoreCount = 0;

void OnFatalSignal(int sig) {
  for (int i = RestoreCount - 1; i >= 0; --i) Restores[i]();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void RestoreTerminalOnSignals(SignalSafeRestore restore) {
  for (int i = 0; i < RestoreCount; ++i) {
    if (Restores[i] == restore) return;
  }
  if (RestoreCount == kMaxRestores) return;
  Restores[RestoreCount] = restore;
  RestoreCount = RestoreCount + 1;
  if (RestoreCount > 1) return;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kFatalSignals) sigaddset(&action.sa_mask, sig);
  for (int sig : kFatalSignals) {
    // A signal the parent ignores (nohup) stays ignored.
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
  }
}

}  // namespace platform
