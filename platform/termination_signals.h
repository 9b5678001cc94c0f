// Termination signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT). By default one
// puts the sysop's terminal back and the program dies of it. Once the
// program asks for it, the first such signal instead ends the program through
// the exit chain (so the BBS gets its drop file back) at the next wait or
// input poll; a program that does not get there within
// kTerminationGraceSeconds, or a second signal, dies as by default. Once the
// signal is acted on, the exit chain has kTerminationGraceSeconds of its own,
// and the caller's output is given up after kSignalDrainMs of them.
#pragma once

#include <csignal>

namespace platform {

inline constexpr int kTerminationGraceSeconds = 10;
inline constexpr int kSignalDrainMs = 3000;

// Only async-signal-safe work belongs in a restore action: tcsetattr and
// write of prepared bytes.
using SignalSafeRestore = void (*)();

// Adds an action (once; a second call with the same one does nothing). The
// actions run newest first before the program dies of a signal.
void RestoreTerminalOnSignals(SignalSafeRestore restore);

// From now on a termination signal ends the program through EndProgram
// with exit code 128 + the signal's number.
void EndOnTerminationSignals();

// Runs first when a pending signal is acted on; it may end the program in
// its own way (a hang-up that is the caller's), else the program ends with
// 128 + the signal's number. nullptr: none.
using TerminationHandler = void (*)(int sig);
void SetTerminationHandler(TerminationHandler handler);

// The termination signal waiting to be acted on, 0 for none.
int PendingTerminationSignal();

// Ends the program when a termination signal is pending; when the exit
// procedures already run, only shortens what is left of their drain. Every
// wait and input poll calls it.
void CheckTermination();

// A noted signal also writes a byte to fd (non-blocking; -1: none): a wait
// polls the other end, so that one coming between its check and its block
// still wakes it.
void WakeOnTerminationSignal(int fd);

}  // namespace platform
