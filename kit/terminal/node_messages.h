// Messages other nodes leave for this node's caller in NODE<node>.RA, shown
// whenever the caller's screen is cleared (ShowNodeMessages, text_device.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit {

// NodeFileDir() + "NODE" + node number + ".RA".
std::string NodeMessagesPath();

// The node file's lines, on a multi-line system; nothing without the file.
std::optional<std::vector<std::string>> ReadNodeMessages();
// True when the file is gone.
bool EraseNodeMessages();

}  // namespace kit
