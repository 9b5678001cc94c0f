// fork/exec of an external program and the wait for it in the event loop;
// for a watcher, the program on a pseudo-terminal whose bytes go to and come
// from the watcher while the door waits.
#include "platform/child_program.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/termination_signals.h"
#include "platform/watch_socket.h"

namespace platform {

namespace {

constexpr int kExecFailed = 127;
constexpr int64_t kChildStopMs = 2000;
constexpr int64_t kChildLookMs = 100;

// In the child, before exec: the signals as a fresh program expects them,
// the pty (when there is one) as its terminal, and the line's socket kept
// open across exec.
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

// True once the child has ended, with its status.
bool Reaped(pid_t pid, int& status) {
  while (true) {
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {  // not ours to wait for any more
      status = kExecFailed << 8;
      return true;
    }
    return false;
  }
}

// A program on a pty shown to a watcher: its output goes to the watcher,
// the watcher's typing and window size come to it. A watcher that goes
// away is a terminal hung up.
struct WatcherRelay {
  int Master = -1;
  int Watcher = -1;
  int Columns = 0, Rows = 0;
};

void CloseMaster(WatcherRelay& relay) {
  close(relay.Master);
  relay.Master = -1;
}

void SendOutput(WatcherRelay& relay) {
  char bytes[4096];
  ssize_t n;
  while ((n = read(relay.Master, bytes, sizeof bytes)) > 0) {
    if (relay.Watcher >= 0) SendProgramOutput(relay.Watcher, {bytes, static_cast<size_t>(n)});
  }
  // Every holder of the pty has closed it.
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) CloseMaster(relay);
}

void TakeInput(WatcherRelay& relay) {
  std::string input;
  int columns = relay.Columns, rows = relay.Rows;
  if (!ReadWatcherProgramInput(relay.Watcher, input, relay.Columns, relay.Rows)) {
    relay.Watcher = -1;
    CloseMaster(relay);
    return;
  }
  if (relay.Columns != columns || relay.Rows != rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(relay.Columns);
    size.ws_row = static_cast<unsigned short>(relay.Rows);
    ioctl(relay.Master, TIOCSWINSZ, &size);
  }
  if (!input.empty()) (void)!write(relay.Master, input.data(), input.size());
}

// Waits for the child's end in the event loop: its process descriptor
// turns readable when it ends (a kernel without them: a look every
// kChildLookMs). A termination signal for the door is passed on to the
// child, which gets kChildStopMs to end before it is killed; the door then
// acts on the signal at its next wait. With a relay its pty and watcher are
// served meanwhile.
int AwaitChild(pid_t pid, WatcherRelay* relay) {
  int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  int status = 0;
  int64_t killAt = -1;
  while (!Reaped(pid, status)) {
    int sig = PendingTerminationSignal();
    if (sig != 0 && killAt < 0) {
      kill(pid, sig == SIGINT || sig == SIGQUIT ? SIGTERM : sig);
      killAt = NowMs() + kChildStopMs;
    }
    if (killAt >= 0 && NowMs() >= killAt) kill(pid, SIGKILL);
    int64_t until = pidFd >= 0 ? killAt : NowMs() + kChildLookMs;
    if (killAt >= 0 && until > killAt) until = killAt;
    int fds[3];
    size_t count = 0;
    if (pidFd >= 0) fds[count++] = pidFd;
    if (relay != nullptr && relay->Master >= 0) fds[count++] = relay->Master;
    if (relay != nullptr && relay->Watcher >= 0) fds[count++] = relay->Watcher;
    // Room for what the watcher has not taken yet is waited for too.
    int behind = relay != nullptr && WatcherHasUnsent(relay->Watcher) ? relay->Watcher : -1;
    Wait(WaitFor{.Readable = {fds, count}, .Writable = behind, .UntilMs = until, .Bare = true});
    if (relay != nullptr && relay->Master >= 0) SendOutput(*relay);
    if (relay != nullptr && relay->Watcher >= 0) TakeInput(*relay);
  }
  // What the program wrote last.
  if (relay != nullptr && relay->Master >= 0) SendOutput(*relay);
  if (pidFd >= 0) close(pidFd);
  return status;
}

int RunOnWatcherPty(const std::vector<std::string>& words, const ChildHandOver& handOver) {
  WatcherRelay relay;
  relay.Watcher = handOver.WatcherFd;
  WatcherWindowSize(relay.Watcher, relay.Columns, relay.Rows);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(relay.Columns);
  size.ws_row = static_cast<unsigned short>(relay.Rows);
  int terminal = -1;
  if (openpty(&relay.Master, &terminal, nullptr, nullptr, &size) != 0) return kExecFailed;
  fcntl(relay.Master, F_SETFD, FD_CLOEXEC);
  fcntl(relay.Master, F_SETFL, O_NONBLOCK);
  StartWatcherProgram(relay.Watcher);
  pid_t pid = fork();
  if (pid == 0) {
    close(relay.Master);
    ExecChild(words, handOver, terminal);
  }
  close(terminal);
  int status = kExecFailed << 8;
  if (pid > 0) status = AwaitChild(pid, &relay);
  if (relay.Master >= 0) close(relay.Master);
  if (relay.Watcher >= 0) EndWatcherProgram(relay.Watcher);
  return status;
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
  int status = kExecFailed << 8;
  if (handOver.WatcherFd >= 0) {
    status = RunOnWatcherPty(words, handOver);
  } else if (pid_t pid = fork(); pid == 0) {
    ExecChild(words, handOver, -1);
  } else if (pid > 0) {
    status = AwaitChild(pid, nullptr);
  }
  int result = kExecFailed;
  if (WIFEXITED(status)) result = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace platform
