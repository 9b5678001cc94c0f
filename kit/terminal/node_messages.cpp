// Showing and erasing the node's message file.
#include "kit/terminal/node_messages.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/system_config.h"
#include "kit/terminal/text_device.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace kit {

std::string NodeMessagesPath() {
  return NodeFileDir() + "NODE" + std::to_string(DoorState.NodeNumber) + ".RA";
}

bool ShowNodeMessages() {
  if (!DoorState.ConfigRec.MultiLine) return false;
  std::string path = NodeMessagesPath();
  platform::File file;
  if (file.Open(path, platform::Access::Read, platform::Share::DenyNone) != platform::kNoError) {
    return false;
  }
  platform::LineReader lines(file);
  std::string line;
  while (lines.Next(line)) {
    size_t start = 0;
    for (size_t wait; (wait = line.find('\x01', start)) != std::string::npos; start = wait + 1) {
      Write(std::string_view(line).substr(start, wait - start));
      WaitForKeyFrom("\r");
    }
    WriteLine(std::string_view(line).substr(start));
  }
  // The clear that follows looks for this file again; only a file that is
  // gone ends that.
  return platform::DeleteFile(path) == platform::kNoError;
}

}  // namespace kit
