// USERON.BBS, the BBS's file of callers on line (214-byte records, one per
// node): the caller's node comes from it, and the caller's record is
// rewritten around external programs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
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

// SystemDir + "UserOn.BBS".
std::string UserOnPath();

// Finds the last record carrying the caller's name exactly and takes the
// node number, record number and record from it. Nothing changes when the
// file is missing or has no such record.
void FindUserOnRecord();

// Name, handle and city of the caller's record from the drop file, written
// back at the record found; skipped silently when the file cannot be opened
// or no record was found.
void WriteUserOnRecord();

}  // namespace kit
