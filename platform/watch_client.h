// The sysop's side of the watch socket: the listing of the doors running
// and a terminal attached to one of them as its sysop terminal.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The key that leaves a watched call running and ends the watch: Ctrl-],
// as telnet's escape; no sysop key and no door key uses it.
inline constexpr uint8_t kDetachKey = 0x1D;

// The nodes with a door running: node, process, minutes in the door,
// caller and activity, a line each (or a JSON array). The exit code.
int ListWatchedNodes(bool json);

// Shows node's local screen on this terminal and sends its keys as the
// sysop's, until the detach key or the end of the call. The exit code.
int AttachWatch(const std::string& node);

}  // namespace platform
