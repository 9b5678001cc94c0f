// The kit's exit routine: runs once at every end of the program and hands
// a started call back to the BBS.
#pragma once

namespace kit {

// Once the kit is started: the status line blanked, a run-time error
// logged, the caller's output drained (bounded by the line's stall time),
// the line and the language file closed, the drop file written back with
// the status line page the BBS or the sysop chose, the activity file
// erased. Always: the speaker off and the start directory back (a failure
// there is a run-time error). Watchdogs, hooks and sysop keys are off from
// its first step, so nothing ends the program a second time inside it.
void DoorExitRoutine();

}  // namespace kit
