// DORINFO1.DEF, the BBS's text drop file: only the COM port is taken from
// it; then the caller's node is found in USERON.BBS.
#pragma once

#include <string>

namespace kit {

// StartDir + "DorInfo1.Def" on a multi-line system, else SystemDir's.
std::string DorInfoPath();

void ReadDorInfo();

}  // namespace kit
