// Configuration mode: empties the poll, asks the sysop six questions on the
// local screen and writes fresh data files. Always ends the program.
#pragma once

namespace door {

[[noreturn]] void RunConfigMode();

}  // namespace door
