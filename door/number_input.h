// Numbers typed at the door's prompts: leading blanks, an optional sign and
// decimal digits; anything else makes the whole entry count as 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace door {

// The entry's value; empty, malformed or out of the 32-bit range gives 0.
int32_t NumberFromEntry(std::string_view entry);

}  // namespace door
