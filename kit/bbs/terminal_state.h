// The state records of the terminal pipeline's interpreters, kept in
// DoorState so that a sequence split across writes is completed by the next.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/utf8.h"

namespace kit {

inline constexpr int kAnsiMaxParams = 100;

// The local screen's ANSI interpreter.
struct AnsiState {
  bool AnsiInEscape = false;
  uint8_t AnsiParamCount = 0;
  std::array<uint8_t, kAnsiMaxParams + 1> AnsiParams{};  // 1-based
  uint8_t AnsiSavedColumn = 1;
  uint8_t AnsiSavedRow = 1;
};

// The caller's character set: CP437 as BBS terminals have it, or UTF-8
// (kit/terminal/caller_charset.h), and a character the caller is typing in
// UTF-8.
enum class CallerCharset : uint8_t { Cp437, Utf8 };

struct CallerCharsetState {
  CallerCharset Charset = CallerCharset::Cp437;
  platform::Utf8Decoder Typed;
  int TypedReady = -1;  // the CP437 byte of a whole typed character not taken yet
};

// The status line's clock refresh: the values it last drew.
struct StatusLineState {
  uint16_t ShownTimeLeft = 0;
  bool ShownWantsChat = false;
  uint32_t LastClockRefresh = 0;  // tick count of the last clock drawn
};

}  // namespace kit
