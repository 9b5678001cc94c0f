// The text-code interpreter: one transition table from its step and a byte
// to the next step, and small actions that collect a code's bytes and say
// what each finished code prints or asks to be done. A backtick code may
// come inside any other code; the step in hand resumes after it.
#include "kit/terminal/text_codes.h"

#include <utility>

#include "kit/bbs/door_state.h"
#include "kit/bbs/language.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/text_fields.h"

namespace kit {

namespace {

constexpr char kBacktick = '`';
constexpr size_t kBacktickCodeLimit = 10;
constexpr size_t kNameLimit = 80;

bool IsCommandLetter(char c) {
  c = UpCaseChar(c);
  return (c >= 'A' && c <= 'H') || c == 'L' || c == 'S' || c == 'X' || c == 'Y';
}

bool IsArgumentChar(char c) {
  return c == '+' || c == ',' || c == '-' || (c >= '0' && c <= '9');
}

// ---- Actions ------------------------------------------------------------

// An action gets the step the byte came in and fills in what the byte
// makes. The table has set the next step and the row's effect before it
// runs.
using TextCodeAction = void (*)(TextCodeState&, TextCodeStep from, char b, TextCodeOutput& out);

void Print(TextCodeState&, TextCodeStep, char b, TextCodeOutput& out) {
  out.Text.assign(1, b);
}

// ^X starts a command only where the BBS allows them.
void StartCommand(TextCodeState& codes, TextCodeStep, char, TextCodeOutput&) {
  if (DoorState.ConfigRec.CommandCodeAllowed) codes.Step = TextCodeStep::CommandLine;
}

void SystemFieldValue(TextCodeState&, TextCodeStep, char b, TextCodeOutput& out) {
  out.Text = SystemField(static_cast<uint8_t>(b));
}

void CallerFieldValue(TextCodeState&, TextCodeStep, char b, TextCodeOutput& out) {
  out.Text = CallerField(static_cast<uint8_t>(UpCaseChar(b)));
}

void StartBacktick(TextCodeState& codes, TextCodeStep from, char, TextCodeOutput&) {
  codes.Resume = from;
  codes.BacktickCode = kBacktick;
}

// A byte of a backtick code; a byte that makes it no code prints it as text.
void BacktickByte(TextCodeState& codes, TextCodeStep, char b, TextCodeOutput& out) {
  std::string& code = codes.BacktickCode;
  auto end = [&](std::string text) {
    code.clear();
    codes.Step = codes.Resume;
    out.Text = std::move(text);
  };
  bool valid = b == kBacktick || b == ':' || IsBacktickCodeChar(b);
  // Too long for any code: what was typed is text.
  if (!valid || code.size() == kBacktickCodeLimit) return end(code + b);
  code.push_back(b);
  bool wellFormed = (code.size() == 2 && IsCommandLetter(code[1])) ||
                    (code.size() > 2 && (IsArgumentChar(code.back()) || code.back() == ':'));
  if (!wellFormed) return end(code == "``" ? std::string(1, kBacktick) : code);
  if (b != ':') return;
  out.Effect = TextCodeEffect::BacktickCommand;
  out.Argument = code.substr(1, code.size() - 2);
  end({});
}

// Two hex digits make the colour.
void ColourByte(TextCodeState& codes, TextCodeStep, char b, TextCodeOutput& out) {
  codes.Code.push_back(UpCaseChar(b));
  if (codes.Code.size() < 2) return;
  out.Effect = TextCodeEffect::SetColour;
  out.Colour = HexToByte(codes.Code);
  codes.Code.clear();
  codes.Step = TextCodeStep::Ground;
}

// Three digits name a language text.
void TextNumberByte(TextCodeState& codes, TextCodeStep, char b, TextCodeOutput& out) {
  codes.Code.push_back(UpCaseChar(b));
  if (codes.Code.size() < 3) return;
  int number = TextToNumber(codes.Code);
  codes.Code.clear();
  codes.Step = TextCodeStep::Ground;
  out.Text = GetText(static_cast<uint16_t>(number));
}

// A byte of a display file's or command's name, up to its '|'.
void NameByte(TextCodeState& codes, TextCodeStep, char b, TextCodeOutput&) {
  if (codes.Code.size() < kNameLimit) codes.Code.push_back(b);
}

// The '|' after a name: the name goes with the row's effect.
void TakeName(TextCodeState& codes, TextCodeStep, char, TextCodeOutput& out) {
  out.Argument = std::move(codes.Code);
  codes.Code.clear();
}

// ---- The transition table ----------------------------------------------

struct TextCodeTransition {
  TextCodeStep From;
  uint8_t First, Last;
  TextCodeAction Action;                         // may be null
  TextCodeStep To;                               // an action may choose another
  TextCodeEffect Effect = TextCodeEffect::None;  // an action may ask for one
};

using S = TextCodeStep;
using E = TextCodeEffect;

// First match wins; every step ends in a catch-all row.
constexpr TextCodeTransition kTransitions[] = {
    {S::Ground, '`', '`', StartBacktick, S::Backtick},
    {S::Ground, 1, 1, nullptr, S::Ground, E::WaitForEnter},  // ^A
    {S::Ground, 6, 6, nullptr, S::CallerField},
    {S::Ground, 7, 7, nullptr, S::Ground, E::Bell},
    {S::Ground, 11, 11, nullptr, S::SystemField},
    {S::Ground, 23, 23, nullptr, S::Ground, E::PauseASecond},  // ^W
    {S::Ground, 24, 24, StartCommand, S::Ground},
    {S::Ground, 26, 26, nullptr, S::Ground},
    {S::Ground, 0x00, 0xFF, Print, S::Ground},

    {S::Backtick, 0x00, 0xFF, BacktickByte, S::Backtick},

    {S::DisplayFileName, '`', '`', StartBacktick, S::Backtick},
    {S::DisplayFileName, '|', '|', TakeName, S::Ground, E::ShowDisplayFile},
    {S::DisplayFileName, 0x00, 0xFF, NameByte, S::DisplayFileName},

    {S::CommandLine, '`', '`', StartBacktick, S::Backtick},
    {S::CommandLine, '|', '|', TakeName, S::Ground, E::RunCommand},
    {S::CommandLine, 0x00, 0xFF, NameByte, S::CommandLine},

    {S::Colour, '`', '`', StartBacktick, S::Backtick},
    {S::Colour, 0x00, 0xFF, ColourByte, S::Colour},

    {S::TextNumber, '`', '`', StartBacktick, S::Backtick},
    {S::TextNumber, 0x00, 0xFF, TextNumberByte, S::TextNumber},

    // A ^K letter that acts rather than prints; the others are fields.
    {S::SystemField, '`', '`', StartBacktick, S::Backtick},
    {S::SystemField, 'X', 'X', nullptr, S::Ground, E::DropCarrier},
    {S::SystemField, '[', '[', nullptr, S::Colour},
    {S::SystemField, '\\', '\\', nullptr, S::Ground, E::ClearToEndOfLine},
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

bool TextCodesIdle(const TextCodeState& codes) {
  return codes.Step == TextCodeStep::Ground;
}

bool StartsTextCode(uint8_t b) {
  return FindTransition(TextCodeStep::Ground, b).Action != Print;
}

bool IsBacktickCodeChar(char c) {
  return IsArgumentChar(c) || IsCommandLetter(c);
}

std::string ControlFieldValue(uint8_t kind, uint8_t letter) {
  if (kind == 6) return CallerField(static_cast<uint8_t>(UpCaseChar(static_cast<char>(letter))));
  if (kind == 11) return SystemField(letter);
  return {};
}

TextCodeOutput ExpandTextCode(TextCodeState& codes, uint8_t byte) {
  const TextCodeTransition& t = FindTransition(codes.Step, byte);
  TextCodeStep from = codes.Step;
  codes.Step = t.To;
  TextCodeOutput out;
  out.Effect = t.Effect;
  if (t.Action != nullptr) t.Action(codes, from, static_cast<char>(byte), out);
  return out;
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

}  // namespace kit
