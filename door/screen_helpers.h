// The building blocks of every door screen: cursor, title bar, selector bar,
// pulsing and fading texts, yes/no prompt, line editor.
// All output and keys go through the kit's services; the state they share
// (MenuBar, MenuChoice, LastKey...) lives in Session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/door_session.h"
#include "door/screen_sink.h"
#include "door/texts.h"

namespace door {

// Colour numbers of the PC text attribute.
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kBlue = 1;
inline constexpr uint8_t kGreen = 2;
inline constexpr uint8_t kRed = 4;
inline constexpr uint8_t kLightGrey = 7;
inline constexpr uint8_t kDarkGrey = 8;
inline constexpr uint8_t kLightGreen = 10;
inline constexpr uint8_t kLightCyan = 11;
inline constexpr uint8_t kLightRed = 12;
inline constexpr uint8_t kYellow = 14;
inline constexpr uint8_t kWhite = 15;

// CP437 box-drawing characters the door's screens use.
inline constexpr char kLineChar = '\xC4';        // ─
inline constexpr char kDoubleLineChar = '\xCD';  // ═

void HideCursor();
void ShowCursor();
void SetColours(uint8_t background, uint8_t foreground);
// 1500 Hz for 20 ms.
void Beep();

// Rows 1 to 3: lines, the banner, lines; blue and light green when colour
// is set. Ends in light grey, the cursor below them.
void DrawTitleRows(ScreenSink& sink, bool colour, const DoorTexts& texts);
// The title rows on a cleared screen, cursor at (1,4).
void DrawTitleBar(bool colour);
// Rows 4 to 7 cleared and " Plebiscan laeuft auf der " with the BBS's name.
void DrawSystemLine();
// Light grey on black, the title bar in colour, cursor to (1,4).
void NewPage();
// A screen for a notice to the sysop: cleared, local cursor off, the title
// bar in colour, a beep.
void NoticePage();
// Light grey on black. The caller's operation then returns at once; the
// main loop draws the menu again.
void BackToMenu();

// Key codes the selector bar and the line editor look at.
inline constexpr uint8_t kKeyEscape = 27;
inline constexpr uint8_t kKeyEnterCode = 13;
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;

// Shows the bar and lets the caller choose. choice is the item to start on
// (0 or past ItemCount: item 1) and becomes the chosen item, 0 after
// Escape; the result is the same number.
uint8_t RunMenuBar(const MenuBarRecord& bar, uint8_t& choice);
// Fills Session.MenuBar with the language's yes and no items (" JA " and
// " NEIN "), the first at the column, on one row; a hotkey ends the bar.
MenuBarRecord& FillYesNoBar(int column, int row);

// Writes text at (x,y) in dark grey, light grey and white, 100 ms each.
// With wait, then waits for Enter (LastKey); without, each write
// ends the line. With endProgram the program then ends with exit code 0.
void PulseText(std::string_view text, int x, int y, bool endProgram, bool wait);

// Writes text at (x,y) in white, light grey, dark grey and black, 90 ms
// each, and ends the program with exit code 0.
[[noreturn]] void FadeOutAndEnd(std::string_view text, int x, int y);

// Shows the default's key (J or N) under the cursor and waits for the yes or
// the no key (Enter takes the default); writes the answer's word ("Ja" or
// "Nein"). True for yes; the key in LastKey.
bool AskYesNo(bool defaultYes);

// The line editor at the column and row, at most maxLength characters.
std::string EditLine(int column, int row, int maxLength);
// The line editor right at the cursor, for at most maxLength characters.
std::string EditAtCursor(int maxLength);

}  // namespace door
