// fork/exec of an external program and the wait for it.
#include "platform/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

constexpr int kExecFailed = 127;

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
  int status = 0;
  int result = kExecFailed;
  if (pid > 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result = 128 + WTERMSIG(status);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

}  // namespace platform
