// The door text device: standard input and output of the door once the kit
// is started. Each write statement is cut into chunks of at most 128 bytes
// that pass the avatar stage, the text codes, the line and the local screen;
// the two key queues are filled by the input poll from the sysop's keyboard
// and the caller's line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

inline constexpr size_t kChunkSize = 128;
// A queue this full takes no more keys from its source.
inline constexpr size_t kKeyQueueLimit = 250;
inline constexpr size_t kInputLineLimit = 126;

// One write statement to standard output.
void Write(std::string_view text);
// The text and a line end (CR LF).
void WriteLine(std::string_view text = {});
// Text a caller typed, printed exactly as typed (see CallerText).
void WriteCallerText(std::string_view text);
void WriteCallerLine(std::string_view text);

// Waits for a key; an extended key is 0, then its scan code on the next call.
uint8_t GetKey();
// A key has been typed ahead (of the caller or the sysop); polls once.
bool KeyWaiting();
// GetKey until the key is one of accepted; an extended key counts as 0.
uint8_t WaitForKeyFrom(std::string_view accepted);

// Forgets a caller's key sequence and a text code under way and the
// output chunks counted towards the next poll (tests).
void ResetTextDevice();
// No stage of the output pipeline holds part of a sequence.
bool OutputStagesIdle();

// One write statement of the door.
void DeviceWrite(std::string_view text);
// One chunk through the pipeline, written to the line in one piece.
void ProcessOutputChunk(std::string_view chunk);
// Runs the watchdogs and the input sources once; true when a key is queued.
bool PollInput();
uint8_t DeviceGetKey();
// One line from the merged keys, echoed; without the CR LF.
std::string ReadInputLine();
// Blocks until input may have arrived on the keyboard or the line, or ms
// passes; writes pending output and draws the local screen first.
void WaitForKitInput(int ms);

void DiscardPendingKeys();
void SetAbortKeys(std::string_view keys);
bool AbortRequested();
uint8_t WaitForAbortKey();

}  // namespace kit
