// fork/exec of an external program and the wait for it in the event loop.
#include "platform/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/termination_signals.h"

namespace platform {

namespace {

constexpr int kExecFailed = 127;
constexpr int64_t kChildStopMs = 2000;
constexpr int64_t kChildLookMs = 100;

// In the child, before exec: the signals as a fresh program expects them,
// and the line's socket kept open across exec.
[[noreturn]] void ExecChild(const std::vector<std::string>& words, const ChildHandOver& handOver) {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (handOver.LineFd >= 0) {
    int flags = fcntl(handOver.LineFd, F_GETFD);
    if (flags >= 0) fcntl(handOver.LineFd, F_SETFD, flags & ~FD_CLOEXEC);
    std::string line = "socket:" + std::to_string(handOver.LineFd);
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

// Waits for the child's end in the event loop: its process descriptor
// turns readable when it ends (a kernel without them: a look every
// kChildLookMs). A termination signal for the door is passed on to the
// child, which gets kChildStopMs to end before it is killed; the door then
// acts on the signal at its next wait.
int AwaitChild(pid_t pid) {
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
    std::span<const int> fds;
    if (pidFd >= 0) fds = {&pidFd, 1};
    Wait(WaitFor{.Readable = fds, .UntilMs = until, .Bare = true});
  }
  if (pidFd >= 0) close(pidFd);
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
  pid_t pid = fork();
  if (pid == 0) ExecChild(words, handOver);
  int result = kExecFailed;
  if (pid > 0) {
    int status = AwaitChild(pid);
    if (WIFEXITED(status)) result = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace platform
