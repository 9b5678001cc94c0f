// The input poll: the watchdogs, the sysop's keyboard with its sysop keys
// and the caller's line with its key sequences, read into the two key
// queues; the waits for a key and for input, and the abort keys.
#include "kit/terminal/key_input.h"

#include <algorithm>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/caller_keys.h"
#include "kit/terminal/line.h"
#include "kit/terminal/watchdogs.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/keyboard.h"
#include "platform/line_port.h"

namespace kit {

namespace {

constexpr uint8_t kScanF1 = 59, kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68;
// The caller's key sequence under way between polls.
CallerKeyDecoder CallerKeys;
// Output bytes since the key sources were last read.
size_t BytesSincePoll = 0;

// After output the keyboard and the line are read on every so many bytes
// of chunks (each chunk while abort keys are watched); a key wait reads
// them always. Each read costs system calls; the line gathers as many
// bytes into one write, so keys are still read between any two of its
// writes.
constexpr size_t kOutputPollBytes = 8192;
// How long a key wait sleeps between polls when nothing arrives: the
// watchdogs run at least this often. Keys and a caller's hang-up wake the
// wait at once; the watchdogs count minutes, so a second is plenty, and an
// idle door costs next to no CPU.
constexpr int kIdlePollMs = 1000;

// Until the next poll of a key wait: on the virtual clock straight to the
// watchdogs' next minute (the wait skips there when nothing comes).
int IdleWaitMs() {
  int ms = MsUntilNextWatchdog();
  return platform::ClockIsVirtual() ? ms : std::min(ms, kIdlePollMs);
}

bool KeysQueued() {
  return !DoorState.LocalKeyQueue.empty() || !DoorState.RemoteKeyQueue.empty();
}

// The watchdogs' first and last steps of the input poll.
void RunWatchdogPass() {
  if (Watchdogs.Armed) RunTimeWatchdog();
}

// What the watchdogs after a chunk of output saw last: the clock reading
// the chunks share until the line writes, and the ticks (which the virtual
// clock moves without a new reading).
struct OutputPassSeen {
  int64_t ReadingNs = -1;
  uint32_t Ticks = 0;
};
OutputPassSeen LastOutputPass;

// True when the watchdogs would see what they saw after the chunk before:
// no new clock reading, and a carrier that says the same until it moves.
bool WatchdogsSawThisAlready() {
  OutputPassSeen now{platform::SharedRealNs(), platform::SharedTickCount()};
  bool same = now.ReadingNs == LastOutputPass.ReadingNs && now.Ticks == LastOutputPass.Ticks &&
              platform::LineCarrierHeld();
  LastOutputPass = now;
  return same;
}

void RunInactivityCheck(bool keysQueued) {
  if (Watchdogs.Armed) CheckInactivity(keysQueued);
}

// The kit's standing sources of every wait: the caller's line while its
// queue takes keys (a full queue leaves the bytes unread, so that no wait
// wakes for them), and the watchdogs at least once a second, also while
// the door waits for the line to take its output.
int CallerLineFd() {
  if (!DoorState.KitActive || DoorState.LocalCall) return -1;
  if (DoorState.RemoteKeyQueue.size() >= kKeyQueueLimit) return -1;
  return LineWaitFd() < 0 ? -1 : platform::LineReadFd();
}

int64_t WatchdogsDue() {
  if (!DoorState.KitActive || !Watchdogs.Armed) return -1;
  return platform::NowMs() + IdleWaitMs();
}

void RunWatchdogsInWait() {
  RunWatchdogPass();
  RunInactivityCheck(KeysQueued());
}

int64_t CallerKeyDue() {
  if (!DoorState.KitActive || DoorState.LocalCall) return -1;
  return CallerKeyDeadline(CallerKeys);
}

void DeliverCallerKey() {
  ExpireCallerKeys(CallerKeys, platform::NowMs(), DoorState.RemoteKeyQueue);
}

void WatchInEveryWait() {
  static const bool added = [] {
    platform::AddWaitSource({CallerLineFd, platform::LineReadAvailable, CallerKeyDue,
                             DeliverCallerKey, platform::LineLookedAt});
    platform::AddWaitSource({nullptr, nullptr, WatchdogsDue, RunWatchdogsInWait});
    return true;
  }();
  (void)added;
}

void RunSysopKey(uint8_t scan) {
  DoorState.SysopKeysEnabled = false;
  std::string abortKeys;
  abortKeys.swap(DoorState.AbortKeys);
  DoorState.SysopKeyTable[scan]();
  DoorState.AbortKeys = std::move(abortKeys);
  DoorState.SysopKeysEnabled = true;
}

void LocalExtendedKey(uint8_t scan) {
  bool pageKey = scan >= kScanF1 && scan <= kScanF10;
  if ((scan >= kScanF1 && scan <= kScanF7) || scan == kScanF10) {
    // Status line keys only.
  } else if (scan < kSysopKeySlots && DoorState.SysopKeyTable[scan] && DoorState.SysopKeysEnabled) {
    RunSysopKey(scan);
  } else if (scan != kScanF8 && scan != kScanF9) {
    DoorState.LocalKeyQueue += {'\0', static_cast<char>(scan)};
  }
  if (pageKey && !DoorState.DoorRunning) {
    DoorState.ChosenStatusPage = static_cast<uint8_t>(scan - 58);
    if (DoorState.ShowStatusPageHook) DoorState.ShowStatusPageHook(scan - 48);
  }
}

// The keys the look at the sources read (and those queued before).
void PollLocalKeyboard() {
  if (DoorState.LocalKeyQueue.size() >= kKeyQueueLimit || !platform::LocalKeyTaken()) return;
  uint8_t key = platform::ReadLocalKey();
  if (key != 0) {
    DoorState.LocalKeyQueue.push_back(static_cast<char>(key));
  } else {
    LocalExtendedKey(platform::ReadLocalKey());
  }
}

// One key from the caller per poll, of the bytes the look at the sources
// read: the bytes of a key sequence are taken together as far as they have
// come; the rest of one comes at later polls, and the wait's standing
// source delivers a lone ESC on time.
void PollCallerLine() {
  if (DoorState.LocalCall || DoorState.RemoteKeyQueue.size() >= kKeyQueueLimit) return;
  if (CallerKeys.Step == CallerKeyStep::Ground && !ByteTaken()) return;
  std::string keys;
  int64_t now = platform::NowMs();
  while (keys.empty() && ByteTaken()) FeedCallerByte(CallerKeys, ReceiveByte(), now, keys);
  ExpireCallerKeys(CallerKeys, now, keys);
  DoorState.RemoteKeyQueue += keys;
}

// The input poll's steps after a look at the sources (or a wait, which
// looks at them too): the watchdogs, the keys read into the queues.
bool TakeInput() {
  RunWatchdogPass();
  PollLocalKeyboard();
  PollCallerLine();
  bool queued = KeysQueued();
  RunInactivityCheck(queued);
  return queued;
}

// A key taken while abort keys are watched: a key of the set is put back
// at the end of its queue for the viewer to read.
bool TakeAbortKey() {
  uint8_t key = DeviceGetKey();
  if (key == 0) {
    DeviceGetKey();
    return false;
  }
  if (DoorState.AbortKeys.find(static_cast<char>(key)) == std::string::npos) return false;
  std::string& queue =
      DoorState.LastKeyWasLocal ? DoorState.LocalKeyQueue : DoorState.RemoteKeyQueue;
  queue.push_back(static_cast<char>(key));
  return true;
}

}  // namespace

void ResetKeyInput() {
  CallerKeys = CallerKeyDecoder{};
  BytesSincePoll = 0;
  LastOutputPass = {};
}

void PollAfterOutput(size_t chunkBytes) {
  if (!DoorState.KitActive) return;
  BytesSincePoll += chunkBytes;
  if (BytesSincePoll >= kOutputPollBytes || !DoorState.AbortKeys.empty()) {
    PollInput();
    return;
  }
  if (WatchdogsSawThisAlready()) return;
  RunWatchdogPass();
  RunInactivityCheck(KeysQueued());
}

bool PollInput() {
  if (!DoorState.KitActive) return platform::LocalKeyPressed();
  WatchInEveryWait();
  BytesSincePoll = 0;
  // One poll reads the keyboard and the line and, when the line has
  // nothing, stands for the carrier watchdog's look at it too.
  platform::LookAtSources();
  return TakeInput();
}

uint8_t DeviceGetKey() {
  if (!DoorState.KitActive) return platform::ReadLocalKey();
  // A wait looks at the keyboard and the line as the poll would: after one
  // the poll takes what it read.
  for (bool queued = PollInput(); !queued; queued = TakeInput()) {
    GiveUpTimeSlice();
    // A key the poll skipped (a status line key) may have more behind it;
    // what comes meanwhile wakes the wait at once.
    if (!platform::LocalKeyTaken() && !ByteTaken()) WaitForKitInput(IdleWaitMs());
  }
  std::string& remote = DoorState.RemoteKeyQueue;
  std::string& local = DoorState.LocalKeyQueue;
  if ((DoorState.RemoteExtendedPending && !remote.empty()) || local.empty()) {
    DoorState.RemoteExtendedPending = false;
    uint8_t key = static_cast<uint8_t>(remote.front());
    if (key == 0 && remote.size() > 1) DoorState.RemoteExtendedPending = true;
    remote.erase(0, 1);
    DoorState.LastKeyWasLocal = false;
    return key;
  }
  uint8_t key = static_cast<uint8_t>(local.front());
  local.erase(0, 1);
  DoorState.LastKeyWasLocal = true;
  return key;
}

void WaitForKitInput(int ms) {
  WatchInEveryWait();
  FlushLine();
  // The keyboard and the line come in as standing sources of the wait.
  platform::WaitForCaller({}, ms);
}

void DiscardPendingKeys() {
  while (PollInput()) GetKey();
}

void SetAbortKeys(std::string_view keys) {
  DoorState.AbortKeys = keys;
  if (!DoorState.LocalCall) WaitOutputDrained();
}

bool AbortRequested() {
  if (DoorState.AbortKeys.empty()) return PollInput();
  if (DoorState.AbortKeys[0] == '\0') return true;
  return PollInput() && TakeAbortKey();
}

uint8_t WaitForAbortKey() {
  while (!AbortRequested()) {
    if (!KeysQueued()) WaitForKitInput(IdleWaitMs());
  }
  uint8_t key = GetKey();
  if (!DoorState.LocalCall) PurgeOutput();
  DoorState.AbortKeys.clear();
  return key;
}

uint8_t GetKey() {
  return DoorState.KitActive ? DeviceGetKey() : platform::ReadLocalKey();
}

bool KeyWaiting() {
  return PollInput();
}

uint8_t WaitForKeyFrom(std::string_view accepted) {
  while (true) {
    uint8_t key = GetKey();
    if (key == 0) GetKey();  // the scan code of an extended key
    if (accepted.find(static_cast<char>(key)) != std::string_view::npos) return key;
  }
}

void GiveUpTimeSlice() {
  // The kit's waits block in the event loop; there is no multitasker to tell.
}

}  // namespace kit
