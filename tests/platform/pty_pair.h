// A pseudo-terminal pair for tests of the local terminal: the platform opens
// the terminal side, the test types into and reads from the other side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace platform {

struct PtyPair {
  int Master = -1;
  int Terminal = -1;

  explicit PtyPair(int columns = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    openpty(&Master, &Terminal, nullptr, nullptr, &ws);
  }
  ~PtyPair() {
    if (Master >= 0) close(Master);
    if (Terminal >= 0) close(Terminal);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  void Resize(int columns, int rows) const {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(Master, TIOCSWINSZ, &ws);
  }

  // Bytes typed on the terminal's keyboard; returns once they can be read
  // on the terminal side.
  void Type(std::string_view bytes) const {
    ssize_t written = write(Master, bytes.data(), bytes.size());
    (void)written;
    pollfd p{Terminal, POLLIN, 0};
    poll(&p, 1, 2000);
  }

  // What the program has written to the terminal so far.
  std::string Output() const {
    std::string out;
    char buffer[4096];
    pollfd p{Master, POLLIN, 0};
    while (poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(Master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }
};

}  // namespace platform
