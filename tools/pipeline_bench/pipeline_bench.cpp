// pipeline_bench: pushes door-like ANSI output through the whole pipeline
// (avatar stage, text codes, local screen, line, the call's watchdogs in
// the input poll) into a TCP socket read by another process for at least a
// second, once for a CP437 caller and once for a UTF-8 caller, and writes
// the same bytes raw into the same socket for a reference; the three take
// turns of a fifth of a second, so that a machine whose speed changes
// under other load slows them alike. Then
// measures how long a key the caller sends takes to reach GetKey while the
// door waits. Prints the rates and their ratios against the targets, heap
// allocations and write system calls per chunk and the key latencies.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/terminal/caller_charset.h"
#include "kit/terminal/line.h"
#include "kit/terminal/services.h"
#include "kit/terminal/watchdogs.h"
#include "platform/line_port.h"

namespace {

constexpr size_t kRoundBytes = 1 << 20;
constexpr int kTurns = 5;
constexpr int64_t kMinTurnNs = 200'000'000;
constexpr size_t kRawWrite = 8192;  // what the line gathers into one write
constexpr int kKeyRounds = 20;
// The door's CPU rate for a CP437 caller, against its own and the raw
// socket's; a UTF-8 caller's may be this much slower.
constexpr double kCp437TargetMbPerCpuSecond = 300;
constexpr double kCp437TargetOfRaw = 0.3;
constexpr double kUtf8TargetSlowdown = 1.5;

// Heap allocations, counted while the pipeline runs.
bool countAllocations = false;
unsigned long long allocations = 0;

int64_t ClockNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t MonotonicNs() {
  return ClockNs(CLOCK_MONOTONIC);
}

// The door's CPU time in user space so far.
int64_t UserCpuNs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_utime.tv_sec) * 1000000000 + usage.ru_utime.tv_usec * 1000;
}

// Door-like output: coloured, positioned lines of German text, each one
// write statement of at most 128 bytes; the lines that start far right
// wrap at column 80.
std::vector<std::string> AnsiStream() {
  std::vector<std::string> writes;
  size_t total = 0;
  for (int i = 0; total < kRoundBytes; ++i) {
    std::string w = "\x1b[" + std::to_string(i % 23 + 1) + ";" + std::to_string(i % 40 + 1) +
                    "H\x1b[1;3" + std::to_string(i % 8) + "mFrage " + std::to_string(i) +
                    "\x1b[0m: Wie gef\x84llt Ihnen die neue Abstimmung im Forum?\r\n";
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

template <typename T>
void Send(int fd, T value) {
  Check(write(fd, &value, sizeof value) == sizeof value, "report");
}

template <typename T>
T Receive(int fd) {
  T value{};
  Check(read(fd, &value, sizeof value) == sizeof value, "report");
  return value;
}

// Reads the socket until the byte count the door names on the control
// pipe (once it has written them) has arrived; reports the arrival time.
void ReadPhase(int s, int control, int report, std::vector<char>& buffer) {
  uint64_t expected = UINT64_MAX, got = 0;
  while (got < expected) {
    pollfd p[2] = {{s, POLLIN, 0}, {control, POLLIN, 0}};
    poll(p, expected == UINT64_MAX ? 2 : 1, -1);
    if (p[0].revents & POLLIN) {
      ssize_t n = read(s, buffer.data(), buffer.size());
      if (n <= 0) _exit(2);
      got += static_cast<uint64_t>(n);
    }
    if (expected == UINT64_MAX && (p[1].revents & POLLIN)) expected = Receive<uint64_t>(control);
  }
  Send(report, MonotonicNs());
}

// The caller: receives the raw phase and the two pipeline phases, then
// sends keys and reports when each was sent.
[[noreturn]] void RunCaller(int port, int control, int report) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Check(connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "connect");
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::vector<char> buffer(1 << 16);
  for (int phase = 0; phase < 3 * kTurns; ++phase) ReadPhase(s, control, report, buffer);
  for (int i = 0; i < kKeyRounds; ++i) {
    usleep(20000);
    int64_t sent = MonotonicNs();
    char key = 'a' + static_cast<char>(i % 26);
    Check(write(s, &key, 1) == 1, "key");
    Send(report, sent);
  }
  usleep(100000);
  _exit(0);
}

double MbPerSecond(uint64_t bytes, int64_t ns) {
  return static_cast<double>(bytes) / (1 << 20) / (static_cast<double>(ns) / 1e9);
}

struct Phase {
  uint64_t Bytes = 0, Chunks = 0, Allocations = 0, WriteCalls = 0;
  int64_t WallNs = 0, DoorNs = 0, CpuNs = 0, UserNs = 0;
  double Rate() const { return MbPerSecond(Bytes, WallNs); }
  double CpuRate() const { return MbPerSecond(Bytes, CpuNs); }
};

// One turn of the writes through the pipeline, until the caller has
// received every byte the line sent.
void RunPipeline(const std::vector<std::string>& writes, size_t roundBytes, int control, int report,
                 Phase& p) {
  uint64_t sentBefore = platform::LinePort.BytesWritten;
  uint64_t writesBefore = platform::LinePort.WriteCalls;
  int64_t start = MonotonicNs(), cpuStart = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
  int64_t userStart = UserCpuNs();
  allocations = 0;
  countAllocations = true;
  while (MonotonicNs() - start < kMinTurnNs) {
    for (const std::string& w : writes) kit::Write(w);
    p.Bytes += roundBytes;
    p.Chunks += writes.size();
  }
  kit::FlushLine();  // as every wait for a key does
  countAllocations = false;
  p.DoorNs += MonotonicNs() - start;
  p.CpuNs += ClockNs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
  p.UserNs += UserCpuNs() - userStart;
  p.Allocations += allocations;
  p.WriteCalls += platform::LinePort.WriteCalls - writesBefore;
  Send(control, platform::LinePort.BytesWritten - sentBefore);
  p.WallNs += Receive<int64_t>(report) - start;
}

// One turn of the reference: the same bytes written raw, in the line's
// gathers, on the socket as it was before the line took it (the line
// sends without delay).
void RunRaw(int line, const std::string& round, int control, int report, uint64_t& bytes,
            int64_t& ns) {
  int delay = 0;
  setsockopt(line, IPPROTO_TCP, TCP_NODELAY, &delay, sizeof delay);
  uint64_t sent = 0;
  int64_t start = MonotonicNs();
  while (MonotonicNs() - start < kMinTurnNs) {
    for (size_t at = 0; at < round.size(); at += kRawWrite) {
      size_t n = std::min(kRawWrite, round.size() - at);
      Check(write(line, round.data() + at, n) == static_cast<ssize_t>(n), "raw write");
    }
    sent += round.size();
  }
  Send(control, sent);
  ns += Receive<int64_t>(report) - start;
  bytes += sent;
  int noDelay = 1;
  setsockopt(line, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}

void PrintPhase(const char* caller, const Phase& p, double raw) {
  double chunks = static_cast<double>(p.Chunks);
  std::printf("%s caller: %llu bytes in %llu chunks, %.1f ms, %.1f MB/s (door side %.1f MB/s)\n",
              caller, static_cast<unsigned long long>(p.Bytes),
              static_cast<unsigned long long>(p.Chunks), static_cast<double>(p.WallNs) / 1e6,
              p.Rate(), MbPerSecond(p.Bytes, p.DoorNs));
  std::printf("  pipeline / raw: %.3f\n", p.Rate() / raw);
  // On a busy machine the door's own CPU time is the steadier measure.
  std::printf("  door CPU: %.1f ms (%.1f ms of it in user space), %.1f MB per CPU second\n",
              static_cast<double>(p.CpuNs) / 1e6, static_cast<double>(p.UserNs) / 1e6, p.CpuRate());
  std::printf("  heap allocations: %llu, %.3f per chunk\n",
              static_cast<unsigned long long>(p.Allocations),
              static_cast<double>(p.Allocations) / chunks);
  std::printf("  write system calls: %llu, %.3f per chunk\n",
              static_cast<unsigned long long>(p.WriteCalls),
              static_cast<double>(p.WriteCalls) / chunks);
}

}  // namespace

// The library's operator delete frees what malloc gave.
void* operator new(size_t size) {
  if (countAllocations) ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

int main() {
  std::vector<std::string> writes = AnsiStream();
  std::string round;
  for (const std::string& w : writes) round += w;

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Check(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0, "bind");
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  listen(listener, 1);
  int control[2], report[2];
  Check(pipe(control) == 0 && pipe(report) == 0, "pipe");
  pid_t child = fork();
  if (child == 0) RunCaller(ntohs(addr.sin_port), control[0], report[1]);
  int line = accept(listener, nullptr, nullptr);
  Check(line >= 0, "accept");

  kit::LineInUse = true;
  kit::DoorState.AnsiOn = true;
  kit::DoorState.KitActive = true;
  // The call's watchdogs, with time enough left.
  kit::DoorState.ExitInfo.TimeLeft = 60;
  kit::InstallWatchdogs();
  platform::LineSetting setting;
  setting.Kind = platform::LineKind::TelnetSocket;
  setting.InFd = setting.OutFd = line;
  Check(platform::OpenLinePort(setting), "line");

  uint64_t rawBytes = 0;
  int64_t rawNs = 0;
  Phase cp437, utf8;
  for (int turn = 0; turn < kTurns; ++turn) {
    RunRaw(line, round, control[1], report[0], rawBytes, rawNs);
    kit::Charset.Charset = kit::CallerCharset::Cp437;
    RunPipeline(writes, round.size(), control[1], report[0], cp437);
    kit::Charset.Charset = kit::CallerCharset::Utf8;
    RunPipeline(writes, round.size(), control[1], report[0], utf8);
  }

  double raw = MbPerSecond(rawBytes, rawNs);
  std::printf("raw socket: %llu bytes in %.1f ms, %.1f MB/s\n",
              static_cast<unsigned long long>(rawBytes), static_cast<double>(rawNs) / 1e6, raw);
  PrintPhase("CP437", cp437, raw);
  PrintPhase("UTF-8", utf8, raw);
  bool cp437Ok =
      cp437.CpuRate() >= kCp437TargetMbPerCpuSecond && cp437.Rate() >= kCp437TargetOfRaw * raw;
  double slowdown = cp437.CpuRate() / utf8.CpuRate();
  std::printf(
      "CP437 caller: %.1f MB per CPU second (target at least %.0f), %.3f of raw (target at "
      "least %.2f): %s\n",
      cp437.CpuRate(), kCp437TargetMbPerCpuSecond, cp437.Rate() / raw, kCp437TargetOfRaw,
      cp437Ok ? "ok" : "TOO SLOW");
  std::printf("UTF-8 caller: CP437 CPU rate / UTF-8 CPU rate %.2f (target at most %.1f): %s\n",
              slowdown, kUtf8TargetSlowdown, slowdown <= kUtf8TargetSlowdown ? "ok" : "TOO SLOW");

  std::vector<double> latencies;
  for (int i = 0; i < kKeyRounds; ++i) {
    kit::GetKey();
    int64_t received = MonotonicNs();
    latencies.push_back(static_cast<double>(received - Receive<int64_t>(report[0])) / 1e6);
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("key to GetKey: median %.3f ms, max %.3f ms over %d keys\n",
              latencies[latencies.size() / 2], latencies.back(), kKeyRounds);
  platform::CloseLinePort();
  waitpid(child, nullptr, 0);
  return 0;
}
