// Texts as JSON string literals for the --json output of the door and its
// tools.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-8 text in double quotes, with quotes, backslashes and control
// characters escaped.
std::string JsonString(std::string_view text);

}  // namespace platform
