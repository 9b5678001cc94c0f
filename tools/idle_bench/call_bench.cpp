// A BBS call of the real binary measured from outside: the time from its
// start to the caller's menu and the system calls it makes on the way
// (counted through ptrace in starts of their own), both held against a
// trivial C program started the same way; the door's CPU time and its
// wake-ups (the scheduler's count of times it ran) from /proc/PID/schedstat
// while it waits for the caller; and how soon a caller's key is answered.
#include "tools/idle_bench/call_bench.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace idle_bench {

namespace {

constexpr double kStartTargetMs = 50.0;
constexpr double kCpuTargetMsPerSecond = 1.0;
constexpr double kWakeUpTargetPerSecond = 1.0;
constexpr double kKeyTargetMs = 1.0;
constexpr int kKeyRounds = 20;
constexpr int kStartRounds = 5;
constexpr double kStartTargetTimesTrivial = 2.0;
constexpr long kSystemCallTarget = 120;
constexpr std::string_view kMenuText = "Zur Mailbox zurueckkehren";

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "idle_bench: failed: %s\n", command.c_str());
    std::exit(2);
  }
}

// A node as tools/try-call prepares it: CONFIG.RA, MODEM.RA, a language
// file, the caller's drop file and an empty poll.
std::string PrepareNode() {
  std::string node = (std::filesystem::temp_directory_path() / "idle-bench-XXXXXX").string();
  if (mkdtemp(node.data()) == nullptr) std::exit(2);
  std::string rafile = RAFILE_PATH;
  Run(rafile + " make config " + node + "/CONFIG.RA SystemName=Bench SysopName=Sysop SystemDir=" +
      node + "/ LogFileName=" + node + "/RA.LOG MultiLine=true >/dev/null");
  Run(rafile + " make modem " + node + "/MODEM.RA >/dev/null");
  Run(rafile + " make ral " + node + "/ENGLISH.RAL 'Text[1]=-' >/dev/null");
  Run(rafile + " make language " + node + "/LANGUAGE.RA Name=English TextFile=" + node +
      "/ENGLISH.RAL >/dev/null");
  Run(rafile + " make exitinfo " + node +
      "/EXITINFO.BBS UserName=Bench ConnectSpeed=33600 UserAttr1=10 TimeLeft=600 >/dev/null");
  Run(std::string(POLLFILE_PATH) + " init " + node + " LocalSysopName=Sysop");
  return node;
}

struct Call {
  pid_t Door = -1;
  int Sysop = -1;   // the pty's master
  int Caller = -1;  // the caller's end of the TCP connection
  std::string Received;
};

// Reads both ends until the caller has received text or timeoutMs passes.
bool PumpUntil(Call& call, std::string_view text, int timeoutMs) {
  int64_t until = NowNs() + static_cast<int64_t>(timeoutMs) * 1'000'000;
  while (call.Received.find(text) == std::string::npos) {
    int left = static_cast<int>((until - NowNs()) / 1'000'000);
    if (left <= 0) return false;
    pollfd p[2] = {{call.Caller, POLLIN, 0}, {call.Sysop, POLLIN, 0}};
    if (poll(p, 2, left) <= 0) continue;
    char buffer[65536];
    if (p[0].revents & POLLIN) {
      ssize_t n = read(call.Caller, buffer, sizeof buffer);
      if (n <= 0) return false;
      call.Received.append(buffer, static_cast<size_t>(n));
    }
    if (p[1].revents & POLLIN) (void)!read(call.Sysop, buffer, sizeof buffer);
  }
  return true;
}

// The door (or the trivial program) on a new call; traced, it stops
// before its exec for CountSystemCalls.
Call StartCall(const std::string& node, const char* program = PLEBISC_PATH, bool traced = false) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  listen(listener, 1);
  Call call;
  call.Caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  connect(call.Caller, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int one = 1;
  setsockopt(call.Caller, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  int door = accept(listener, nullptr, nullptr);
  close(listener);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  call.Door = forkpty(&call.Sysop, nullptr, nullptr, &size);
  if (call.Door == 0) {
    if (chdir(node.c_str()) != 0 || dup2(door, 3) != 3) _exit(126);
    setenv("PLEBS", node.c_str(), 1);
    setenv("RA", node.c_str(), 1);
    setenv("PLEBISCAN_LINE", "socket:3", 1);
    setenv("PLEBISCAN_RUN", (node + "/run").c_str(), 1);
    setenv("TERM", "xterm", 1);
    unsetenv("PLEBISCAN_VIRTUAL_CLOCK");
    if (traced && (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || raise(SIGSTOP) != 0)) {
      _exit(126);
    }
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(door);
  return call;
}

void EndCall(Call& call) {
  kill(call.Door, SIGTERM);
  waitpid(call.Door, nullptr, 0);
  close(call.Caller);
  close(call.Sysop);
}

// Whatever both ends have for us now, without waiting.
void PumpOnce(Call& call) {
  char buffer[65536];
  ssize_t n = recv(call.Caller, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n > 0) call.Received.append(buffer, static_cast<size_t>(n));
  pollfd p{call.Sysop, POLLIN, 0};
  if (poll(&p, 1, 0) > 0) (void)!read(call.Sysop, buffer, sizeof buffer);
}

// The system calls of a program from its exec to the caller's menu: each
// one's entry stops the traced program once; -1 when it never shows it.
long CountSystemCalls(const std::string& node, const char* program) {
  Call call = StartCall(node, program, true);
  int status;
  if (waitpid(call.Door, &status, 0) != call.Door || !WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, call.Door, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  long count = 0;
  bool execed = false;
  int signal = 0;
  int64_t until = NowNs() + 10'000'000'000;
  while (call.Received.find(kMenuText) == std::string::npos && NowNs() < until) {
    if (ptrace(PTRACE_SYSCALL, call.Door, nullptr, signal) != 0 ||
        waitpid(call.Door, &status, 0) != call.Door || !WIFSTOPPED(status)) {
      return -1;
    }
    signal = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // The exec's own SIGTRAP is not the program's.
      if (WSTOPSIG(status) != SIGTRAP) signal = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    ptrace(PTRACE_GET_SYSCALL_INFO, call.Door, sizeof info, &info);
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      execed = execed || info.entry.nr == SYS_execve;
      if (execed) ++count;
    } else {
      PumpOnce(call);
    }
  }
  bool shown = call.Received.find(kMenuText) != std::string::npos;
  ptrace(PTRACE_DETACH, call.Door, nullptr, nullptr);
  EndCall(call);
  return shown ? count : -1;
}

// Milliseconds from the start of a program to the caller's menu.
double StartToMenuMs(const std::string& node, const char* program) {
  int64_t started = NowNs();
  Call call = StartCall(node, program);
  bool shown = PumpUntil(call, kMenuText, 5000);
  double ms = static_cast<double>(NowNs() - started) / 1e6;
  EndCall(call);
  return shown ? ms : -1;
}

// Nanoseconds on a CPU and the number of times the door was run.
struct Schedule {
  int64_t RunNs = 0;
  int64_t Slices = 0;
};

Schedule ReadSchedule(pid_t pid) {
  Schedule s;
  int64_t waited = 0;
  std::ifstream("/proc/" + std::to_string(pid) + "/schedstat") >> s.RunNs >> waited >> s.Slices;
  return s;
}

// plebisc --watch 1 on a pty of its own, attached to the call's door.
pid_t StartWatcher(const std::string& node, int& master) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("PLEBISCAN_RUN", (node + "/run").c_str(), 1);
    setenv("TERM", "xterm", 1);
    execl(PLEBISC_PATH, PLEBISC_PATH, "--watch", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Reads what the watcher draws for ms.
void DrainWatcher(int master, int ms) {
  int64_t until = NowNs() + static_cast<int64_t>(ms) * 1'000'000;
  while (true) {
    int left = static_cast<int>((until - NowNs()) / 1'000'000);
    pollfd p{master, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) return;
    char buffer[65536];
    if (read(master, buffer, sizeof buffer) <= 0) return;
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median of kStartRounds counts: a directory's listing is read again
// when it changed in the clock tick it was read in, so a count varies by a
// few calls with where the start falls in its ticks. -1 when one failed.
long MedianSystemCalls(const std::string& node, const char* program) {
  std::vector<double> counts;
  for (int i = 0; i < kStartRounds; ++i) {
    long count = CountSystemCalls(node, program);
    if (count < 0) return -1;
    counts.push_back(static_cast<double>(count));
  }
  return static_cast<long>(Median(counts));
}

}  // namespace

int RunCallBench(int seconds) {
  std::string node = PrepareNode();
  // The starts in turn, so that a busy moment costs both alike.
  std::vector<double> doorStarts, trivialStarts;
  for (int i = 0; i < kStartRounds; ++i) {
    doorStarts.push_back(StartToMenuMs(node, PLEBISC_PATH));
    trivialStarts.push_back(StartToMenuMs(node, TRIVIAL_DOOR_PATH));
  }
  double doorStartMs = Median(doorStarts), trivialStartMs = Median(trivialStarts);
  long doorCalls = MedianSystemCalls(node, PLEBISC_PATH);
  long trivialCalls = MedianSystemCalls(node, TRIVIAL_DOOR_PATH);
  if (doorStartMs < 0 || trivialStartMs < 0 || doorCalls < 0 || trivialCalls < 0) {
    std::fprintf(stderr, "idle_bench: a start never showed the menu\n");
    return 2;
  }

  int64_t started = NowNs();
  Call call = StartCall(node);
  if (!PumpUntil(call, kMenuText, 5000)) {
    std::fprintf(stderr, "idle_bench: the door never showed its menu\n");
    return 2;
  }
  double startMs = static_cast<double>(NowNs() - started) / 1e6;
  PumpUntil(call, "\xFF\xFF never", 200);  // the rest of the menu screen

  Schedule before = ReadSchedule(call.Door);
  int64_t idleStart = NowNs();
  PumpUntil(call, "\xFF\xFF never", seconds * 1000);
  Schedule after = ReadSchedule(call.Door);
  double idleSeconds = static_cast<double>(NowNs() - idleStart) / 1e9;
  double cpuPerSecond = static_cast<double>(after.RunNs - before.RunNs) / 1e6 / idleSeconds;
  double wakeUpsPerSecond = static_cast<double>(after.Slices - before.Slices) / idleSeconds;

  // The same wait with a sysop watching through plebisc --watch: the door
  // and the watcher each, while nothing happens.
  int watcherPty = -1;
  pid_t watcher = StartWatcher(node, watcherPty);
  DrainWatcher(watcherPty, 500);
  Schedule doorBefore = ReadSchedule(call.Door), watcherBefore = ReadSchedule(watcher);
  int64_t watchStart = NowNs();
  PumpUntil(call, "\xFF\xFF never", seconds * 1000);
  Schedule doorAfter = ReadSchedule(call.Door), watcherAfter = ReadSchedule(watcher);
  double watchSeconds = static_cast<double>(NowNs() - watchStart) / 1e9;
  double watchedWakeUps = static_cast<double>(doorAfter.Slices - doorBefore.Slices) / watchSeconds;
  double watcherWakeUps =
      static_cast<double>(watcherAfter.Slices - watcherBefore.Slices) / watchSeconds;
  kill(watcher, SIGTERM);
  waitpid(watcher, nullptr, 0);
  close(watcherPty);

  // Cursor down and up in turn: each moves the menu bar, which the door
  // answers with the bar's new colours.
  std::vector<double> answers;
  for (int i = 0; i < kKeyRounds; ++i) {
    call.Received.clear();
    const char* key = i % 2 == 0 ? "\x1B[B" : "\x1B[A";
    int64_t sent = NowNs();
    (void)!write(call.Caller, key, 3);
    pollfd p{call.Caller, POLLIN, 0};
    poll(&p, 1, 1000);
    answers.push_back(static_cast<double>(NowNs() - sent) / 1e6);
    PumpUntil(call, "\xFF\xFF never", 20);
  }
  double answerMs = Median(answers);

  EndCall(call);
  std::filesystem::remove_all(node);

  // Each line says whether its own targets are met; the exit status
  // whether all are.
  double startTimes = doorStartMs / trivialStartMs;
  bool startOk = startMs <= kStartTargetMs;
  bool timesOk = startTimes <= kStartTargetTimesTrivial;
  bool callsOk = doorCalls <= kSystemCallTarget;
  bool idleOk =
      cpuPerSecond <= kCpuTargetMsPerSecond && wakeUpsPerSecond <= kWakeUpTargetPerSecond + 0.05;
  bool watchOk = watchedWakeUps <= kWakeUpTargetPerSecond + 0.05 &&
                 watcherWakeUps <= kWakeUpTargetPerSecond + 0.05;
  bool keyOk = answerMs <= kKeyTargetMs;
  auto verdict = [](bool met) { return met ? "ok" : "MISSED"; };
  std::printf("BBS call: start to the caller's menu %.1f ms (target %.0f ms): %s\n", startMs,
              kStartTargetMs, verdict(startOk));
  std::printf(
      "start to the caller's menu, median of %d: the door %.2f ms, a trivial C program %.2f ms, "
      "%.2f times (target at most %.0f): %s\n",
      kStartRounds, doorStartMs, trivialStartMs, startTimes, kStartTargetTimesTrivial,
      verdict(timesOk));
  std::printf(
      "system calls from start to the caller's menu, median of %d: the door %ld (target at most "
      "%ld), a trivial C program %ld: %s\n",
      kStartRounds, doorCalls, kSystemCallTarget, trivialCalls, verdict(callsOk));
  std::printf(
      "waiting %.1f s for the caller: CPU %.3f ms/s (target %.0f), %.2f wake-ups/s (target %.0f): "
      "%s\n",
      idleSeconds, cpuPerSecond, kCpuTargetMsPerSecond, wakeUpsPerSecond, kWakeUpTargetPerSecond,
      verdict(idleOk));
  std::printf(
      "the same with plebisc --watch attached (%.1f s): the door %.2f wake-ups/s, the watcher "
      "%.2f wake-ups/s (target %.0f each): %s\n",
      watchSeconds, watchedWakeUps, watcherWakeUps, kWakeUpTargetPerSecond, verdict(watchOk));
  std::printf(
      "a caller's cursor key answered in %.3f ms (median of %d; target for the key to reach "
      "GetKey %.0f ms): %s\n",
      answerMs, kKeyRounds, kKeyTargetMs, verdict(keyOk));
  bool ok = startOk && timesOk && callsOk && idleOk && watchOk && keyOk;
  return ok ? 0 : 1;
}

}  // namespace idle_bench
