// The text-code interpreter. Each kind of code collects its bytes in
// DoorState.TextCodes, which say the interpreter's step; ExpandTextCode
// switches on it, and each finished code is carried out by a small
// function apart from the collecting.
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
constexpr size_t kNameLimit = 81;
constexpr char kMarker = 'x';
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

// A byte while a backtick code is collected; returns what to print.
std::string BacktickByte(char b) {
  std::string& code = Codes().BacktickCode;
  bool valid = b == kBacktick || b == ':' || IsBacktickCodeChar(b);
  if (!valid) {
    std::string text = code + b;
    code.clear();
    return text;
  }
  if (code.size() == kBacktickCodeLimit) {
    // Too long for any code: what was typed is text.
    std::string text = code + b;
    code.clear();
    return text;
  }
  code.push_back(b);
  bool wellFormed = code.size() == 1 || (code.size() == 2 && IsCommandLetter(code[1])) ||
                    (code.size() > 2 && (IsArgumentChar(code.back()) || code.back() == ':'));
  if (!wellFormed) {
    std::string text = code == "``" ? std::string(1, kBacktick) : code;
    code.clear();
    return text;
  }
  if (b != ':') return {};
  std::string body = code.substr(1, code.size() - 2);
  code.clear();
  RunBacktickCommand(body[0], std::string_view(body).substr(1));
  return {};
}

// A display file that names display files is followed only so deep, so a
// file that shows itself ends.
constexpr int kDisplayFileNesting = 8;

void ShowDisplayFileCode(const std::string& name) {
  int& depth = Codes().DisplayFileDepth;
  if (!DoorState.ShowDisplayFileHook || depth >= kDisplayFileNesting) return;
  ++depth;
  if (DoorState.DisplayActive) {
    DoorState.ShowDisplayFileHook(name, "", DoorState.DisplayMode);
  } else {
    DoorState.ShowDisplayFileHook(name, "sS", 1);
  }
  --depth;
}

void RunCommandCode(const std::string& command) {
  ScreenSave save = SaveScreenRect(1, 1, platform::kScreenColumns, platform::kScreenRows);
  platform::ClearWindow();
  if (DoorState.RunCommandHook) DoorState.RunCommandHook(command);
  RestoreScreenRect(save);
}

// A byte while a name (display file or command) is collected up to '|',
// which hands the complete name to `done`.
void NameByte(std::string& code, char b, void (*done)(const std::string&)) {
  if (b != '|') {
    if (code.size() < kNameLimit) code.push_back(b);
    return;
  }
  std::string name = code.substr(1);
  code.clear();
  done(name);
}

void ColourByte(char b) {
  std::string& code = Codes().ColourCode;
  code.push_back(UpCaseChar(b));
  if (code.size() < 3) return;
  platform::SetTextAttr(HexToByte(code.substr(1)));
  code.clear();
  SendColour();
}

std::string TextNumberByte(char b) {
  std::string& code = Codes().TextNumberCode;
  code.push_back(UpCaseChar(b));
  if (code.size() < 4) return {};
  int number = TextToNumber(code.substr(1));
  code.clear();
  return GetText(static_cast<uint16_t>(number));
}

// A ^K letter that acts rather than prints.
bool SystemAction(char b) {
  switch (b) {
    case 'X':
      if (!DoorState.LocalCall) SetDtr(false);
      return true;
    case '[':
      Codes().ColourCode = kMarker;
      return true;
    case '\\':
      ClearToEndOfLine();
      return true;
    case ']':
      Codes().TextNumberCode = kMarker;
      return true;
    case '!':
      Codes().DisplayFileCode = kMarker;
      return true;
    default:
      return false;
  }
}

// Which code takes the next byte; the codes collected so far say it, in
// this order of precedence.
enum class TextCodeStep {
  Ground,           // outside every code
  Backtick,         // a backtick code
  DisplayFileName,  // ^K ! and a name up to '|'
  CommandLine,      // ^X and a command up to '|'
  Colour,           // ^K [ and two hex digits
  TextNumber,       // ^K ] and three digits
  SystemField,      // ^K: its letter
  CallerField,      // ^F: its letter
};

TextCodeStep CurrentStep(const TextCodeState& c) {
  if (!c.BacktickCode.empty()) return TextCodeStep::Backtick;
  if (!c.DisplayFileCode.empty()) return TextCodeStep::DisplayFileName;
  if (!c.CommandCode.empty()) return TextCodeStep::CommandLine;
  if (!c.ColourCode.empty()) return TextCodeStep::Colour;
  if (!c.TextNumberCode.empty()) return TextCodeStep::TextNumber;
  if (c.ControlKPending) return TextCodeStep::SystemField;
  if (c.ControlFPending) return TextCodeStep::CallerField;
  return TextCodeStep::Ground;
}

// A byte outside every code.
std::string PlainByte(char b) {
  switch (b) {
    case 1:  // ^A: wait for Enter
      WaitForKeyFrom("\r");
      return {};
    case 6:
      Codes().ControlFPending = true;
      return {};
    case 11:
      Codes().ControlKPending = true;
      return {};
    case 7:  // the caller's bell only
      SendByte(7);
      return {};
    case 23:  // ^W: a second's pause
      KitDelay(1000);
      return {};
    case 24:  // ^X: a command, where the BBS allows them
      if (DoorState.ConfigRec.CommandCodeAllowed) Codes().CommandCode = kMarker;
      return {};
    case 26:
      return {};
    default:
      return std::string(1, b);
  }
}

}  // namespace

bool TextCodesIdle() {
  return CurrentStep(Codes()) == TextCodeStep::Ground;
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
  char b = static_cast<char>(byte);
  TextCodeState& codes = Codes();
  if (b == kBacktick) return BacktickByte(b);
  switch (CurrentStep(codes)) {
    case TextCodeStep::Backtick:
      return BacktickByte(b);
    case TextCodeStep::DisplayFileName:
      NameByte(codes.DisplayFileCode, b, ShowDisplayFileCode);
      return {};
    case TextCodeStep::CommandLine:
      NameByte(codes.CommandCode, b, RunCommandCode);
      return {};
    case TextCodeStep::Colour:
      ColourByte(b);
      return {};
    case TextCodeStep::TextNumber:
      return TextNumberByte(b);
    case TextCodeStep::SystemField:
      codes.ControlKPending = false;
      if (SystemAction(b)) return {};
      return SystemField(byte);
    case TextCodeStep::CallerField:
      codes.ControlFPending = false;
      return CallerField(static_cast<uint8_t>(UpCaseChar(b)));
    case TextCodeStep::Ground:
      break;
  }
  return PlainByte(b);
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
