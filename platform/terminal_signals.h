// Fatal signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) put the sysop's terminal
// back before the program dies of them. Only async-signal-safe work belongs
// in a restore action: tcsetattr and write of prepared bytes.
#pragma once

namespace platform {

using SignalSafeRestore = void (*)();

// Adds an action (once; a second call with the same one does nothing). The
// actions run newest first; then the signal takes its default course.
void RestoreTerminalOnSignals(SignalSafeRestore restore);

}  // namespace platform
