// The text device: output chunks through the pipeline, which also carries
// out what the text codes ask for, the input poll with its sysop-key
// dispatch and caller-key decoding, the key queues, abort keys and line
// input.
#include "kit/terminal/text_device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/avatar_stage.h"
#include "kit/terminal/caller_charset.h"
#include "kit/terminal/caller_keys.h"
#include "kit/terminal/delay_and_sound.h"
#include "kit/terminal/line.h"
#include "kit/terminal/local_ansi.h"
#include "kit/terminal/terminal_emulation.h"
#include "kit/terminal/text_codes.h"
#include "kit/terminal/watchdogs.h"
#include "platform/clock.h"
#include "platform/console_writer.h"
#include "platform/event_loop.h"
#include "platform/keyboard.h"
#include "platform/line_port.h"
#include "platform/local_screen.h"

namespace kit {

namespace {

constexpr uint8_t kScanF1 = 59, kScanF7 = 65, kScanF8 = 66, kScanF9 = 67, kScanF10 = 68;
// The caller's key sequence under way between polls.
CallerKeyDecoder CallerKeys;
// A text code under way between writes.
TextCodeState TextCodes;
// Output chunks since the key sources were last read.
unsigned ChunksSincePoll = 0;

// After output the keyboard and the line are read on every so many chunks
// (each chunk while abort keys are watched); a key wait reads them always.
// Each read costs system calls; the line gathers as many full chunks into
// one write, so keys are still read between any two of its writes.
constexpr unsigned kOutputPollEvery = 64;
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
    platform::AddWaitSource(
        {CallerLineFd, platform::LineReadAvailable, CallerKeyDue, DeliverCallerKey});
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

void PollLocalKeyboard() {
  if (DoorState.LocalKeyQueue.size() >= kKeyQueueLimit || !platform::LocalKeyPressed()) return;
  uint8_t key = platform::ReadLocalKey();
  if (key != 0) {
    DoorState.LocalKeyQueue.push_back(static_cast<char>(key));
  } else {
    LocalExtendedKey(platform::ReadLocalKey());
  }
}

// One key from the caller per poll: the bytes of a key sequence are taken
// together as far as they have come; the rest of one comes at later polls,
// and the wait's standing source delivers a lone ESC on time.
void PollCallerLine() {
  if (DoorState.LocalCall || DoorState.RemoteKeyQueue.size() >= kKeyQueueLimit) return;
  if (CallerKeys.Step == CallerKeyStep::Ground && !ByteWaiting()) return;
  std::string keys;
  int64_t now = platform::NowMs();
  while (keys.empty() && ByteWaiting()) FeedCallerByte(CallerKeys, ReceiveByte(), now, keys);
  ExpireCallerKeys(CallerKeys, now, keys);
  DoorState.RemoteKeyQueue += keys;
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

// The visible length of a centred chunk: codes removed, fields expanded.
size_t CentredLength(std::string_view chunk) {
  std::string fields, text;
  for (size_t i = 0; i < chunk.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(chunk[i]);
    if (b == '`') {
      while (i + 1 < chunk.size() && IsBacktickCodeChar(chunk[i + 1])) ++i;
      if (i + 1 < chunk.size() && chunk[i + 1] == ':') ++i;
    } else if ((b == 6 || b == 11) && i + 1 < chunk.size()) {
      fields = ControlFieldValue(b, static_cast<uint8_t>(chunk[i + 1])) + fields;
      ++i;
    } else {
      text.push_back(static_cast<char>(b));
    }
  }
  std::string visible = fields + text;
  visible = visible.substr(0, visible.find('\n'));
  visible = visible.substr(0, visible.find('\r'));
  return visible.size();
}

// Bytes that some stage acts on; every other byte passes the stages as it
// is while neither stage is collecting a sequence.
std::array<bool, 256> StageBytes() {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b] = StartsAvatarCode(static_cast<uint8_t>(b)) || StartsTextCode(static_cast<uint8_t>(b));
  }
  return table;
}
const std::array<bool, 256> kStageBytes = StageBytes();

// Whether eight bytes may hold a stage byte: every one is a backtick or
// below 27 (ESC, which no stage takes, is the first byte above them).
bool MayHoldStageByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  uint64_t below27 = (word - kOnes * 27) & ~word & kHigh;
  uint64_t backtick = word ^ (kOnes * '`');
  return (below27 | ((backtick - kOnes) & ~backtick & kHigh)) != 0;
}

// The length of the run at the start of bytes that no stage changes.
size_t PlainRun(std::string_view bytes) {
  if (!OutputStagesIdle()) return 0;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t run = 0;
  // Eight bytes at a time: stage bytes are rare, line ends in most chunks.
  for (uint64_t word; run + 8 <= bytes.size(); run += 8) {
    std::memcpy(&word, data + run, 8);
    if (MayHoldStageByte(word)) break;
  }
  while (run < bytes.size() && !kStageBytes[data[run]]) ++run;
  return run;
}

// Bytes to the caller and onto the local screen. The PC wraps as soon as a
// character fills the row's last column; a UTF-8 caller's terminal, of the
// xterm family, defers that wrap, so it is told CR LF there to stay on the
// PC's row.
void SendAndShow(std::string_view bytes) {
  if (!Utf8Caller()) {
    SendString(bytes);
    LocalWrite(bytes);
    return;
  }
  while (!bytes.empty()) {
    platform::ConsoleRun run = LocalWriteUntilWrap(bytes);
    SendString(bytes.substr(0, run.Written));
    if (run.Wrapped) SendString("\r\n");
    bytes.remove_prefix(run.Written);
  }
}

// ---- What the text codes ask for ------------------------------------

constexpr int kMaxRepeat = 255;

bool IsRelative(std::string_view number) {
  std::string t = Trim(number);
  return !t.empty() && (t[0] == '+' || t[0] == '-');
}

// A coordinate from a code: relative to `current` when signed, at least 1.
int Coordinate(std::string_view number, int current) {
  int n = TextToNumber(number);
  if (IsRelative(number)) n += current;
  return std::max(n, 1);
}

// Splits "x,y"; without a comma both numbers are 0.
std::pair<std::string_view, std::string_view> SplitPair(std::string_view argument) {
  size_t comma = argument.find(',');
  if (comma == std::string_view::npos) return {"0", "0"};
  return {argument.substr(0, comma), argument.substr(comma + 1)};
}

// A backtick code: its letter, then its argument.
void RunBacktickCommand(std::string_view code) {
  std::string_view argument = code.substr(1);
  auto [first, second] = SplitPair(argument);
  switch (UpCaseChar(code[0])) {
    case 'A':
      if (CallerEmulation() != Emulation::Plain) {
        platform::SetTextAttr(static_cast<uint8_t>(TextToNumber(argument)));
        SendColour();
      }
      break;
    case 'B':
      SetBackground(static_cast<uint8_t>(TextToNumber(argument)));
      break;
    case 'F':
      SetForeground(static_cast<uint8_t>(TextToNumber(argument)));
      break;
    case 'D':
      // The count is one byte, as AVATAR sends it: a code cannot make a
      // display file print a million characters.
      RepeatChar(static_cast<uint8_t>(TextToNumber(first)),
                 std::clamp(TextToNumber(second), 0, kMaxRepeat));
      break;
    case 'E':
      ClearToEndOfLine();
      break;
    case 'G':
      MoveCursor(Coordinate(first, WhereColumn()), Coordinate(second, WhereRow()));
      break;
    case 'H':
      HighIntensity();
      break;
    case 'L':
      LowIntensity();
      break;
    case 'S':
      ClearScreen();
      break;
    case 'X':
      MoveCursor(Coordinate(argument, WhereColumn()), WhereRow());
      break;
    case 'Y':
      MoveCursor(WhereColumn(), Coordinate(argument, WhereRow()));
      break;
    default:  // 'C' marks a centred write and does nothing here
      break;
  }
}

// A display file that names display files is followed only so deep, so a
// file that shows itself ends.
constexpr int kDisplayFileNesting = 8;
int DisplayFileDepth = 0;

void ShowDisplayFileCode(const std::string& name) {
  if (!DoorState.ShowDisplayFileHook || DisplayFileDepth >= kDisplayFileNesting) return;
  ++DisplayFileDepth;
  if (DoorState.DisplayActive) {
    DoorState.ShowDisplayFileHook(name, "", DoorState.DisplayMode);
  } else {
    DoorState.ShowDisplayFileHook(name, "sS", 1);
  }
  --DisplayFileDepth;
}

void RunCommandCode(const std::string& command) {
  ScreenSave save = SaveScreenRect(1, 1, platform::kScreenColumns, platform::kScreenRows);
  platform::ClearWindow();
  if (DoorState.RunCommandHook) DoorState.RunCommandHook(command);
  RestoreScreenRect(save);
}

// Runs at the place of the code in the output, so that waits and display
// files come between the text before and after it.
void DoTextCodeEffect(const TextCodeOutput& code) {
  switch (code.Effect) {
    case TextCodeEffect::None:
      break;
    case TextCodeEffect::WaitForEnter:
      WaitForKeyFrom("\r");
      break;
    case TextCodeEffect::Bell:
      SendByte(7);
      break;
    case TextCodeEffect::PauseASecond:
      KitDelay(1000);
      break;
    case TextCodeEffect::DropCarrier:
      if (!DoorState.LocalCall) SetDtr(false);
      break;
    case TextCodeEffect::ClearToEndOfLine:
      ClearToEndOfLine();
      break;
    case TextCodeEffect::SetColour:
      platform::SetTextAttr(code.Colour);
      SendColour();
      break;
    case TextCodeEffect::BacktickCommand:
      RunBacktickCommand(code.Argument);
      break;
    case TextCodeEffect::ShowDisplayFile:
      ShowDisplayFileCode(code.Argument);
      break;
    case TextCodeEffect::RunCommand:
      RunCommandCode(code.Argument);
      break;
  }
}

// One byte through abort watching, the avatar stage and the text codes.
void OutputByte(uint8_t b) {
  if (!DoorState.AbortKeys.empty()) {
    if (DoorState.AbortKeys[0] == '\0') return;
    if (PollInput() && TakeAbortKey()) DoorState.AbortKeys.insert(0, 1, '\0');
  }
  for (char q : AvatarStage(b)) {
    TextCodeOutput code = ExpandTextCode(TextCodes, static_cast<uint8_t>(q));
    DoTextCodeEffect(code);
    SendAndShow(code.Text);
  }
}

// The poll after an output chunk: watchdogs always, the key sources on
// every few chunks.
void PollAfterOutput() {
  if (!DoorState.KitActive) return;
  if (++ChunksSincePoll >= kOutputPollEvery || !DoorState.AbortKeys.empty()) {
    PollInput();
    return;
  }
  RunWatchdogPass();
  RunInactivityCheck(KeysQueued());
}

bool IsCentred(std::string_view chunk) {
  return chunk.size() >= 3 && chunk[0] == '`' && UpCaseChar(chunk[1]) == 'C' && chunk[2] == ':';
}

}  // namespace

void ResetTextDevice() {
  CallerKeys = CallerKeyDecoder{};
  TextCodes = TextCodeState{};
  DisplayFileDepth = 0;
  ChunksSincePoll = 0;
}

bool OutputStagesIdle() {
  return AvatarIdle() && TextCodesIdle(TextCodes);
}

void ProcessOutputChunk(std::string_view chunk) {
  if (IsCentred(chunk)) {
    size_t length = CentredLength(chunk);
    int column = length <= 80 ? 41 - static_cast<int>(length / 2) : 1;
    MoveCursor(column, WhereRow());
  }
  std::string_view bytes = chunk;
  while (!bytes.empty()) {
    if (DoorState.AbortKeys.empty()) {
      // A run that no stage changes goes to the caller in one piece.
      if (size_t run = PlainRun(bytes); run > 0) {
        SendAndShow(bytes.substr(0, run));
        bytes.remove_prefix(run);
        continue;
      }
    }
    OutputByte(static_cast<uint8_t>(bytes.front()));
    bytes.remove_prefix(1);
  }
  EndOfChunk();
}

void DeviceWrite(std::string_view text) {
  do {
    std::string_view chunk = text.substr(0, kChunkSize);
    text.remove_prefix(chunk.size());
    // The checks after the chunk share the clock reading of the chunks
    // before it until the line writes.
    platform::SharedClockReading reading;
    ProcessOutputChunk(chunk);
    PollAfterOutput();
  } while (!text.empty());
}

bool PollInput() {
  if (!DoorState.KitActive) return platform::LocalKeyPressed();
  WatchInEveryWait();
  ChunksSincePoll = 0;
  RunWatchdogPass();
  PollLocalKeyboard();
  PollCallerLine();
  bool queued = KeysQueued();
  RunInactivityCheck(queued);
  return queued;
}

uint8_t DeviceGetKey() {
  if (!DoorState.KitActive) return platform::ReadLocalKey();
  while (!PollInput()) {
    GiveUpTimeSlice();
    // A key the poll skipped (a status line key) may have more behind it.
    if (!platform::LocalKeyPressed() && !ByteWaiting()) WaitForKitInput(IdleWaitMs());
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

std::string ReadInputLine() {
  std::string line;
  while (true) {
    uint8_t key = GetKey();
    if (key == 0) {
      GetKey();
    } else if (key == 8) {
      if (!line.empty()) {
        line.pop_back();
        Write("\b \b");
      }
    } else if (key == 13) {
      Write("\r\n");
      return line;
    } else if (key >= 32 && line.size() < kInputLineLimit) {
      WriteCallerText(std::string(1, static_cast<char>(key)));
      line.push_back(static_cast<char>(key));
    }
  }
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

void Write(std::string_view text) {
  if (DoorState.KitActive) {
    DeviceWrite(text);
  } else {
    platform::ConsoleWrite(text);
  }
}

void WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  Write(line);
}

void WriteCallerText(std::string_view text) {
  Write(CallerText(text));
}

void WriteCallerLine(std::string_view text) {
  WriteLine(CallerText(text));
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

}  // namespace kit
