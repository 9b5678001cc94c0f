// Why a door did not start, for a sysop who may have no screen: a line on
// the local screen, and on standard error when the door runs headless.
#pragma once

#include <string_view>

namespace platform {

// Writes the CP437 line and a line end to the local screen; when no sysop
// terminal shows that screen, also as UTF-8 to standard error, unless
// standard error is the caller's line.
void SysopNotice(std::string_view line);

}  // namespace platform
