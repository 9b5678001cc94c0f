// Tests start from here: every process-wide record of the door, the kit and
// the platform back to its start values.
#pragma once

namespace door {

// Session, Settings, Question, the poll files (closed) and their directory, the poll's steps,
// and everything kit::ResetKitState resets.
void ResetProcessState();

}  // namespace door
