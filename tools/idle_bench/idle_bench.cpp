// idle_bench: what the door costs while it waits. Without an option, a BBS
// call of the real binary (call_bench.cpp). With --local or --kit the wait
// runs in this process on a pseudo-terminal with the keyboard in raw mode
// and the view drawing the screen; a second process plays the sysop's
// terminal and presses a key after the idle time; reported is the user +
// system CPU time of the wait, the target under 10 ms. --local is the local
// keyboard's wait before StartDoor, --kit the started kit's in a local call.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/bbs/door_state.h"
#include "kit/terminal/services.h"
#include "platform/keyboard.h"
#include "platform/terminal_view.h"
#include "tools/idle_bench/call_bench.h"

namespace {

constexpr double kTargetMs = 10.0;

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The sysop's terminal: drains the screen output and types one key once
// the idle time is over.
[[noreturn]] void PlayTerminal(int master, int idleMs) {
  auto start = std::chrono::steady_clock::now();
  bool typed = false;
  char buffer[4096];
  while (true) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    if (!typed && elapsed >= idleMs) {
      ssize_t written = write(master, "q", 1);
      (void)written;
      typed = true;
    }
    pollfd p{master, POLLIN, 0};
    int timeout = typed ? 1000 : static_cast<int>(idleMs - elapsed);
    if (poll(&p, 1, timeout) > 0 && read(master, buffer, sizeof buffer) <= 0) _exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 10;
  bool kitStarted = false;
  bool inProcess = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kit") == 0 || std::strcmp(argv[i], "--local") == 0) {
      inProcess = true;
      kitStarted = std::strcmp(argv[i], "--kit") == 0;
    } else {
      seconds = std::atoi(argv[i]);
    }
  }
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: idle_bench [--local | --kit] [seconds]\n");
    return 2;
  }
  if (!inProcess) return idle_bench::RunCallBench(seconds);
  int master = -1, terminal = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  if (openpty(&master, &terminal, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 2;
  }
  pid_t sysop = fork();
  if (sysop == 0) {
    close(terminal);
    PlayTerminal(master, seconds * 1000);
  }
  close(master);

  platform::OpenLocalKeyboard(terminal);
  platform::OpenTerminalView(terminal);
  kit::DoorState.KitActive = kitStarted;
  kit::DoorState.LocalCall = true;
  kit::ClearScreen();
  kit::Write("Ihre Wahl: ");

  auto wallStart = std::chrono::steady_clock::now();
  double cpuStart = CpuMs();
  uint8_t key = kit::GetKey();
  double cpu = CpuMs() - cpuStart;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  platform::CloseTerminalView();
  platform::CloseLocalKeyboard();
  close(terminal);
  waitpid(sysop, nullptr, 0);

  std::printf(
      "idle wait at a prompt (%s): %.2f s, key %d, CPU %.3f ms (target under %.0f ms): %s\n",
      kitStarted ? "kit started" : "local keyboard", wall, key, cpu, kTargetMs,
      cpu < kTargetMs ? "ok" : "TOO MUCH");
  return cpu < kTargetMs ? 0 : 1;
}
