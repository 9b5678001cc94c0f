// The languages the door speaks.
#pragma once

#include <cstdint>

namespace door {

enum class Language : uint8_t { German, English };

}  // namespace door
