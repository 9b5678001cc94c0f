// Where the program waits: one loop in the manner of a small reactor. Every
// wait of the program (for a key, for the line to take output, for a drain,
// a pause, a key sequence's next byte, a terminal's answer, a child program)
// is one call of Wait with what it waits for and until when. Besides its own
// descriptors and deadline every wait watches the program's standing
// sources (the sysop's keyboard, the caller's line, the watchdogs and the
// key decoders' deadlines: each a descriptor it takes input from or a time
// it acts at) and the termination signals, and draws the screen before it
// sleeps.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// What one wait is for.
struct WaitFor {
  std::span<const int> Readable{};  // input on one of these ends the wait
  int Writable = -1;                // room for output on this one ends it
  int64_t UntilMs = -1;             // on the NowMs clock; -1: no limit
  // A wait on the caller (a key, the line taking output): on the virtual
  // clock one that sees nothing for kVirtualIdleRealMs of real time ends with
  // the clock moved on to its deadline, so minutes pass in a fraction of a
  // second.
  bool ForCaller = false;
  // Its own descriptors only: no standing sources, no screen, and a
  // termination signal ends the wait but is left to the next full wait. For
  // the screen's own writes and a child program, which has the keyboard and
  // the line meanwhile.
  bool Bare = false;
};

enum class WaitEnd : uint8_t {
  Ready,     // one of its own descriptors is ready
  Deadline,  // its own deadline has come
  Other,     // a standing source had something, or a signal came
};

// On the virtual clock, how long a wait for the caller waits for real
// before it takes no answer for an answer.
inline constexpr int kVirtualIdleRealMs = 100;

// A source every wait watches (ae's file and time events). Fd says which
// descriptor to watch now (-1: none), for input and for its other end's
// closing; OnPolled (may be null) hears what a poll found there (poll's
// revents, 0 for nothing) and OnReadable then takes what it has. Due says
// when OnDue should run (-1: not at all). Either half may be null. A handler
// never runs inside itself.
struct WaitSource {
  int (*Fd)() = nullptr;
  void (*OnReadable)() = nullptr;
  int64_t (*Due)() = nullptr;
  void (*OnDue)() = nullptr;
  void (*OnPolled)(short revents) = nullptr;
};

// Adds a standing source for the rest of the program; the same source
// added again is one source.
void AddWaitSource(const WaitSource& source);

// Runs before every full wait that may sleep: the screen is drawn there.
using BeforeSleepHook = void (*)();
void SetBeforeSleep(BeforeSleepHook hook);

// Waits until what it waits for comes, a standing source has something, or
// a termination signal comes. A pending termination signal ends the program
// through its exit procedures (once they run, the wait goes on).
WaitEnd Wait(const WaitFor& what);

// The standing sources' descriptors looked at once, without waiting: one
// poll, and the handlers of those with input take it. Acts on a pending
// termination signal first. What it finds is as fresh as a wait's.
void LookAtSources();

// The events of fd that are there now (a look, no wait); 0 for none.
short ReadyNow(int fd, short events);

// The forms most waits take.
// Until one of fds is readable or timeoutMs passes (-1: no limit); the
// number of readable descriptors of fds.
int WaitForInput(std::span<const int> fds, int timeoutMs);
// The same as a wait on the caller (see WaitFor::ForCaller).
int WaitForCaller(std::span<const int> fds, int timeoutMs);
// A plain pause.
void Sleep(int ms);

}  // namespace platform
