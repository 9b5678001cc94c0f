// The BBS's system log.
#pragma once

#include <string_view>

namespace kit {

// One line of the BBS log; nothing before the kit is started.
void WriteLog(std::string_view text);

}  // namespace kit
