// A start under the BBS: the drop-file check, the kit's start-up for the
// caller, and what the door does before its own log opens.
#pragma once

namespace door {

// Returns with the kit started for the caller, or ends the program.
void RunBbsCallStart();

}  // namespace door
