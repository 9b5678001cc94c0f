// The text-code interpreter: one transition table from its step and a byte
// to the next step, and small actions that collect a code's bytes and carry
// out each finished code. A backtick code may come inside any other code;
// the step in hand resumes after it.
#include "kit/terminal/text_codes.h"

#include <algorithm>
#include <utility>

#include "kit/bbs/door_state.h"
#include "kit/bbs/language.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/delay_and_sound.h"
#include "kit/terminal/line.h"
#include "kit/terminal/terminal_emulation.h"
#include "kit/terminal/text_device.h"
#include "kit/terminal/text_fields.h"
#include "platform/local_screen.h"

namespace kit {

namespace {

constexpr char kBacktick = '`';
constexpr size_t kBacktickCodeLimit = 10;
constexpr size_t kNameLimit = 80;
constexpr int kMaxRepeat = 255;

TextCodeState& Codes() {
  return DoorState.TextCodes;
}

bool IsCommandLetter(char c) {
  c = UpCaseChar(c);
  return (c >= 'A' && c <= 'H') || c == 'L' || c == 'S' || c == 'X' || c == 'Y';
}

bool IsArgumentChar(char c) {
  return c == '+' || c == ',' || c == '-' || (c >= '0' && c <= '9');
}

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

void RunBacktickCommand(char command, std::string_view argument) {
  auto [first, second] = SplitPair(argument);
  switch (UpCaseChar(command)) {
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

// ---- Actions ------------------------------------------------------------

// An action gets the step the byte came in and returns what to print. The
// table has set the next step before it runs, so a code whose action writes
// (a display file, say) finds the interpreter in the step it goes on in.
using TextCodeAction = std::string (*)(TextCodeState&, TextCodeStep from, char b);

std::string Print(TextCodeState&, TextCodeStep, char b) {
  return std::string(1, b);
}

std::string WaitForEnter(TextCodeState&, TextCodeStep, char) {
  WaitForKeyFrom("\r");
  return {};
}

// The caller's bell only.
std::string Bell(TextCodeState&, TextCodeStep, char) {
  SendByte(7);
  return {};
}

std::string PauseASecond(TextCodeState&, TextCodeStep, char) {
  KitDelay(1000);
  return {};
}

// ^X starts a command only where the BBS allows them.
std::string StartCommand(TextCodeState& codes, TextCodeStep, char) {
  if (DoorState.ConfigRec.CommandCodeAllowed) codes.Step = TextCodeStep::CommandLine;
  return {};
}

std::string DropCarrier(TextCodeState&, TextCodeStep, char) {
  if (!DoorState.LocalCall) SetDtr(false);
  return {};
}

std::string EraseToEndOfLine(TextCodeState&, TextCodeStep, char) {
  ClearToEndOfLine();
  return {};
}

std::string SystemFieldValue(TextCodeState&, TextCodeStep, char b) {
  return SystemField(static_cast<uint8_t>(b));
}

std::string CallerFieldValue(TextCodeState&, TextCodeStep, char b) {
  return CallerField(static_cast<uint8_t>(UpCaseChar(b)));
}

std::string StartBacktick(TextCodeState& codes, TextCodeStep from, char) {
  codes.Resume = from;
  codes.BacktickCode = kBacktick;
  return {};
}

// A byte of a backtick code; a byte that makes it no code prints it as text.
std::string BacktickByte(TextCodeState& codes, TextCodeStep, char b) {
  std::string& code = codes.BacktickCode;
  auto end = [&](std::string text) {
    code.clear();
    codes.Step = codes.Resume;
    return text;
  };
  bool valid = b == kBacktick || b == ':' || IsBacktickCodeChar(b);
  // Too long for any code: what was typed is text.
  if (!valid || code.size() == kBacktickCodeLimit) return end(code + b);
  code.push_back(b);
  bool wellFormed = (code.size() == 2 && IsCommandLetter(code[1])) ||
                    (code.size() > 2 && (IsArgumentChar(code.back()) || code.back() == ':'));
  if (!wellFormed) return end(code == "``" ? std::string(1, kBacktick) : code);
  if (b != ':') return {};
  std::string body = code.substr(1, code.size() - 2);
  end({});
  RunBacktickCommand(body[0], std::string_view(body).substr(1));
  return {};
}

// Two hex digits make the colour.
std::string ColourByte(TextCodeState& codes, TextCodeStep, char b) {
  codes.Code.push_back(UpCaseChar(b));
  if (codes.Code.size() < 2) return {};
  uint8_t attr = HexToByte(codes.Code);
  codes.Code.clear();
  codes.Step = TextCodeStep::Ground;
  platform::SetTextAttr(attr);
  SendColour();
  return {};
}

// Three digits name a language text.
std::string TextNumberByte(TextCodeState& codes, TextCodeStep, char b) {
  codes.Code.push_back(UpCaseChar(b));
  if (codes.Code.size() < 3) return {};
  int number = TextToNumber(codes.Code);
  codes.Code.clear();
  codes.Step = TextCodeStep::Ground;
  return GetText(static_cast<uint16_t>(number));
}

// A byte of a display file's or command's name, up to its '|'.
std::string NameByte(TextCodeState& codes, TextCodeStep, char b) {
  if (codes.Code.size() < kNameLimit) codes.Code.push_back(b);
  return {};
}

std::string TakeName(TextCodeState& codes) {
  std::string name = std::move(codes.Code);
  codes.Code.clear();
  return name;
}

// A display file that names display files is followed only so deep, so a
// file that shows itself ends.
constexpr int kDisplayFileNesting = 8;

std::string ShowDisplayFileCode(TextCodeState& codes, TextCodeStep, char) {
  std::string name = TakeName(codes);
  int& depth = codes.DisplayFileDepth;
  if (!DoorState.ShowDisplayFileHook || depth >= kDisplayFileNesting) return {};
  ++depth;
  if (DoorState.DisplayActive) {
    DoorState.ShowDisplayFileHook(name, "", DoorState.DisplayMode);
  } else {
    DoorState.ShowDisplayFileHook(name, "sS", 1);
  }
  --depth;
  return {};
}

std::string RunCommandCode(TextCodeState& codes, TextCodeStep, char) {
  std::string command = TakeName(codes);
  ScreenSave save = SaveScreenRect(1, 1, platform::kScreenColumns, platform::kScreenRows);
  platform::ClearWindow();
  if (DoorState.RunCommandHook) DoorState.RunCommandHook(command);
  RestoreScreenRect(save);
  return {};
}

// ---- The transition table ----------------------------------------------

struct TextCodeTransition {
  TextCodeStep From;
  uint8_t First, Last;
  TextCodeAction Action;  // may be null
  TextCodeStep To;        // an action may choose another
};

using S = TextCodeStep;

// First match wins; every step ends in a catch-all row.
constexpr TextCodeTransition kTransitions[] = {
    {S::Ground, '`', '`', StartBacktick, S::Backtick},
    {S::Ground, 1, 1, WaitForEnter, S::Ground},  // ^A: wait for Enter
    {S::Ground, 6, 6, nullptr, S::CallerField},
    {S::Ground, 7, 7, Bell, S::Ground},
    {S::Ground, 11, 11, nullptr, S::SystemField},
    {S::Ground, 23, 23, PauseASecond, S::Ground},  // ^W
    {S::Ground, 24, 24, StartCommand, S::Ground},
    {S::Ground, 26, 26, nullptr, S::Ground},
    {S::Ground, 0x00, 0xFF, Print, S::Ground},

    {S::Backtick, 0x00, 0xFF, BacktickByte, S::Backtick},

    {S::DisplayFileName, '`', '`', StartBacktick, S::Backtick},
    {S::DisplayFileName, '|', '|', ShowDisplayFileCode, S::Ground},
    {S::DisplayFileName, 0x00, 0xFF, NameByte, S::DisplayFileName},

    {S::CommandLine, '`', '`', StartBacktick, S::Backtick},
    {S::CommandLine, '|', '|', RunCommandCode, S::Ground},
    {S::CommandLine, 0x00, 0xFF, NameByte, S::CommandLine},

    {S::Colour, '`', '`', StartBacktick, S::Backtick},
    {S::Colour, 0x00, 0xFF, ColourByte, S::Colour},

    {S::TextNumber, '`', '`', StartBacktick, S::Backtick},
    {S::TextNumber, 0x00, 0xFF, TextNumberByte, S::TextNumber},

    // A ^K letter that acts rather than prints; the others are fields.
    {S::SystemField, '`', '`', StartBacktick, S::Backtick},
    {S::SystemField, 'X', 'X', DropCarrier, S::Ground},
    {S::SystemField, '[', '[', nullptr, S::Colour},
    {S::SystemField, '\\', '\\', EraseToEndOfLine, S::Ground},
    {S::SystemField, ']', ']', nullptr, S::TextNumber},
    {S::SystemField, '!', '!', nullptr, S::DisplayFileName},
    {S::SystemField, 0x00, 0xFF, SystemFieldValue, S::Ground},

    {S::CallerField, '`', '`', StartBacktick, S::Backtick},
    {S::CallerField, 0x00, 0xFF, CallerFieldValue, S::Ground},
};

const TextCodeTransition& FindTransition(TextCodeStep step, uint8_t byte) {
  for (const TextCodeTransition& t : kTransitions) {
    if (t.From == step && byte >= t.First && byte <= t.Last) return t;
  }
  // Not reached: every step ends in a catch-all row.
  static constexpr TextCodeTransition kPrint{S::Ground, 0x00, 0xFF, Print, S::Ground};
  return kPrint;
}

}  // namespace

bool TextCodesIdle() {
  return Codes().Step == TextCodeStep::Ground;
}

bool StartsTextCode(uint8_t b) {
  return b == kBacktick || b == 1 || b == 6 || b == 7 || b == 11 || b == 23 || b == 24 || b == 26;
}

bool IsBacktickCodeChar(char c) {
  return IsArgumentChar(c) || IsCommandLetter(c);
}

std::string ControlFieldValue(uint8_t kind, uint8_t letter) {
  if (kind == 6) return CallerField(static_cast<uint8_t>(UpCaseChar(static_cast<char>(letter))));
  if (kind == 11) return SystemField(letter);
  return {};
}

std::string ExpandTextCode(uint8_t byte) {
  TextCodeState& codes = Codes();
  const TextCodeTransition& t = FindTransition(codes.Step, byte);
  TextCodeStep from = codes.Step;
  codes.Step = t.To;
  if (t.Action == nullptr) return {};
  return t.Action(codes, from, static_cast<char>(byte));
}

std::string EscapeCallerText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : LineText(text)) {
    if (c == kBacktick) escaped.push_back(kBacktick);
    escaped.push_back(c);
  }
  return escaped;
}

std::string CallerText(std::string_view text) {
  // Before the kit starts nothing runs text codes: the text stays as it is.
  return DoorState.KitActive ? EscapeCallerText(text) : std::string(text);
}

void WriteCallerText(std::string_view text) {
  Write(CallerText(text));
}

void WriteCallerLine(std::string_view text) {
  WriteLine(CallerText(text));
}

}  // namespace kit
