// The caller's drop-file record EXITINFO.BBS as the kit holds it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kit {

inline constexpr size_t kExitInfoSize = 2363;

struct ExitInfoRecord {
  // The record as read; bytes no field names are written back from here.
  std::array<uint8_t, kExitInfoSize> Raw{};
  uint16_t ConnectSpeed = 0;
  std::string UserName;  // String[35]
  uint16_t SecurityLevel = 0;
  uint8_t UserAttr1 = 0;
  uint8_t UserAttr2 = 0;
  uint8_t DateFormat = 0;
};

}  // namespace kit
