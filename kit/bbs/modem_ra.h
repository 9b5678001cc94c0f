// MODEM.RA, the RemoteAccess modem configuration: the kit reads its first
// 1159 bytes and uses two fields.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "kit/bbs/record_fields.h"

namespace kit {

inline constexpr size_t kModemRaSize = 1159;
using ModemBytes = std::array<uint8_t, kModemRaSize>;

struct ModemRecord {
  ModemBytes Raw{};
  bool BreakOnPurge = false;    // send a break when output is purged
  std::string ErrorFreeSuffix;  // String[15], shown after the speed of error-free calls
};

void Fields(FieldIo& io, ModemRecord& r);

}  // namespace kit
