// The PC console writer: text onto the local screen at its cursor in its
// text attribute, with BEL (the speaker), BS, CR and LF, wrapping and
// scrolling within the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

void ConsoleWrite(uint8_t byte);
void ConsoleWrite(std::string_view text);
// How far a console write went.
struct ConsoleRun {
  size_t Written = 0;
  // It ended with the character that wrapped the cursor to the next row.
  bool Wrapped = false;
};
// The console writer; with untilWrap up to and including the first
// character that wraps the cursor to the next row.
ConsoleRun ConsoleWriteRun(std::string_view text, bool untilWrap);

}  // namespace platform
