// Time for the whole program: a monotonic millisecond clock, the PC timer
// tick counter derived from it and the wall-clock date and time. Tests (and
// the PLEBISCAN_VIRTUAL_CLOCK setting) replace the real clock by a virtual
// one that the event loop moves on when the program waits, so pauses cost
// no real time.
#pragma once

#include <cstdint>

namespace platform {

// The counter wraps to 0 at midnight; at exactly 18.2 ticks a second a day
// has this many ticks.
inline constexpr uint32_t kTicksPerDay = 1572480;

struct DateTime {
  int Year = 1980;
  int Month = 1;      // 1..12
  int Day = 1;        // 1..31
  int DayOfWeek = 2;  // 0 = Sunday
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Hundredths = 0;
};

// Milliseconds on a monotonic clock (virtual while the virtual clock runs).
int64_t NowMs();

// The PC timer tick counter: 18.2 ticks a second since local midnight,
// wrapping to 0 at midnight like the BIOS counter.
uint32_t TickCount();

// Nanoseconds on the real monotonic clock (the virtual clock does not move
// it): the deadlines of the line's real input and output.
int64_t RealNs();

// While one exists, the checks that run after every output chunk (the
// line's carrier, the watchdogs' ticks) share one reading of the real
// clock. It is taken by the first of them and held from chunk to chunk
// until real time is known to have passed: the line writes what has
// gathered or the program waits (EndSharedReading), or a newer reading
// (RealNs) replaces it. So a stream of output reads the clock once per
// write to the line, not once per chunk.
class SharedClockReading {
 public:
  SharedClockReading();
  ~SharedClockReading();
  SharedClockReading(const SharedClockReading&) = delete;
  SharedClockReading& operator=(const SharedClockReading&) = delete;
};
// Real time passes (a wait, a write to the line): the next shared check
// takes a new reading.
void EndSharedReading();
// RealNs, or the shared reading while a SharedClockReading exists.
int64_t SharedRealNs();
// TickCount at SharedRealNs (on the virtual clock the same as TickCount).
uint32_t SharedTickCount();

// The local date and time.
DateTime LocalNow();

// Switches to a virtual clock that starts at the given local date and time.
void UseVirtualClock(const DateTime& start);
void UseRealClock();
bool ClockIsVirtual();
// Moves the virtual clock forward (no effect on the real clock).
void AdvanceClock(int64_t ms);

// Reads PLEBISCAN_VIRTUAL_CLOCK ("YYYY-MM-DDTHH:MM:SS") and starts the
// virtual clock there when it is set and valid.
void UseVirtualClockFromEnvironment();

}  // namespace platform
