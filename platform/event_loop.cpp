// The event loop: the one place where the program blocks. Each wait gathers
// its own descriptors and the standing sources' into one poll, sleeps until
// the earliest deadline, then hands what came to the sources' handlers.
// A termination signal's handler writes to a pipe every such poll watches,
// so that one coming just before the wait still wakes it.
#include "platform/event_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/clock.h"
#include "platform/termination_signals.h"

namespace platform {

namespace {

constexpr size_t kMaxSources = 8;
constexpr size_t kMaxDescriptors = 16;

struct Source {
  WaitSource Handlers;
  bool Running = false;  // a handler of it runs now
  int64_t DueAt = -1;    // as the wait under way was told
};

struct EventLoopState {
  std::array<Source, kMaxSources> Sources{};
  size_t Count = 0;
  BeforeSleepHook BeforeSleep = nullptr;
  int Wake[2] = {-1, -1};  // the termination signals' pipe: read end, write end
};

EventLoopState Loop;

bool SameSource(const WaitSource& a, const WaitSource& b) {
  return a.Fd == b.Fd && a.OnReadable == b.OnReadable && a.Due == b.Due && a.OnDue == b.OnDue;
}

int64_t Earlier(int64_t a, int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

void RunGuarded(Source& source, void (*handler)()) {
  if (handler == nullptr || source.Running) return;
  source.Running = true;
  handler();
  source.Running = false;
}

// The handlers whose time has come (each source as its DueAt says).
void RunDue() {
  int64_t now = NowMs();
  for (size_t i = 0; i < Loop.Count; ++i) {
    Source& source = Loop.Sources[i];
    if (source.DueAt >= 0 && source.DueAt <= now) {
      source.DueAt = -1;
      RunGuarded(source, source.Handlers.OnDue);
    }
  }
}

// Notes each source's next time; the earliest of them and until.
int64_t NoteDueTimes(int64_t until) {
  for (size_t i = 0; i < Loop.Count; ++i) {
    Source& source = Loop.Sources[i];
    source.DueAt = source.Handlers.Due && !source.Running ? source.Handlers.Due() : -1;
    until = Earlier(until, source.DueAt);
  }
  return until;
}

// One more than the descriptors: the termination signals' pipe.
using Polls = std::array<pollfd, kMaxDescriptors + 1>;
using SourceOf = std::array<size_t, kMaxDescriptors>;

// Adds the descriptors of the standing sources that take input now after
// the first count of polls; the new count.
size_t AddSourceFds(Polls& polls, SourceOf& sourceOf, size_t count) {
  for (size_t i = 0; i < Loop.Count && count < kMaxDescriptors; ++i) {
    const WaitSource& source = Loop.Sources[i].Handlers;
    int fd = source.Fd && source.OnReadable && !Loop.Sources[i].Running ? source.Fd() : -1;
    if (fd < 0) continue;
    sourceOf[count] = i;
    polls[count++] = pollfd{fd, POLLIN | POLLRDHUP, 0};
  }
  return count;
}

// After a poll that answered: the sources from polls[first] on hear what it
// found and take what came.
void HandSourcesWhatCame(const Polls& polls, const SourceOf& sourceOf, size_t first, size_t count) {
  for (size_t i = first; i < count; ++i) {
    Source& source = Loop.Sources[sourceOf[i]];
    if (source.Handlers.OnPolled) source.Handlers.OnPolled(polls[i].revents);
    if (polls[i].revents != 0) RunGuarded(source, source.Handlers.OnReadable);
  }
}

void BeforeSleep() {
  if (Loop.BeforeSleep) Loop.BeforeSleep();
}

// A forked child's signals are its own: it makes a pipe of its own.
void ForgetWakePipe() {
  WakeOnTerminationSignal(-1);
  for (int& fd : Loop.Wake) {
    close(fd);
    fd = -1;
  }
}

// The end of the pipe a termination signal's handler writes to, made at
// the first wait that blocks; -1 when none could be made.
int WakeFd() {
  if (Loop.Wake[0] < 0 && pipe2(Loop.Wake, O_NONBLOCK | O_CLOEXEC) == 0) {
    static const bool forgotten = pthread_atfork(nullptr, nullptr, ForgetWakePipe) == 0;
    (void)forgotten;
    WakeOnTerminationSignal(Loop.Wake[1]);
  }
  return Loop.Wake[0];
}

// One poll of polls[0, count) that a termination signal ends; -1 with
// EINTR when a signal came. The poll also watches the pipe the
// signal's handler writes to, so that one coming after the check and before
// the poll blocks still wakes it (no signal mask to change at every wait).
int BlockIn(Polls& polls, size_t count, int timeoutMs) {
  if (PendingTerminationSignal() != 0) {
    errno = EINTR;
    return -1;
  }
  polls[count] = pollfd{WakeFd(), POLLIN, 0};
  int ready = poll(polls.data(), count + 1, timeoutMs);
  if ((ready < 0 && errno == EINTR) || polls[count].revents != 0) {
    char bytes[16];
    while (read(Loop.Wake[0], bytes, sizeof bytes) > 0) {
    }
    errno = EINTR;
    return -1;
  }
  return ready;
}

WaitEnd WaitCounting(const WaitFor& what, int& ownReady) {
  ownReady = 0;
  EndSharedReading();  // real time passes
  if (!what.Bare) {
    CheckTermination();
    RunDue();
  }
  Polls polls{};
  SourceOf sourceOf{};
  size_t count = 0;
  for (int fd : what.Readable) {
    if (count < kMaxDescriptors) polls[count++] = pollfd{fd, POLLIN, 0};
  }
  if (what.Writable >= 0 && count < kMaxDescriptors) {
    polls[count++] = pollfd{what.Writable, POLLOUT, 0};
  }
  const size_t own = count;
  int64_t until = what.UntilMs;
  if (!what.Bare) {
    count = AddSourceFds(polls, sourceOf, count);
    until = NoteDueTimes(until);
  }

  int64_t started = NowMs();
  int timeoutMs = until < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, until - started));
  // On the virtual clock a pause takes no real time, and a wait on the
  // caller gives up for real after a short while.
  bool skip = false;
  if (ClockIsVirtual() && until >= 0) {
    if (own == 0 && !what.ForCaller) {
      timeoutMs = 0;
      skip = true;
    } else if (what.ForCaller && timeoutMs > kVirtualIdleRealMs) {
      timeoutMs = kVirtualIdleRealMs;
      skip = true;
    }
  }
  int64_t realStarted = RealNs() / 1'000'000;
  // The sysop sees the screen as it is whenever the program waits.
  if (!what.Bare && (until < 0 || until > started)) BeforeSleep();
  int ready = BlockIn(polls, count, timeoutMs);
  bool signalled = ready < 0 && errno == EINTR;
  if (ClockIsVirtual()) {
    if (ready == 0 && skip) {
      AdvanceClock(until - NowMs());
    } else {
      AdvanceClock(RealNs() / 1'000'000 - realStarted);
    }
  }
  if (signalled) {
    if (what.Bare) return WaitEnd::Other;
    CheckTermination();
    BeforeSleep();  // a signal (a resized terminal) may want a new frame
    return WaitEnd::Other;
  }
  for (size_t i = 0; i < own && ready > 0; ++i) {
    if (polls[i].revents != 0) ++ownReady;
  }
  if (ready >= 0) HandSourcesWhatCame(polls, sourceOf, own, count);
  if (!what.Bare) RunDue();
  if (ownReady > 0) return WaitEnd::Ready;
  if (what.UntilMs >= 0 && NowMs() >= what.UntilMs) return WaitEnd::Deadline;
  return WaitEnd::Other;
}

int64_t DeadlineIn(int timeoutMs) {
  return timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
}

}  // namespace

void AddWaitSource(const WaitSource& source) {
  for (size_t i = 0; i < Loop.Count; ++i) {
    if (SameSource(Loop.Sources[i].Handlers, source)) return;
  }
  if (Loop.Count < kMaxSources) Loop.Sources[Loop.Count++].Handlers = source;
}

void SetBeforeSleep(BeforeSleepHook hook) {
  Loop.BeforeSleep = hook;
}

WaitEnd Wait(const WaitFor& what) {
  int ownReady;
  return WaitCounting(what, ownReady);
}

void LookAtSources() {
  CheckTermination();
  Polls polls{};
  SourceOf sourceOf{};
  size_t count = AddSourceFds(polls, sourceOf, 0);
  if (count == 0) return;
  if (poll(polls.data(), count, 0) >= 0) HandSourcesWhatCame(polls, sourceOf, 0, count);
}

short ReadyNow(int fd, short events) {
  pollfd p{fd, events, 0};
  return poll(&p, 1, 0) > 0 ? p.revents : 0;
}

int WaitForInput(std::span<const int> fds, int timeoutMs) {
  int ownReady;
  WaitCounting(WaitFor{.Readable = fds, .UntilMs = DeadlineIn(timeoutMs)}, ownReady);
  return ownReady;
}

int WaitForCaller(std::span<const int> fds, int timeoutMs) {
  int ownReady;
  WaitCounting(WaitFor{.Readable = fds, .UntilMs = DeadlineIn(timeoutMs), .ForCaller = true},
               ownReady);
  return ownReady;
}

void Sleep(int ms) {
  int64_t until = NowMs() + ms;
  while (ms > 0 && Wait(WaitFor{.UntilMs = until}) != WaitEnd::Deadline) {
  }
}

}  // namespace platform
