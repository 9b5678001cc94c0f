// Texts of the BBS's files (CP437 bytes) as UTF-8 for the sysop's terminal
// and back, every byte with a character of its own so nothing is lost.
#pragma once

#include <string>
#include <string_view>

namespace tools {

std::string Cp437ToUtf8(std::string_view bytes);

// False when the text is not UTF-8 or has a character CP437 lacks; error
// then says which.
[[nodiscard]] bool Utf8ToCp437(std::string_view text, std::string& bytes, std::string& error);

}  // namespace tools
