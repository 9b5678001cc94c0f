// The main menu, the door's hub, and leaving the door with a message for
// the next caller.
#pragma once

namespace door {

// One pass: shows the menu and runs the chosen operation, or ends the
// program (Escape, leaving).
void RunMainMenuPass();
// Asks whether to leave; returns only when the answer is NEIN.
void LeaveDoor();

}  // namespace door
