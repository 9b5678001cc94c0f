// Writing and erasing the node's activity file USERDOES.<node>.
#include "kit/bbs/user_does.h"

#include <string>

#include "kit/bbs/door_state.h"
#include "kit/bbs/system_config.h"
#include "kit/bbs/text_format.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace kit {

namespace {

inline constexpr size_t kUserDoesLength = 70;

std::string LastText;

std::string UserDoesPath() {
  return NodeFileDir() + "UserDoes." + std::to_string(DoorState.NodeNumber);
}

}  // namespace

void WriteUserDoes(std::string_view text) {
  LastText = text.substr(0, kUserDoesLength);
  if (!DoorState.ConfigRec.MultiLine) return;
  std::string line = LineText(text.substr(0, kUserDoesLength)) + "\r\n";
  // The other nodes' view of this caller: a failure changes nothing here.
  (void)platform::WriteWholeFile(UserDoesPath(), line, platform::Share::DenyAll);
}

const std::string& UserDoesText() {
  return LastText;
}

void EraseUserDoes() {
  LastText.clear();
  // Before the BBS's configuration is read there is no node directory to
  // speak of: "UserDoes.1" here may be another node's.
  if (!DoorState.ConfigLoaded) return;
  (void)platform::DeleteFile(UserDoesPath());  // there may be none
}

}  // namespace kit
