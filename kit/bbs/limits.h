// LIMITS.RA, the BBS's limits per security level (80-byte records), and the
// change of a caller's security level that takes its time and download
// limit from there.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "kit/bbs/record_fields.h"

namespace kit {

inline constexpr size_t kLimitsSize = 80;
using LimitsBytes = std::array<uint8_t, kLimitsSize>;

struct LimitsRecord {
  LimitsBytes Raw{};
  uint16_t Security = 0;
  uint16_t MinutesPerDay = 0;
  // Download limits in KB by connect speed.
  uint16_t Limit300 = 0, Limit1200 = 0, Limit2400 = 0, Limit4800 = 0, Limit7200 = 0;
  uint16_t Limit9600 = 0, Limit12000 = 0, Limit14400 = 0, Limit16800 = 0, Limit19200 = 0;
  uint16_t LimitOther = 0;  // every speed without a field of its own
  uint16_t LimitLocal = 0;
  uint16_t Limit21600 = 0, Limit24000 = 0, Limit26400 = 0, Limit28800 = 0;
  uint16_t Limit31200 = 0, Limit33600 = 0, Limit57600 = 0, Limit64000 = 0;
};

void Fields(FieldIo& io, LimitsRecord& r);

// The record's download limit for a connect speed (0 = local call).
uint16_t DownloadLimitFor(const LimitsRecord& r, uint16_t connectSpeed);

// Gives the caller a new security level with the minutes and download limit
// of the highest LIMITS.RA record not above it.
void ApplySecurityLevel(uint16_t level);

}  // namespace kit
