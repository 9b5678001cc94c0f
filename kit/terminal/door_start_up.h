// The kit's start: what runs once at program start, before the door's own
// code, and the start of a BBS call that turns the program into a door.
#pragma once

namespace kit {

// Notes the program's and the start directories, fills the sysop key table
// and the status line, display file and command hooks with the kit's own,
// arms the exit routine and takes over the sysop's terminal.
void InitDoorKit();

// Finds RemoteAccess, reads its files and the drop files, chooses the
// caller's language, opens the line for a remote caller, puts the text
// device in place, starts the watchdogs and clears the caller's screen.
// Returns with the call set up, or ends the program with a message.
void StartDoor();

}  // namespace kit
