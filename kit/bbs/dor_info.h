// DORINFO1.DEF, the BBS's text drop file. Beside EXITINFO.BBS only the COM
// port is taken from it, then the caller's node is found in USERON.BBS;
// alone it describes the whole call.
#pragma once

#include <string>

#include "kit/bbs/text_drop_file.h"

namespace kit {

// StartDir + "DORINFO1.DEF" on a multi-line system, else SystemDir's.
std::string DorInfoPath();

void ReadDorInfo();

// DORINFO1.DEF as the only drop file: false with text.Problem set for a
// file that cannot be read, is short or holds a bad number.
[[nodiscard]] bool ReadDorInfoCall(const std::string& path, DropFileCall& call, DropFileText& text);

}  // namespace kit
