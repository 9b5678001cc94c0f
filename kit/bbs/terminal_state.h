// The local screen's ANSI interpreter's state, kept in DoorState so that a
// sequence split across writes is completed by the next.
#pragma once

#include <array>
#include <cstdint>

namespace kit {

inline constexpr int kAnsiMaxParams = 100;

struct AnsiState {
  bool AnsiInEscape = false;
  uint8_t AnsiParamCount = 0;
  std::array<uint8_t, kAnsiMaxParams + 1> AnsiParams{};  // 1-based
  uint8_t AnsiSavedColumn = 1;
  uint8_t AnsiSavedRow = 1;
};

}  // namespace kit
