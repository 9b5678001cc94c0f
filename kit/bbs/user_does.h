// The node's activity file USERDOES.<node>, which tells other nodes what the
// caller is doing (one line of at most 70 characters).
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Only on a multi-line system; errors are ignored.
void WriteUserDoes(std::string_view text);
// The text last written, empty once erased (also on a single-line system,
// where no file is written).
const std::string& UserDoesText();
// Removes the activity file if there is one, whatever the multi-line
// switch, once CONFIG.RA has been read (before, nothing); errors are
// ignored.
void EraseUserDoes();

}  // namespace kit
