// The carrier, time-limit and inactivity watchdogs: run from the input poll,
// they keep the caller's minutes and end a call whose caller is gone, out
// of time or silent, through the exit routine with exit code 0.
#pragma once

#include <cstdint>

namespace kit {

inline constexpr uint16_t kTicksPerMinute = 1092;

// The watchdogs' counts, in PC timer ticks, from one input poll to the
// next; written only here.
struct WatchdogState {
  uint32_t LastBiosTicks = 0;     // the tick count at the last accounting; 0 before
  uint16_t MinuteTicks = 0;       // towards the next minute of the time limit
  uint16_t IdleTicks = 0;         // since the last key was queued
  uint16_t IdleTicksChecked = 0;  // IdleTicks at the last inactivity check
  bool InactivityWarned = false;  // the caller has been warned in this silence
  bool Armed = false;             // the input poll runs them
};

extern WatchdogState Watchdogs;

// The input poll runs the watchdogs from now on (the time watchdog first,
// the inactivity check last), until the exit routine stops them.
void InstallWatchdogs();
void StopWatchdogs();

// Tick accounting, the carrier watchdog, the time limit (MinuteHook once a
// minute, status line redrawn) and the status line's clock.
void RunTimeWatchdog();
// The last step of the input poll: resets the idle count when a key is
// queued, else calls InactivityHook once a minute of silence and hangs up
// when it says so.
void CheckInactivity(bool keysQueued);
// Moves n minutes between TimeLeft and MinutesUsedToday, one at a time.
void AdjustTime(int n);
// The minute under way ends at the next tick accounting.
void EndMinuteNow();
// Time spent away from the door (an external program) is neither charged
// nor idle: the tick count starts again from now, and so does the silence.
void RestartTickCount();
// True once in each silence, for the warning that it is getting long: a
// queued key starts a new silence.
bool FirstInactivityWarning();

// A pending hang-up signal while the caller is on standard input/output is
// the caller's carrier going: logged and ended as a carrier loss.
void EndOnCallerHangUp(int sig);

// Milliseconds until a watchdog has something to do (the next minute of
// the time limit or of the silence), at least 1.
int MsUntilNextWatchdog();

}  // namespace kit
