// The text-code stage of the output pipeline: backtick codes for colour,
// cursor and screen, the ^F caller fields, the ^K system fields and the
// single control codes (^A, ^W, ^X, BEL, ^Z). Codes may span writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// One byte from the avatar stage; returns what to print for it.
std::string ExpandTextCode(uint8_t b);

// No code is being collected.
bool TextCodesIdle();
// A byte that starts a code or acts (backtick, ^A, ^F, BEL, ^K, ^W, ^X, ^Z).
bool StartsTextCode(uint8_t b);

// A character that may follow the backtick of a code (upper-cased: '+',
// ',', '-', '0'-'9', 'A'-'H', 'L', 'S', 'X', 'Y').
bool IsBacktickCodeChar(char c);

// The value of a ^F (6) or ^K (11) field letter; empty for letters that
// are no field or only act.
std::string ControlFieldValue(uint8_t kind, uint8_t letter);

// Text a caller typed (answers, names, messages for other callers): printed
// exactly as typed, so a typed backtick or control code never acts on
// anyone's screen; what is stored stays unchanged.
void WriteCallerText(std::string_view text);
void WriteCallerLine(std::string_view text);
// The same text made ready to be part of a longer write.
std::string CallerText(std::string_view text);

// Text a caller typed, made to print exactly as typed through the text
// codes: a backtick is doubled, control bytes become blanks.
std::string EscapeCallerText(std::string_view text);

}  // namespace kit
