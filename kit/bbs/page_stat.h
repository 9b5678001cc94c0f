// PAGESTAT.RA, the BBS's paging switch: 1 = the paging hours decide,
// 2 = paging off, 3 = paging on.
#pragma once

#include <cstdint>

namespace kit {

inline constexpr uint8_t kPageByHours = 1;
inline constexpr uint8_t kPageOff = 2;
inline constexpr uint8_t kPageOn = 3;

// The status in SystemDir + "PageStat.RA"; 1 when the file is missing or
// its first line is not a number.
uint8_t ReadPageStatus();

// Writes the status (1 to 3); an I/O error ends the program with a
// run-time error.
void SetPageStatus(uint8_t status);

}  // namespace kit
