// fork/exec of an external program and the wait for it; for a watcher, the
// program on a pseudo-terminal whose bytes go to and come from the watcher
// while the door waits.
#include "platform/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/watch_socket.h"

namespace platform {

namespace {

constexpr int kExecFailed = 127;

// In the child, before exec: the signals as a fresh program expects them,
// and the line's socket kept open across exec.
[[noreturn]] void ExecChild(const std::vector<std::string>& words, const ChildHandOver& handOver,
                            int terminal) {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int lineFd = handOver.LineFd;
  if (terminal >= 0) {
    // The pty becomes 0 to 2 and the controlling terminal; a line socket
    // there moves out of the way first.
    if (lineFd >= 0 && lineFd <= 2) lineFd = fcntl(lineFd, F_DUPFD, 3);
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) dup2(terminal, fd);
    if (terminal > 2) close(terminal);
  }
  if (lineFd >= 0) {
    int flags = fcntl(lineFd, F_GETFD);
    if (flags >= 0) fcntl(lineFd, F_SETFD, flags & ~FD_CLOEXEC);
    std::string line = "socket:" + std::to_string(lineFd);
    setenv("PLEBISCAN_LINE", line.c_str(), 1);
  }
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(kExecFailed);
}

int ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kExecFailed;
}

// Until the program ends: its output to the watcher, the watcher's typing
// and window size to it. A watcher that goes away is a terminal hung up.
int RelayToWatcher(pid_t pid, int master, int watcherFd) {
  StartWatcherProgram(watcherFd);
  int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  int columns = 0, rows = 0;
  WatcherWindowSize(watcherFd, columns, rows);
  bool watched = true;
  int status = 0;
  while (true) {
    pollfd polls[3] = {{master, POLLIN, 0}, {watcherFd, POLLIN, 0}, {ended, POLLIN, 0}};
    // Without pidfd (an old kernel) the end is looked for once a second.
    int ready = poll(polls, 3, ended >= 0 ? -1 : 1000);
    if (ready < 0 && errno != EINTR) break;
    if (master >= 0 && (polls[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      char bytes[4096];
      ssize_t n = read(master, bytes, sizeof bytes);
      if (n > 0 && watched) SendProgramOutput(watcherFd, {bytes, static_cast<size_t>(n)});
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        close(master);  // every holder of the pty has closed it
        master = -1;
      }
    }
    if (watched && (polls[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      std::string input;
      int wasColumns = columns, wasRows = rows;
      watched = ReadWatcherProgramInput(watcherFd, input, columns, rows);
      if (watched && master >= 0) {
        if (columns != wasColumns || rows != wasRows) {
          winsize size{};
          size.ws_col = static_cast<unsigned short>(columns);
          size.ws_row = static_cast<unsigned short>(rows);
          ioctl(master, TIOCSWINSZ, &size);
        }
        (void)!write(master, input.data(), input.size());
      }
      if (!watched && master >= 0) {
        close(master);
        master = -1;
      }
      if (!watched) watcherFd = -1;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
  }
  // What the program wrote last.
  char bytes[4096];
  for (ssize_t n; master >= 0 && watched && (n = read(master, bytes, sizeof bytes)) > 0;) {
    SendProgramOutput(watcherFd, {bytes, static_cast<size_t>(n)});
  }
  if (master >= 0) close(master);
  if (ended >= 0) close(ended);
  if (watcherFd >= 0) EndWatcherProgram(watcherFd);
  return ExitStatus(status);
}

}  // namespace

int RunChildProgram(const std::vector<std::string>& words, const ChildHandOver& handOver) {
  if (words.empty() || words[0].empty()) return kExecFailed;
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  int master = -1, terminal = -1;
  if (handOver.WatcherFd >= 0) {
    int columns = 0, rows = 0;
    WatcherWindowSize(handOver.WatcherFd, columns, rows);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &terminal, nullptr, nullptr, &size) != 0) master = terminal = -1;
    if (master >= 0) {
      fcntl(master, F_SETFD, FD_CLOEXEC);
      fcntl(master, F_SETFL, O_NONBLOCK);
    }
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (master >= 0) close(master);
    ExecChild(words, handOver, terminal);
  }
  if (terminal >= 0) close(terminal);
  int result = kExecFailed;
  if (pid > 0 && master >= 0) {
    result = RelayToWatcher(pid, master, handOver.WatcherFd);
  } else if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result = ExitStatus(status);
  } else if (master >= 0) {
    close(master);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace platform
