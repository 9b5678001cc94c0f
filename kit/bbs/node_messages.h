// Messages other nodes leave for this node's caller in NODE<node>.RA, shown
// whenever the caller's screen is cleared.
#pragma once

#include <string>

namespace kit {

// NodeFileDir() + "NODE" + node number + ".RA".
std::string NodeMessagesPath();

// On a multi-line system, shows the node file's lines (a byte 1 waits for
// Enter), erases the file and clears the caller's screen again. Nothing
// happens without the file.
void ShowNodeMessages();

}  // namespace kit
