// The text-code stage of the output pipeline: backtick codes for colour,
// cursor and screen, the ^F caller fields, the ^K system fields and the
// single control codes (^A, ^W, ^X, BEL, ^Z). Codes may span writes.
//
// The interpreter only reads: for each byte it says what to print and what
// the code asks to be done (a colour, a cursor move, a wait, a display
// file, a command), and the pipeline that runs it does it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// The interpreter's step: which code takes the next byte.
enum class TextCodeStep : uint8_t {
  Ground,           // outside every code
  Backtick,         // a backtick code, inside any other step
  DisplayFileName,  // ^K ! and a name up to '|'
  CommandLine,      // ^X and a command up to '|'
  Colour,           // ^K [ and two hex digits
  TextNumber,       // ^K ] and three digits
  SystemField,      // ^K: its letter
  CallerField,      // ^F: its letter
};

// The interpreter's step and the bytes collected so far.
struct TextCodeState {
  TextCodeStep Step = TextCodeStep::Ground;
  TextCodeStep Resume = TextCodeStep::Ground;  // the step a backtick code returns to
  std::string Code;                            // the code of the step, after its lead bytes
  std::string BacktickCode;                    // a backtick code, from its backtick on
};

// What a finished code asks to be done.
enum class TextCodeEffect : uint8_t {
  None,
  WaitForEnter,      // ^A
  Bell,              // BEL: the caller's bell only
  PauseASecond,      // ^W
  DropCarrier,       // ^K X
  ClearToEndOfLine,  // ^K backslash
  SetColour,         // ^K [ and its colour
  BacktickCommand,   // a backtick code: its letter and argument ("G20,8")
  ShowDisplayFile,   // ^K ! and the file's name
  RunCommand,        // ^X and the command
};

// What one byte makes: text to print, or what to do (never both).
struct TextCodeOutput {
  std::string Text;
  TextCodeEffect Effect = TextCodeEffect::None;
  std::string Argument;  // of a backtick code; the name of a display file or command
  uint8_t Colour = 0;    // of SetColour
};

// One byte from the avatar stage. The step that follows is set before the
// effect is handed back, so text written while doing it (a display file)
// finds the interpreter where it goes on.
TextCodeOutput ExpandTextCode(TextCodeState& codes, uint8_t b);

// No code is being collected.
bool TextCodesIdle(const TextCodeState& codes);
// A byte that starts a code or acts (backtick, ^A, ^F, BEL, ^K, ^W, ^X, ^Z).
bool StartsTextCode(uint8_t b);

// A character that may follow the backtick of a code (upper-cased: '+',
// ',', '-', '0'-'9', 'A'-'H', 'L', 'S', 'X', 'Y').
bool IsBacktickCodeChar(char c);

// The value of a ^F (6) or ^K (11) field letter; empty for letters that
// are no field or only act.
std::string ControlFieldValue(uint8_t kind, uint8_t letter);

// Text a caller typed (answers, names, messages for other callers), made to
// print exactly as typed: through the text codes (once the kit runs) a
// backtick is doubled and control bytes become blanks, so a typed code
// never acts on anyone's screen; what is stored stays unchanged.
std::string CallerText(std::string_view text);
std::string EscapeCallerText(std::string_view text);

}  // namespace kit
