// The door text device: standard output of the door once the kit is
// started. Each write statement is cut into chunks of at most 128 bytes
// that pass the avatar stage, the text codes, the line and the local
// screen; what the codes ask for (a colour, a cursor move, a wait, a
// display file) is done where they stand. The cursor moves and clears
// that write text go through it too. Its input: kit/terminal/key_input.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

inline constexpr size_t kChunkSize = 128;
inline constexpr size_t kInputLineLimit = 126;

// One write statement to standard output.
void Write(std::string_view text);
// The text and a line end (CR LF).
void WriteLine(std::string_view text = {});
// Text a caller typed, printed exactly as typed (see CallerText).
void WriteCallerText(std::string_view text);
void WriteCallerLine(std::string_view text);

// The door's cursor and clearing (services), on both screens.
void MoveCursor(int column, int row);
// Clears both screens; then shows the node's messages for the caller, and
// clears again after them.
void ClearScreen();
void ClearToEndOfLine();
void RepeatChar(uint8_t ch, int count);

// On a multi-line system, shows the node file's lines (a byte 1 waits for
// Enter) and erases the file. True when it did: the caller's screen is then
// cleared again (which looks for messages once more). Nothing happens
// without the file.
bool ShowNodeMessages();

// One line from the merged keys, echoed; without the CR LF.
std::string ReadInputLine();

// One write statement of the door.
void DeviceWrite(std::string_view text);
// One chunk through the pipeline, written to the line in one piece.
void ProcessOutputChunk(std::string_view chunk);
// No stage of the output pipeline holds part of a sequence.
bool OutputStagesIdle();

// Forgets a text code under way (tests).
void ResetTextDevice();

}  // namespace kit
