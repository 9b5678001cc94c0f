// The kit's start: what runs once at program start, before the door's own
// code, so that every end of the program finds the kit ready.
#pragma once

namespace kit {

// Notes the program's and the start directories, clears the sysop key
// table, arms the exit routine and takes over the sysop's terminal.
void InitDoorKit();

}  // namespace kit
