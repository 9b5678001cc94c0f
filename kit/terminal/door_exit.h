// The kit's exit routine: runs once at every end of the program.
#pragma once

namespace kit {

// Silences the speaker and returns to the directory that was current at
// program start (a failure there is a run-time error).
void DoorExitRoutine();

}  // namespace kit
