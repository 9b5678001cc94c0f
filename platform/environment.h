// The process environment, read in this one place for the platform and the
// kit: the door's settings (PLEBISCAN_*), the BBS's (RA, COMSPEC) and the
// system's (SHELL, TERM, XDG_RUNTIME_DIR).
#pragma once

#include <string>

namespace platform {

// The variable's value; empty when it is unset or set to nothing, which
// every setting treats alike.
std::string EnvironmentValue(const char* name);

}  // namespace platform
