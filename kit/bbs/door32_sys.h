// DOOR32.SYS, the drop file of BBS packages that hand a door the caller's
// connection itself: eleven lines of comm type, descriptor, speed, names,
// security, minutes left, emulation and node.
#pragma once

#include <string>

#include "kit/bbs/text_drop_file.h"

namespace kit {

// Reads the call; false with text.Problem set for a file that cannot be
// read, is short or holds a bad number.
bool ReadDoor32Sys(const std::string& path, DropFileCall& call, DropFileText& text);

}  // namespace kit
