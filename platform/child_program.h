// Running another program in place of DOS's program execution: fork and exec
// of the words as they are (no shell), the sysop's terminal and the door's
// descriptors handed over (or a pseudo-terminal relayed to a watcher), and
// the door waiting until it has ended.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ChildHandOver {
  // A descriptor the program inherits beyond 0 to 2 (the caller's socket),
  // announced to it as PLEBISCAN_LINE=socket:N; -1 for none.
  int LineFd = -1;
  // The watcher (platform/watch_socket.h) whose key started the program: it
  // runs on a pseudo-terminal shown to that watcher instead of the door's
  // own descriptors. -1 for none.
  int WatcherFd = -1;
};

// Runs words[0] (looked up in PATH when it has no "/") with the rest as its
// arguments and waits for it. Returns its exit status, 128 + the signal
// that ended it, or 127 when it could not be started; the child never runs
// the door's exit procedures. The door ignores SIGINT and SIGQUIT meanwhile
// (they are the program's, typed at the shared terminal); a SIGTERM or SIGHUP
// for the door is passed on to the program, which is killed when it has
// not ended 2 seconds later, and stays pending for the door's next wait.
int RunChildProgram(const std::vector<std::string>& words, const ChildHandOver& handOver);

}  // namespace platform
