// The drop file EXITINFO.BBS: read at start-up and after every external
// program, written back before every external program and at the end.
#pragma once

#include <string>

#include "platform/file.h"

namespace kit {

// The drop file is another BBS package's: read alone, with the
// RemoteAccess files optional, and never written back.
bool ForeignDropFile();

// Loads DoorState.ExitInfo from ExitInfoPath; a file that cannot be opened
// ends the program with exit code 0. Nothing for a foreign drop file.
void ReadExitInfo();
// The same from file when it is open (ExitInfoPath's file, unlocked), not
// opened again.
void ReadExitInfoFrom(platform::File file);

// Writes DoorState.ExitInfo back with CreationTime stamped; a file that
// cannot be opened ends the program with exit code 0. A foreign drop file
// is never written.
void WriteExitInfo();

// The same write, reporting failure (the file cannot be opened or written)
// instead of ending the program.
bool StoreExitInfo();

// The message of a drop file that cannot be written back.
std::string ExitInfoWriteError();

}  // namespace kit
