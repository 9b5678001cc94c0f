// The kit's copies of the RemoteAccess configuration records.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kit {

inline constexpr size_t kConfigRaSize = 6331;
inline constexpr size_t kModemRaSize = 1159;

struct ConfigRecord {
  std::array<uint8_t, kConfigRaSize> Raw{};
  std::string SystemName;  // String[30], the name of the BBS
  std::string SysopName;   // String[35]
  std::string LogFileName;
};

struct ModemRecord {
  std::array<uint8_t, kModemRaSize> Raw{};
};

}  // namespace kit
