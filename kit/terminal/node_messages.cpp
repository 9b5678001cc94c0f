// Reading and erasing the node's message file.
#include "kit/terminal/node_messages.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/system_config.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace kit {

// One path serves both reading and erasing, so the two act on the same file; reading leaves it in
// place until the separate erase.
std::string NodeMessagesPath() {
  return NodeFileDir() + "NODE" + std::to_string(DoorState.NodeNumber) + ".RA";
}

std::optional<std::vector<std::string>> ReadNodeMessages() {
  if (!DoorState.ConfigRec.MultiLine) return std::nullopt;
  platform::File file;
  // A failure to open, whatever its cause, gives nullopt; once opened, the file gives a list.
  if (file.Open(NodeMessagesPath(), platform::Access::Read, platform::Share::DenyNone) !=
      platform::kNoError) {
    return std::nullopt;
  }
  std::vector<std::string> lines;
  platform::LineReader reader(file);
  for (std::string line; reader.Next(line);) lines.push_back(line);
  return lines;
}

bool EraseNodeMessages() {
  return platform::DeleteFile(NodeMessagesPath()) == platform::kNoError;
}

}  // namespace kit
