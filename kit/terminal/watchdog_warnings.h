// The kit's own watchdog hooks, which tell the caller: the time limit
// coming near and reached, and the silence before a hang-up.
#pragma once

namespace kit {

// The default MinuteHook: warnings at 3, 2 and 1 minutes left, the
// daily-limit text at 0.
void WarnTimeLeft(int minutesLeft);
// The default InactivityHook: one warning once 3 minutes of silence are
// reached, the hang-up from 4 on.
bool WarnInactivity(int idleMinutes);

}  // namespace kit
