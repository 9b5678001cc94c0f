// Texts as JSON string literals for the sysop tools' --json output.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// The UTF-8 text in double quotes, with quotes, backslashes and control
// characters escaped.
std::string JsonString(std::string_view text);

}  // namespace tools
