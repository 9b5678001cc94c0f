// The watchdogs count time in PC ticks with the 16-bit counters of the
// original kit, so a tick counter that goes back at midnight costs at most
// one polling interval and never a negative count.
#include "kit/terminal/watchdogs.h"

#include <algorithm>
#include <csignal>

#include "kit/bbs/bbs_log.h"
#include "kit/bbs/door_state.h"
#include "kit/terminal/line.h"
#include "platform/clock.h"
#include "platform/line_choice.h"
#include "platform/program_exit.h"

namespace kit {

// Each poll adds the ticks since the last one to two counters, one for the minute being charged
// and one for the silence. RunTimeWatchdog does that accounting, so it has to run before
// CheckInactivity, which only compares the idle counts. Both leave at once while the program is
// ending, because the hooks and the exit routine can lead back here.
WatchdogState Watchdogs;

namespace {

// Once the exit routine runs, nothing may end the program a second time.
bool Ending() {
  return platform::ProgramExit.Ending;
}

void AccountTicks() {
  uint32_t now = platform::SharedTickCount();
  uint32_t last = Watchdogs.LastBiosTicks;
  // The first call only records the time, as last is still 0. A count that went back, say from
  // 1572000 to 50, adds nothing and becomes the new base.
  if (static_cast<int32_t>(now) > static_cast<int32_t>(last) && static_cast<int32_t>(last) > 0) {
    auto d = static_cast<uint16_t>(now - last);
    Watchdogs.IdleTicks += d;
    // Time in a shell is not charged to the caller, but it does count as idle.
    if (!DoorState.InShell) Watchdogs.MinuteTicks += d;
  }
  Watchdogs.LastBiosTicks = now;
}

[[noreturn]] void EndForCarrierLoss() {
  WriteLog("Carrier lost.");
  platform::EndProgram(0);
}

void RedrawStatusLine() {
  if (DoorState.ShowStatusPageHook) {
    DoorState.ShowStatusPageHook(DoorState.ExitInfo.StatusLineMode + 10);
  }
}

}  // namespace

void InstallWatchdogs() {
  Watchdogs.Armed = true;
}

void StopWatchdogs() {
  Watchdogs.Armed = false;
}

void RunTimeWatchdog() {
  if (Ending()) return;
  AccountTicks();
  if (!DoorState.LocalCall && !CarrierPresent()) EndForCarrierLoss();
  ExitInfoRecord& info = DoorState.ExitInfo;
  // A late poll makes up for the minutes it missed: 2500 ticks charge two minutes, each with its
  // own hook call, and leave 316 towards the next.
  while (Watchdogs.MinuteTicks >= kTicksPerMinute) {
    Watchdogs.MinuteTicks -= kTicksPerMinute;
    --info.TimeLeft;
    ++info.MinutesUsedToday;
    if (DoorState.MinuteHook) DoorState.MinuteHook(info.TimeLeft);
    RedrawStatusLine();
    // Above 60000 the minutes have gone below zero.
    if (info.TimeLeft == 0 || info.TimeLeft > 60000) platform::EndProgram(0);
  }
  if (DoorState.StatusLineClockHook) DoorState.StatusLineClockHook();
}

void CheckInactivity(bool keysQueued) {
  if (Ending()) return;
  if (keysQueued) {
    Watchdogs.IdleTicks = Watchdogs.IdleTicksChecked = 0;
    Watchdogs.InactivityWarned = false;
    return;
  }
  // The 16-bit difference stays right when IdleTicks wraps: 100 after 65000 gives 636.
  if (static_cast<uint16_t>(Watchdogs.IdleTicks - Watchdogs.IdleTicksChecked) <= kTicksPerMinute) {
    return;
  }
  // Set before the hook runs, so a hook that declines is asked again only after another minute of
  // silence.
  Watchdogs.IdleTicksChecked = Watchdogs.IdleTicks;
  if (DoorState.InactivityHook && DoorState.InactivityHook(Watchdogs.IdleTicks / kTicksPerMinute)) {
    WriteLog("Keyboard inactivity timeout. User disconnected.");
    SetDtr(false);
    platform::EndProgram(0);
  }
}

void AdjustTime(int n) {
  ExitInfoRecord& info = DoorState.ExitInfo;
  // At most one of the two loops runs. Every step polls the time watchdog, so minutes that really
  // passed are charged as well and the program can end midway.
  for (; n > 0; --n) {
    ++info.TimeLeft;
    --info.MinutesUsedToday;
    RunTimeWatchdog();
  }
  for (; n < 0; ++n) {
    --info.TimeLeft;
    ++info.MinutesUsedToday;
    RunTimeWatchdog();
  }
}

void EndMinuteNow() {
  Watchdogs.MinuteTicks = kTicksPerMinute;
}

void RestartTickCount() {
  // MinuteTicks is kept: the part of a minute used before leaving still counts.
  Watchdogs.LastBiosTicks = platform::TickCount();
  Watchdogs.IdleTicks = Watchdogs.IdleTicksChecked = 0;
}

bool FirstInactivityWarning() {
  if (Watchdogs.InactivityWarned) return false;
  Watchdogs.InactivityWarned = true;
  return true;
}

void EndOnCallerHangUp(int sig) {
  if (sig == SIGHUP && DoorState.KitActive && !DoorState.LocalCall &&
      platform::CallerOnStandardIo()) {
    EndForCarrierLoss();
  }
}

int MsUntilNextWatchdog() {
  // One tick more than a minute, because CheckInactivity acts only above kTicksPerMinute, while
  // the time limit acts on reaching it.
  int ticks =
      kTicksPerMinute + 1 - static_cast<uint16_t>(Watchdogs.IdleTicks - Watchdogs.IdleTicksChecked);
  if (!DoorState.InShell) ticks = std::min(ticks, kTicksPerMinute - Watchdogs.MinuteTicks);
  if (Watchdogs.LastBiosTicks > 0) {
    uint32_t since = platform::TickCount() - Watchdogs.LastBiosTicks;
    // The cap also covers a tick count that went back, where the unsigned difference is huge.
    ticks -= static_cast<int>(std::min<uint32_t>(since, kTicksPerMinute));
  }
  if (ticks <= 0) return 1;
  // At 18.2 ticks a second, rounded up so that the wait does not end before the tick: 1092 ticks
  // give 60001 ms.
  return (ticks * 10000 + 181) / 182 + 1;
}

}  // namespace kit
