// DOOR.SYS, the 52-line drop file (31 lines in its first form) that many
// BBS packages write: port, speed, node, the caller's names, security,
// minutes left, graphics and screen length, and the sysop's name.
#pragma once

#include <string>

#include "kit/bbs/text_drop_file.h"

namespace kit {

// Reads the call; false with text.Problem set for a file that cannot be
// read, is short or holds a bad number.
[[nodiscard]] bool ReadDoorSys(const std::string& path, DropFileCall& call, DropFileText& text);

}  // namespace kit
