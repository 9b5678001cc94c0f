// Placeholder keyboard: queued keys only, until the decoder lands.
#include "platform/keyboard.h"

#include <string>

#include "platform/dos_error.h"
#include "platform/program_exit.h"

namespace platform {

namespace {
std::string Queued;
}

bool OpenLocalKeyboard(int) { return false; }
void CloseLocalKeyboard() {}
int LocalKeyboardFd() { return -1; }
bool LocalKeyPressed() { return !Queued.empty(); }

uint8_t ReadLocalKey() {
  if (Queued.empty()) RunError(kDiskReadError);
  uint8_t key = static_cast<uint8_t>(Queued.front());
  Queued.erase(0, 1);
  return key;
}

void QueueLocalKeys(std::string_view keys) { Queued.append(keys); }
void ResetLocalKeyboard() { Queued.clear(); }

}  // namespace platform
