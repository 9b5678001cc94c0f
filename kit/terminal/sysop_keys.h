// The sysop's keys at the node's keyboard: the default handlers of the
// sysop key table, dispatched from the input poll by the key's scan code.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

// Scan codes of the default table.
inline constexpr uint8_t kScanAltQ = 16, kScanAltO = 24, kScanAltS = 31, kScanAltG = 34;
inline constexpr uint8_t kScanAltH = 35, kScanAltJ = 36, kScanAltL = 38, kScanAltN = 49;
inline constexpr uint8_t kScanCursorUp = 72, kScanCursorDown = 80;
inline constexpr uint8_t kScanAltF1 = 104, kScanAltF10 = 113;

// Clears the table and fills it with the kit's handlers.
void InstallSysopKeys();

// The 51 bytes of ALT-G's line noise from a generator started at seed; no
// byte that a terminal or the text codes would act on beyond the noise.
std::string LineNoise(uint32_t seed);

}  // namespace kit
