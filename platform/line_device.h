// Descriptors under a line: their kind, terminal devices in raw mode with
// the modes put back later, and the modem lines (DCD, DTR, break) of a
// serial port.
#pragma once

#include <string>

namespace platform {

// What kind of descriptor fd is.
bool IsSocket(int fd);
bool IsPipe(int fd);

// Opens a serial or pty device for reading and writing, non-blocking and
// without waiting for carrier; -1 on failure.
int OpenLineDevice(const std::string& path);

// Raw 8-bit mode on a terminal: no echo, no line editing, no translation of
// CR or LF either way, no signals; the modem's carrier is watched by the
// door, not by the driver, and closing does not hang up. Saves the modes
// first for RestoreTerminalModes; false when fd is no terminal.
[[nodiscard]] bool SetRawLineModes(int fd);
void RestoreTerminalModes(int fd);

// True when the device reports its modem lines (a pty does not).
bool DeviceHasModemLines(int fd);
bool DeviceCarrier(int fd);
void DeviceSetDtr(int fd, bool on);
void DeviceSetBreak(int fd, bool on);
void DeviceFlushOutput(int fd);

}  // namespace platform
