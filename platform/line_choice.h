// Where the caller's line is: the PLEBISCAN_LINE setting, or the drop
// file's, or what the door's standard input is, made into one line setting
// for the line port to open.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class LineKind { None, StandardIo, TelnetSocket, Device };

// Where the caller is. InFd/OutFd are used by StandardIo (both) and
// TelnetSocket (InFd); DevicePath by Device.
struct LineSetting {
  LineKind Kind = LineKind::None;
  int InFd = 0;
  int OutFd = 1;
  std::string DevicePath;
  std::string Problem;  // why no line could be chosen
};

// The setting text (the PLEBISCAN_LINE variable; empty or "auto" chooses):
// "stdio", "socket" or "socket:N" (descriptor N, default 0), "serial"
// (/dev/ttyS<port>; no line for a port outside 0 to 255, such as the -1 of
// a remote call without DORINFO1.DEF), or a device path starting with "/". Automatic: a
// socket on standard input is a telnet session, a pipe there is
// the caller's standard input and output; a terminal there is the sysop's,
// and anything else is no line.
LineSetting ChooseLine(std::string_view setting, int port);
// The PLEBISCAN_LINE setting; unset or "auto", the drop file's setting when
// it names one, else the automatic choice.
LineSetting ChooseLineFromEnvironment(int port, std::string_view dropFileSetting = {});
// The setting for a terminal device the BBS left open on descriptor fd
// (the line by its /proc path), empty when fd is no open terminal.
std::string InheritedDeviceSetting(int fd);
// The setting puts a remote caller on the door's standard input/output, so
// that terminal is no sysop's screen and keyboard.
bool CallerOnStandardIo();

}  // namespace platform
