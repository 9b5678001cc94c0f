// The BBS's system log: lines "> 05-Jan 13:07:42 RA03 text", or with short
// log lines "> 13:07:42  text", appended to CONFIG.RA's log file.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kit {

// The log file: CONFIG.RA's log file name with its file name upper-cased and
// "*N" (or "*n") replaced by the node number; empty before the kit has a
// configuration.
std::string LogFilePath();

// One line of the BBS log; every I/O error is ignored.
void WriteLog(std::string_view text);
// Lines of the BBS log, appended together.
void WriteLog(std::span<const std::string_view> texts);

}  // namespace kit
