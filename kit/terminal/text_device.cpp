// Placeholder until the line and the terminal pipeline land: the local
// screen and keyboard only.
#include "kit/terminal/text_device.h"

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"

namespace kit {

void DeviceWrite(std::string_view text) { platform::ConsoleWrite(text); }

bool PollInput() { return platform::LocalKeyPressed(); }

uint8_t DeviceGetKey() { return platform::ReadLocalKey(); }

void WaitForKitInput(int ms) {
  int fd = platform::LocalKeyboardFd();
  if (fd >= 0) {
    platform::WaitForInput({&fd, 1}, ms);
  } else {
    platform::WaitForInput({}, ms);
  }
}

}  // namespace kit
