// The local screen's ANSI interpreter: the last stage of the output
// pipeline, writing each byte the caller received onto the local screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/terminal/ansi_parser.h"
#include "platform/console_writer.h"
#include "platform/local_screen.h"

namespace kit {

// The parser's sequence under way and the cursor position ESC [ s saved;
// written only here.
struct LocalAnsiState {
  AnsiState Parser;
  uint8_t SavedColumn = 1;
  uint8_t SavedRow = 1;
};
extern LocalAnsiState LocalAnsi;

// One byte to the local screen; ANSI sequences in the text are carried out.
void LocalPutChar(uint8_t b);
// The same for a run of bytes: text between sequences goes onto the
// screen's cells as a run.
void LocalWrite(std::string_view bytes);
// The same up to and including the first character that wraps the cursor
// to the next row.
platform::ConsoleRun LocalWriteUntilWrap(std::string_view bytes);

}  // namespace kit
