// The door's entry: environment, command line, mode, and the main loop.
#pragma once

namespace door {

// Runs the door; every way out ends the program.
[[noreturn]] void RunDoor(int argc, char** argv);

}  // namespace door
