// A started kit with a caller on the other end of a socket pair: what the
// door sends is read back byte-exact, what the caller types is written in.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "kit/bbs/door_state.h"
#include "kit/terminal/line.h"
#include "kit/terminal/services.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line_port.h"
#include "platform/local_screen.h"

namespace kit {

// Holds a call open with the door on one end of a socket pair and the test on the other. StartCall
// resets the kit state, sets a virtual clock, opens the line port on the door's end and sets the
// terminal flags. A derived test then calls kit routines, collects their output with Received and
// answers with CallerTypes, while Row and CellAt look at the local screen. Kit state and line port
// outlive a single test object, so TearDown closes and resets them.
enum class CallerTerminal { Plain, Ansi, Avatar };

class CallerLine : public ::testing::Test {
 protected:
  void StartCall(CallerTerminal terminal) {
    ResetKitState();
    platform::UseVirtualClock(platform::DateTime{2026, 12, 22, 2, 10, 0, 0, 0});
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    door_ = pair[0];
    caller_ = pair[1];
    platform::LineSetting s;
    s.Kind = platform::LineKind::StandardIo;
    s.InFd = s.OutFd = door_;
    ASSERT_TRUE(platform::OpenLinePort(s));
    LineInUse = true;
    DoorState.KitActive = true;
    // An AVATAR caller has both flags set, a plain one neither.
    DoorState.AnsiOn = terminal != CallerTerminal::Plain;
    DoorState.AvatarOn = terminal == CallerTerminal::Avatar;
  }
  void SetUp() override { StartCall(CallerTerminal::Ansi); }
  void TearDown() override {
    platform::CloseLinePort();
    close(door_);
    close(caller_);
    ResetKitState();
  }

  // Everything the caller has received so far.
  std::string Received() {
    FlushLine();
    std::string got;
    char buffer[65536];
    pollfd p{caller_, POLLIN, 0};
    // With a timeout of 0 an empty socket ends the loop at once, where a bare read would block.
    while (poll(&p, 1, 0) > 0) {
      ssize_t n = read(caller_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  void CallerTypes(std::string_view bytes) {
    ASSERT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  static std::string Row(int row) {
    std::array<char, platform::kScreenColumns> buffer;
    std::string text(platform::RowText(row - 1, buffer));
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static platform::Cell CellAt(int column, int row) {
    return platform::CellAt(platform::Screen, column - 1, row - 1);
  }

  int door_ = -1, caller_ = -1;
};

}  // namespace kit
