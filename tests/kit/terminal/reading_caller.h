// A caller on the other end of a socket pair who reads everything the door
// sends as it arrives, so that the door's waits for its output to drain end
// as they would with a real caller; what it read is collected for the test.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "kit/bbs/door_state.h"
#include "kit/terminal/line.h"
#include "platform/line_port.h"

namespace kit {

class ReadingCaller {
 public:
  // Opens the kit's line on the door's end (as the given kind) and starts
  // reading on the caller's.
  explicit ReadingCaller(platform::LineKind kind = platform::LineKind::StandardIo) {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    door_ = pair[0];
    caller_ = pair[1];
    platform::LineSetting s;
    s.Kind = kind;
    s.InFd = s.OutFd = door_;
    EXPECT_TRUE(platform::OpenLinePort(s));
    LineInUse = true;
    reader_ = std::thread([this] { Read(); });
  }
  ~ReadingCaller() {
    stop_ = true;
    reader_.join();
    platform::CloseLinePort();
    close(door_);
    close(caller_);
  }
  ReadingCaller(const ReadingCaller&) = delete;
  ReadingCaller& operator=(const ReadingCaller&) = delete;

  // What arrived since the last call, once the door's output has drained.
  std::string Received() {
    WaitOutputDrained();
    for (size_t size = SIZE_MAX;;) {
      usleep(10'000);
      std::lock_guard lock(mutex_);
      if (got_.size() == size) return std::exchange(got_, {});
      size = got_.size();
    }
  }
  // Bytes the caller types; returns once the door can read them.
  void Types(std::string_view bytes) {
    EXPECT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd p{door_, POLLIN, 0};
    poll(&p, 1, 1000);
  }
  int DoorFd() const { return door_; }

 private:
  void Read() {
    char buffer[4096];
    while (!stop_) {
      pollfd p{caller_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      ssize_t n = read(caller_, buffer, sizeof buffer);
      if (n <= 0) break;
      std::lock_guard lock(mutex_);
      got_.append(buffer, static_cast<size_t>(n));
    }
  }

  int door_ = -1, caller_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::string got_;
};

}  // namespace kit
