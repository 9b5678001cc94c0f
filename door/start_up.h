// The door's entry: environment, command line, mode, and the main loop.
#pragma once

namespace door {

// Runs the door; every way out ends the program.
[[noreturn]] void RunDoor(int argc, char** argv);

// The message the last caller left, shown before the main menu; nothing
// when there is none.
void ShowLastMessage();

}  // namespace door
