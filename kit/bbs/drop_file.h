// The drop file EXITINFO.BBS: read at start-up and after every external
// program, written back before every external program and at the end.
#pragma once

namespace kit {

// Loads DoorState.ExitInfo from ExitInfoPath; a file that cannot be opened
// ends the program with exit code 0. Nothing for a foreign drop file.
void ReadExitInfo();

// Writes DoorState.ExitInfo back with CreationTime stamped; a file that
// cannot be opened ends the program with exit code 0. A foreign drop file
// is never written.
void WriteExitInfo();

}  // namespace kit
