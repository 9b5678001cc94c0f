// The carrier, time-limit and inactivity watchdogs: run from the input poll,
// they keep the caller's minutes and end a call whose caller is gone, out
// of time or silent, through the exit routine with exit code 0.
#pragma once

#include <cstdint>

namespace kit {

inline constexpr uint16_t kTicksPerMinute = 1092;

// Puts the two watchdog passes into the input poll's hook slots.
void InstallWatchdogs();

// Tick accounting, the carrier watchdog, the time limit (MinuteHook once a
// minute, status line redrawn) and the status line's clock.
void RunTimeWatchdog();
// The last step of the input poll: resets the idle count when a key is
// queued, else calls InactivityHook once a minute of silence and hangs up
// when it says so.
void CheckInactivity(bool keysQueued);
// Moves n minutes between TimeLeft and MinutesUsedToday, one at a time.
void AdjustTime(int n);

// A pending hang-up signal while the caller is on standard input/output is
// the caller's carrier going: logged and ended as a carrier loss.
void EndOnCallerHangUp(int sig);

// Milliseconds until a watchdog has something to do (the next minute of
// the time limit or of the silence), at least 1.
int MsUntilNextWatchdog();

}  // namespace kit
