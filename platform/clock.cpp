// Real and virtual clocks and the tick counter.
#include "platform/clock.h"

#include <cstdio>
#include <ctime>

#include "platform/environment.h"

namespace platform {

namespace {

struct ClockState {
  bool Virtual = false;
  int64_t VirtualMs = 0;             // monotonic virtual time
  std::time_t VirtualWallStart = 0;  // local wall time at VirtualMs == 0
  int SharedReadings = 0;            // SharedClockReading objects alive
  bool SharedValid = false;          // SharedNs holds the shared reading
  int64_t SharedNs = 0;
  int64_t SharedTicksNs = -1;  // the reading SharedTicks were worked out for
  uint32_t SharedTicks = 0;
};

ClockState Clock;

int64_t RealMonotonicMs() {
  return RealNs() / 1'000'000;
}

// The tick count at the given milliseconds since a local midnight, 18.2
// ticks a second.
uint32_t TicksOfDay(int64_t ms) {
  constexpr int64_t kMsPerDay = 86400000;
  ms = ((ms % kMsPerDay) + kMsPerDay) % kMsPerDay;
  return static_cast<uint32_t>(ms * 182 / 10000);
}

// Monotonic milliseconds, shifted so that 0 is local midnight, as ticks.
uint32_t RealTicks(int64_t realMs) {
  static int64_t realOffset = [] {
    std::time_t seconds = std::time(nullptr);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    return ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000LL - RealMonotonicMs();
  }();
  // Readings come many to a millisecond after output chunks.
  static int64_t lastMs = -1;
  static uint32_t lastTicks = 0;
  if (realMs != lastMs) {
    lastMs = realMs;
    lastTicks = TicksOfDay(realMs + realOffset);
  }
  return lastTicks;
}

uint32_t VirtualTicks() {
  std::tm tm{};
  localtime_r(&Clock.VirtualWallStart, &tm);
  return TicksOfDay(((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000LL + Clock.VirtualMs);
}

DateTime FromTm(const std::tm& tm, int hundredths) {
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                  tm.tm_hour,        tm.tm_min,     tm.tm_sec,  hundredths};
}

}  // namespace

int64_t NowMs() {
  return Clock.Virtual ? Clock.VirtualMs : RealMonotonicMs();
}

DateTime LocalNow() {
  std::time_t seconds;
  int hundredths;
  if (Clock.Virtual) {
    seconds = Clock.VirtualWallStart + Clock.VirtualMs / 1000;
    hundredths = static_cast<int>(Clock.VirtualMs % 1000) / 10;
  } else {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    seconds = ts.tv_sec;
    hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  }
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return FromTm(tm, hundredths);
}

uint32_t TickCount() {
  return Clock.Virtual ? VirtualTicks() : RealTicks(RealMonotonicMs());
}

int64_t RealNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  int64_t ns = static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
  // The shared reading is never older than the latest one.
  Clock.SharedNs = ns;
  Clock.SharedValid = true;
  return ns;
}

SharedClockReading::SharedClockReading() {
  ++Clock.SharedReadings;
}

SharedClockReading::~SharedClockReading() {
  --Clock.SharedReadings;
}

void EndSharedReading() {
  Clock.SharedValid = false;
}

int64_t SharedRealNs() {
  return Clock.SharedReadings > 0 && Clock.SharedValid ? Clock.SharedNs : RealNs();
}

uint32_t SharedTickCount() {
  if (Clock.Virtual) return VirtualTicks();
  // Asked after every output chunk: worked out once for each reading.
  int64_t ns = SharedRealNs();
  if (ns != Clock.SharedTicksNs) {
    Clock.SharedTicksNs = ns;
    Clock.SharedTicks = RealTicks(ns / 1'000'000);
  }
  return Clock.SharedTicks;
}

void UseVirtualClock(const DateTime& start) {
  std::tm tm{};
  tm.tm_year = start.Year - 1900;
  tm.tm_mon = start.Month - 1;
  tm.tm_mday = start.Day;
  tm.tm_hour = start.Hour;
  tm.tm_min = start.Minute;
  tm.tm_sec = start.Second;
  tm.tm_isdst = -1;
  Clock.Virtual = true;
  Clock.VirtualWallStart = std::mktime(&tm);
  Clock.VirtualMs = start.Hundredths * 10;
}

void UseRealClock() {
  Clock = ClockState{};
}

bool ClockIsVirtual() {
  return Clock.Virtual;
}

void AdvanceClock(int64_t ms) {
  if (Clock.Virtual && ms > 0) Clock.VirtualMs += ms;
}

void UseVirtualClockFromEnvironment() {
  std::string text = EnvironmentValue("PLEBISCAN_VIRTUAL_CLOCK");
  if (text.empty()) return;
  DateTime start;
  if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &start.Year, &start.Month, &start.Day,
                  &start.Hour, &start.Minute, &start.Second) == 6) {
    UseVirtualClock(start);
  }
}

}  // namespace platform
