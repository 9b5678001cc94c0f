// A caller on a real TCP connection to the door: a telnet client (libtelnet)
// whose screen is read back as cells through libvterm, as a BBS caller's
// terminal shows the door's CP437 bytes (or an ordinary terminal UTF-8);
// the terminal answers the door's status queries.
#pragma once

#include <string>
#include <string_view>

#include "tests/e2e/pc_terminal.h"

struct telnet_t;

namespace e2e {

class TelnetCaller {
 public:
  // Connects a loopback TCP pair; DoorSocket() is the door's end.
  explicit TelnetCaller(bool utf8Terminal = false);
  ~TelnetCaller();
  TelnetCaller(const TelnetCaller&) = delete;
  TelnetCaller& operator=(const TelnetCaller&) = delete;

  int DoorSocket() const { return door_; }
  // After the door was started with its end: the test keeps only its own.
  void ReleaseDoorSocket();

  void Type(std::string_view keys);
  bool WaitForText(std::string_view text, int timeoutMs = 5000);
  bool WaitForTextAt(int column, int row, std::string_view text, int timeoutMs = 5000);
  // Reads what has come, waiting up to ms for quiet.
  void Settle(int quietMs = 150);
  // The caller hangs up.
  void HangUp();
  // True when the door has closed the connection.
  bool Closed() const { return closed_; }

  const PcTerminal& Screen() const { return terminal_; }
  std::string ScreenText() const { return terminal_.Text(); }
  // Every data byte the door sent (telnet commands removed).
  const std::string& Received() const { return received_; }
  // The telnet options the door asked for, as "WILL 1" lines.
  const std::string& Negotiations() const { return negotiations_; }

 private:
  bool Pump(int ms);
  static void OnEvent(telnet_t*, void* event, void* user);

  bool utf8_;
  int caller_ = -1;
  int door_ = -1;
  bool closed_ = false;
  telnet_t* telnet_ = nullptr;
  PcTerminal terminal_;  // a UTF-8 terminal wraps as xterm does
  std::string received_;
  std::string negotiations_;
};

}  // namespace e2e
