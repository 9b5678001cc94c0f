// The text device: output chunks through the pipeline, which also carries
// out what the text codes ask for, the cursor moves and clears that write
// text, and line input.
#include "kit/terminal/text_device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/avatar_stage.h"
#include "kit/terminal/caller_charset.h"
#include "kit/terminal/delay_and_sound.h"
#include "kit/terminal/key_input.h"
#include "kit/terminal/line.h"
#include "kit/terminal/local_ansi.h"
#include "kit/terminal/node_messages.h"
#include "kit/terminal/terminal_emulation.h"
#include "kit/terminal/text_codes.h"
#include "platform/byte_block.h"
#include "platform/clock.h"
#include "platform/console_writer.h"
#include "platform/local_screen.h"

namespace kit {

namespace {

// A text code under way between writes.
TextCodeState TextCodes;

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

// The length of the run at the start of bytes that no stage changes.
size_t PlainRun(std::string_view bytes) {
  if (!OutputStagesIdle()) return 0;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 16) {
    size_t run = 0;
    while (run < size && !kStageBytes[data[run]]) ++run;
    return run;
  }
  // Sixteen bytes at a time, the last block ending with the bytes. Every
  // stage byte is a backtick or below 27 (ESC, which no stage takes, is
  // the first byte above them): only those are looked up.
  for (size_t at = 0;;) {
    size_t block = std::min(at, size - 16);
    platform::ByteBlock b = platform::LoadBlock(data + block);
    platform::ByteMask candidates = b < 27 || b == static_cast<uint8_t>('`');
    for (int k; (k = platform::FirstMarked(candidates)) < 16; candidates[k] = false) {
      if (block + k >= at && kStageBytes[data[block + k]]) return block + k;
    }
    if (block + 16 == size) return size;
    at = block + 16;
  }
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
  platform::ConsoleRun run = LocalWriteUntilWrap(bytes);
  if (run.Written == bytes.size() && !run.Wrapped) {
    SendString(bytes);
    return;
  }
  static std::string wrapped;
  wrapped.clear();
  while (true) {
    wrapped.append(bytes.data(), run.Written);
    if (run.Wrapped) wrapped += "\r\n";
    bytes.remove_prefix(run.Written);
    if (bytes.empty()) break;
    run = LocalWriteUntilWrap(bytes);
  }
  SendString(wrapped);
}

constexpr char kAvatarLead = 22;  // ^V

void ClearScreenOnce() {
  Write({});
  Write(":\b \b");
  platform::SetTextAttr(3);
  DoorState.RemoteAttr = 3;
  platform::ClearWindow();
  if (CallerEmulation() == Emulation::Ansi) {
    SendString("\x1b[0;36m\x1b[2J\x1b[H");
  } else {
    DoorState.AvatarInsertMode = false;
    SendString(std::string{kAvatarLead, 1, 3, 12});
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
    if (AbortRequested()) DoorState.AbortKeys.insert(0, 1, '\0');
  }
  for (char q : AvatarStage(b, Write)) {
    TextCodeOutput code = ExpandTextCode(TextCodes, static_cast<uint8_t>(q));
    DoTextCodeEffect(code);
    SendAndShow(code.Text);
  }
}

bool IsCentred(std::string_view chunk) {
  return chunk.size() >= 3 && chunk[0] == '`' && UpCaseChar(chunk[1]) == 'C' && chunk[2] == ':';
}

}  // namespace

void ResetTextDevice() {
  TextCodes = TextCodeState{};
  DisplayFileDepth = 0;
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
    PollAfterOutput(chunk.size());
  } while (!text.empty());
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

void MoveCursor(int column, int row) {
  if (!DoorState.KitActive) {
    platform::GotoXY(column, row);
    return;
  }
  int x = std::clamp(column, 1, platform::kScreenColumns);
  int y = std::clamp(row, 1, StatusLineShown() ? 23 : platform::kScreenRows);
  int fromX = WhereColumn(), fromY = WhereRow();
  if (x == fromX && y == fromY) return;
  Emulation emulation = CallerEmulation();
  if (emulation == Emulation::Plain) {
    Write(PlainCursorText(fromX, fromY, x, y));
    return;
  }
  if (emulation == Emulation::Avatar) DoorState.AvatarInsertMode = false;
  SendString(CursorSequence(fromX, fromY, x, y, emulation, platform::Screen.Wrapped));
  platform::GotoXY(x, y);
}

void ClearScreen() {
  if (!DoorState.KitActive) {
    platform::ClearWindow();
    return;
  }
  ClearScreenOnce();
  while (ShowNodeMessages()) ClearScreenOnce();
}

void ClearToEndOfLine() {
  platform::ClearToEndOfLine();
  if (!DoorState.KitActive) return;
  switch (CallerEmulation()) {
    case Emulation::Avatar:
      DoorState.AvatarInsertMode = false;
      SendString(std::string{kAvatarLead, 7});
      break;
    case Emulation::Ansi:
      SendString("\x1b[K");
      break;
    case Emulation::Plain:
      if (WhereColumn() < platform::kScreenColumns) {
        Write(std::string(platform::kScreenColumns - WhereColumn(), ' '));
      }
      break;
  }
}

void RepeatChar(uint8_t ch, int count) {
  if (CallerEmulation() == Emulation::Avatar && DoorState.KitActive) {
    while (count > 2) {
      int n = std::min(count, 255);
      Write(std::string{25, static_cast<char>(ch), static_cast<char>(n)});
      count -= n;
    }
  }
  if (count > 0) Write(std::string(static_cast<size_t>(count), static_cast<char>(ch)));
}

bool ShowNodeMessages() {
  std::optional<std::vector<std::string>> lines = ReadNodeMessages();
  if (!lines) return false;
  for (std::string_view line : *lines) {
    size_t start = 0;
    for (size_t wait; (wait = line.find('\x01', start)) != std::string::npos; start = wait + 1) {
      Write(line.substr(start, wait - start));
      WaitForKeyFrom("\r");
    }
    WriteLine(line.substr(start));
  }
  // The clear that follows looks for this file again; only a file that is
  // gone ends that.
  return EraseNodeMessages();
}

}  // namespace kit
