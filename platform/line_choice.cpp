// Choosing the caller's line from the setting words and the door's
// standard input.
#include "platform/line_choice.h"

#include <unistd.h>

#include "platform/environment.h"
#include "platform/line_device.h"

namespace platform {

namespace {

// Six digits at most keep n at or below 999999, so the multiplication cannot overflow an int. On
// failure fd is left untouched.
bool ParseFd(std::string_view text, int& fd) {
  if (text.empty() || text.size() > 6) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  fd = n;
  return true;
}

// Kind stays None, which OpenLinePort refuses.
LineSetting Unusable(std::string problem) {
  LineSetting s;
  s.Problem = std::move(problem);
  return s;
}

}  // namespace

LineSetting ChooseLine(std::string_view setting, int port) {
  LineSetting s;
  if (setting.empty() || setting == "auto") {
    if (IsSocket(0)) {
      s.Kind = LineKind::TelnetSocket;
      s.InFd = s.OutFd = 0;
    } else if (IsPipe(0)) {
      // InFd and OutFd keep their defaults, 0 and 1.
      s.Kind = LineKind::StandardIo;
    } else if (isatty(0)) {
      return Unusable("standard input is the sysop's terminal; set PLEBISCAN_LINE");
    } else {
      return Unusable("standard input is neither a socket, a pipe nor a terminal");
    }
  } else if (setting == "stdio") {
    s.Kind = LineKind::StandardIo;
  } else if (setting == "socket" || setting.starts_with("socket:")) {
    int fd = 0;
    // A bare "socket" is six characters long and keeps descriptor 0; "socket:" passes an empty
    // number to ParseFd and is refused; "socket:5" gives 5.
    if (setting.size() > 6 && !ParseFd(setting.substr(7), fd)) {
      return Unusable("bad descriptor in the line setting");
    }
    s.Kind = LineKind::TelnetSocket;
    s.InFd = s.OutFd = fd;
  } else if (setting == "serial") {
    if (port < 0 || port > 255) return Unusable("no COM port (DORINFO1.DEF names none)");
    s.Kind = LineKind::Device;
    s.DevicePath = "/dev/ttyS" + std::to_string(port);
  } else if (setting.starts_with("/")) {
    s.Kind = LineKind::Device;
    s.DevicePath = std::string(setting);
  } else {
    return Unusable("unknown line setting");
  }
  return s;
}

LineSetting ChooseLineFromEnvironment(int port, std::string_view dropFileSetting) {
  std::string value = EnvironmentValue("PLEBISCAN_LINE");
  std::string_view setting = value;
  // The view points into value, which must live until ChooseLine returns. An empty drop file
  // setting leads to the automatic choice.
  if (setting.empty() || setting == "auto") setting = dropFileSetting;
  return ChooseLine(setting, port);
}

// The path starts with "/", so ChooseLine makes it a Device; fd must still be open when that path
// is opened.
std::string InheritedDeviceSetting(int fd) {
  if (fd < 0 || !isatty(fd)) return {};
  return "/proc/self/fd/" + std::to_string(fd);
}

bool CallerOnStandardIo() {
  // Port 0 serves here because the port matters only to "serial", whose Device kind gives false
  // below anyway.
  LineSetting s = ChooseLineFromEnvironment(0);
  return (s.Kind == LineKind::StandardIo || s.Kind == LineKind::TelnetSocket) && s.InFd <= 2;
}

}  // namespace platform
