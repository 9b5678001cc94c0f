// termios and modem-control ioctls for serial and pty lines.
#include "platform/line_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

struct SavedModes {
  int Fd = -1;
  termios Modes{};
};

SavedModes Saved;

}  // namespace

int OpenLineDevice(const std::string& path) {
  // Non-blocking: the open does not wait for DCD, and a write that cannot
  // go on waits in the event loop, where it can give up.
  return open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool SetRawLineModes(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return false;
  Saved = SavedModes{fd, modes};
  cfmakeraw(&modes);
  modes.c_cflag |= CLOCAL | CREAD;
  modes.c_cflag &= ~HUPCL;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &modes) == 0;
}

void RestoreTerminalModes(int fd) {
  if (Saved.Fd != fd || fd < 0) return;
  tcsetattr(fd, TCSADRAIN, &Saved.Modes);
  Saved.Fd = -1;
}

bool DeviceHasModemLines(int fd) {
  int lines = 0;
  return ioctl(fd, TIOCMGET, &lines) == 0;
}

bool DeviceCarrier(int fd) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return true;
  return (lines & TIOCM_CD) != 0;
}

void DeviceSetDtr(int fd, bool on) {
  int dtr = TIOCM_DTR;
  ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &dtr);
}

void DeviceSetBreak(int fd, bool on) {
  ioctl(fd, on ? TIOCSBRK : TIOCCBRK);
}

void DeviceFlushOutput(int fd) {
  tcflush(fd, TCOFLUSH);
}

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsPipe(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace platform
