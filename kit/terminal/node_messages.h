// Messages other nodes leave for this node's caller in NODE<node>.RA, shown
// whenever the caller's screen is cleared.
#pragma once

#include <string>

namespace kit {

// NodeFileDir() + "NODE" + node number + ".RA".
std::string NodeMessagesPath();

// On a multi-line system, shows the node file's lines (a byte 1 waits for
// Enter) and erases the file. True when it did: the caller's screen is then
// cleared again (which looks for messages once more). Nothing happens
// without the file.
bool ShowNodeMessages();

}  // namespace kit
