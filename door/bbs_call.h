// A start under the BBS: the drop-file check, the kit's start-up for the
// caller, and what the door does before its own log opens.
#pragma once

namespace door {

// Returns with the kit started for the caller, or ends the program.
void RunBbsCallStart();

// Parts of the call start, on their own for their tests.
// Ends the program with exit code 1.
[[noreturn]] void RefuseCallerWithoutAnsi();
// Sets the three greeting flags from today's date and, when one is set,
// shows the greeting screen; the flags are cleared again.
void ShowSeasonalGreetings();

}  // namespace door
