// pipeline_bench: pushes 1 MB of ANSI door output through the whole
// pipeline (avatar stage, text codes, local screen, line) into a TCP socket
// read by another process, then measures how long a key the caller sends
// takes to reach GetKey while the door waits. Prints MB/s, write system
// calls per chunk and the key latencies.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/terminal/line.h"
#include "kit/terminal/services.h"
#include "platform/line_port.h"

namespace {

constexpr size_t kStreamBytes = 1 << 20;
constexpr int kKeyRounds = 20;

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Door-like output: coloured, positioned lines of text, each one write
// statement of at most 128 bytes.
std::vector<std::string> AnsiStream() {
  std::vector<std::string> writes;
  size_t total = 0;
  for (int i = 0; total < kStreamBytes; ++i) {
    std::string w = "\x1b[" + std::to_string(i % 23 + 1) + ";" + std::to_string(i % 40 + 1) +
                    "H\x1b[1;3" + std::to_string(i % 8) + "mFrage " + std::to_string(i) +
                    "\x1b[0m: Wie finden Sie die neue Abstimmung im Forum?\r\n";
    total += w.size();
    writes.push_back(std::move(w));
  }
  return writes;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::perror(what);
    std::exit(1);
  }
}

// The caller: counts the stream's bytes, reports when all arrived, then
// sends keys and reports when each was sent.
[[noreturn]] void RunCaller(int port, size_t expected, int report) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Check(connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "connect");
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::vector<char> buffer(1 << 16);
  size_t got = 0;
  while (got < expected) {
    ssize_t n = read(s, buffer.data(), buffer.size());
    if (n <= 0) _exit(2);
    got += static_cast<size_t>(n);
  }
  int64_t done = MonotonicNs();
  Check(write(report, &done, sizeof done) == sizeof done, "report");
  for (int i = 0; i < kKeyRounds; ++i) {
    usleep(20000);
    int64_t sent = MonotonicNs();
    char key = 'a' + static_cast<char>(i % 26);
    Check(write(s, &key, 1) == 1, "key");
    Check(write(report, &sent, sizeof sent) == sizeof sent, "report");
  }
  usleep(100000);
  _exit(0);
}

}  // namespace

int main() {
  std::vector<std::string> writes = AnsiStream();
  size_t bytes = 0;
  for (const std::string& w : writes) bytes += w.size();

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Check(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind");
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  listen(listener, 1);
  int report[2];
  Check(pipe(report) == 0, "pipe");
  pid_t child = fork();
  if (child == 0) RunCaller(ntohs(addr.sin_port), bytes, report[1]);
  int line = accept(listener, nullptr, nullptr);
  Check(line >= 0, "accept");

  kit::DoorState.FossilPort = 0;
  kit::DoorState.AnsiOn = true;
  kit::DoorState.KitActive = true;
  // The carrier check the watchdog makes on every poll.
  kit::DoorState.RunTimeWatchdogHook = [] { kit::CarrierPresent(); };
  platform::LineSetting setting;
  setting.Kind = platform::LineKind::TelnetSocket;
  setting.InFd = setting.OutFd = line;
  Check(platform::OpenLinePort(setting), "line");

  int64_t start = MonotonicNs();
  for (const std::string& w : writes) kit::Write(w);
  kit::FlushLine();  // as every wait for a key does
  int64_t written = MonotonicNs();
  int64_t arrived = 0;
  Check(read(report[0], &arrived, sizeof arrived) == sizeof arrived, "report");
  double seconds = static_cast<double>(arrived - start) / 1e9;
  std::printf("output: %zu bytes in %zu chunks, %.1f ms, %.1f MB/s\n", bytes, writes.size(),
              seconds * 1e3, static_cast<double>(bytes) / (1 << 20) / seconds);
  std::printf(
      "door side: %.1f ms, %.1f MB/s\n", static_cast<double>(written - start) / 1e6,
      static_cast<double>(bytes) / (1 << 20) / (static_cast<double>(written - start) / 1e9));
  std::printf("write system calls: %llu, %.3f per chunk\n",
              static_cast<unsigned long long>(platform::LinePort.WriteCalls),
              static_cast<double>(platform::LinePort.WriteCalls) / writes.size());

  std::vector<double> latencies;
  for (int i = 0; i < kKeyRounds; ++i) {
    kit::GetKey();
    int64_t received = MonotonicNs(), sent = 0;
    Check(read(report[0], &sent, sizeof sent) == sizeof sent, "report");
    latencies.push_back(static_cast<double>(received - sent) / 1e6);
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("key to GetKey: median %.3f ms, max %.3f ms over %d keys\n",
              latencies[latencies.size() / 2], latencies.back(), kKeyRounds);
  platform::CloseLinePort();
  waitpid(child, nullptr, 0);
  return 0;
}
