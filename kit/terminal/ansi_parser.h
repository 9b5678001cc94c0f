// The parser of the ANSI the door writes: it splits bytes into text and
// whole "ESC [ parameters command" sequences and hands each to an executor,
// which carries them out (on the local screen, or in a test's record).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/console_writer.h"

namespace kit {

inline constexpr int kAnsiMaxParams = 100;

// A sequence under way, so that a sequence may span writes.
struct AnsiState {
  bool AnsiInEscape = false;
  uint8_t AnsiParamCount = 0;
  std::array<uint8_t, kAnsiMaxParams + 1> AnsiParams{};  // 1-based
};

// A whole control sequence as the parser found it.
struct AnsiSequence {
  uint8_t Command = 0;              // the final byte
  int Count = 0;                    // parameters given
  const uint8_t* Values = nullptr;  // 1-based, Count of them

  // Parameter n (1-based), 0 when the sequence did not give it.
  int Param(int n) const { return n <= Count ? Values[n] : 0; }
  // The first parameter, 1 when the sequence has none.
  int CountOrOne() const { return Count == 0 ? 1 : Param(1); }
};

class AnsiExecutor {
 public:
  virtual ~AnsiExecutor() = default;
  // Text between sequences, control bytes (BEL, BS, LF, CR) included; with
  // untilWrap up to and including the first character that wraps the
  // cursor to the next row. How far it went.
  virtual platform::ConsoleRun Print(std::string_view text, bool untilWrap) = 0;
  virtual void Execute(const AnsiSequence& sequence) = 0;
};

// The bytes through the parser into the executor; the state carries a
// sequence from one call to the next. With untilWrap only up to a
// character the executor says wrapped.
platform::ConsoleRun FeedAnsi(AnsiState& state, std::string_view bytes, AnsiExecutor& executor,
                              bool untilWrap = false);

}  // namespace kit
