// The messages between a running door and the sysop's watch client on the
// node's watch socket: a type byte, the payload's length (32 bits,
// little-endian) and the payload. The door sends whole screens (the client
// draws only what changed), so a watcher that missed frames is redrawn by
// the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/local_screen.h"

namespace platform {

enum class WatchMessage : uint8_t {
  // Watcher to door.
  List = 'L',         // the node's description, then the door hangs up
  Attach = 'A',       // frames from now on (payload: the watcher's window size)
  Keys = 'K',         // PC key codes, whole keys only
  ProgramKeys = 'k',  // bytes for the program running on the watcher's pty
  WindowSize = 'W',   // the watcher's terminal was resized
  // Door to watcher.
  Info = 'I',           // the node's description
  Frame = 'F',          // the whole local screen
  Bell = 'B',           // the speaker sounded
  ProgramStart = 'S',   // a program runs on the watcher's pty from now on
  ProgramOutput = 'P',  // what it wrote there
  ProgramEnd = 'Q',     // it has ended; frames follow again
  End = 'E',            // the door has ended (payload: its exit code)
  Refused = 'R',        // this peer may not watch (payload: why)
};

inline constexpr size_t kWatchHeaderSize = 5;
// Longer payloads are no message of ours: the connection is dropped.
inline constexpr size_t kWatchPayloadLimit = 65536;
inline constexpr size_t kFrameSize = 3 + kScreenColumns * kScreenRows * 2;

std::string WatchMessageBytes(WatchMessage type, std::string_view payload = {});

enum class TakeResult { Incomplete, Taken, Bad };
// Takes the first whole message off the front of buffer.
TakeResult TakeWatchMessage(std::string& buffer, WatchMessage& type, std::string& payload);

// A frame: cursor column, row and visibility, then each cell's character
// and attribute, row by row.
std::string EncodeFrame(const LocalScreen& screen);
// Into screen's cells and cursor (its Generation moves on); false for a
// payload of the wrong size.
bool DecodeFrame(std::string_view payload, LocalScreen& screen);

// What the listing of running nodes shows of one node. Texts are CP437,
// as the door keeps them.
struct WatchInfo {
  std::string Node;      // "1", or "local" for a run without a BBS
  std::string Caller;    // the caller's name
  std::string Activity;  // what the node's activity file says
  uint32_t Minutes = 0;  // in the door so far
  uint32_t Pid = 0;
};
std::string EncodeInfo(const WatchInfo& info);
WatchInfo DecodeInfo(std::string_view payload);

// A 32-bit number (an exit code).
std::string EncodeNumber(uint32_t number);
uint32_t DecodeNumber(std::string_view payload);

// Two 16-bit numbers: columns and rows.
std::string EncodeWindowSize(int columns, int rows);
void DecodeWindowSize(std::string_view payload, int& columns, int& rows);

}  // namespace platform
