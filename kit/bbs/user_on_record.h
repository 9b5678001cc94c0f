// The record of USERON.BBS, the BBS's file of callers on line (214-byte
// records, one per node).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/bbs/record_fields.h"

namespace kit {

inline constexpr size_t kUserOnSize = 214;
using UserOnBytes = std::array<uint8_t, kUserOnSize>;

struct UserOnRecord {
  UserOnBytes Raw{};
  std::string Name;               // String[35], the caller on that node
  std::string Handle;             // String[35]
  uint8_t Line = 0;               // node number
  std::string City;               // String[25]
  uint8_t Status = 0;             // activity code; 255 = StatusDescription applies
  std::string StatusDescription;  // String[10]
};

void Fields(FieldIo& io, UserOnRecord& r);

}  // namespace kit
