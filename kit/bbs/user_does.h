// The node's activity file USERDOES.<node>, which tells other nodes what the
// caller is doing.
#pragma once

#include <string_view>

namespace kit {

void WriteUserDoes(std::string_view text);
// Removes the activity file if there is one; errors are ignored.
void EraseUserDoes();

}  // namespace kit
