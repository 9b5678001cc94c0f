// Colours, cursor moves and clearing for the caller's terminal (AVATAR/0+,
// ANSI or plain) with the local screen kept in step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_screen.h"

namespace kit {

// The door's colours and where its cursor is (services); the moves and
// clears are the text device's.
void SetForeground(uint8_t colour);
void SetBackground(uint8_t colour);
uint8_t LocalAttr();
int WhereColumn();
int WhereRow();

enum class Emulation { Plain, Ansi, Avatar };

// AVATAR wins where both are set.
Emulation CallerEmulation();

// The bytes that take a terminal believed to show colour `from` to colour
// `to`; empty when nothing needs sending (plain callers, no change).
std::string ColourSequence(uint8_t from, uint8_t to, Emulation emulation);
// The shortest sequence that moves the cursor from (column, row) to
// (x, y), all 1-based; plain callers get none (they are moved by text).
// After a wrap (afterWrap) an ANSI terminal may still hold the cursor in
// the last column of the row above, as xterm does, or have moved it on, as
// the PC does: only an absolute move is right on both.
std::string CursorSequence(int column, int row, int x, int y, Emulation emulation,
                           bool afterWrap = false);
// The text that moves a plain terminal's cursor the same way: line ends,
// spaces and backspaces, never up.
std::string PlainCursorText(int column, int row, int x, int y);

// Sends the colour difference between LocalAttr and RemoteAttr.
void SendColour();
void LowIntensity();
void HighIntensity();

// True while the status line holds rows 24 and 25.
bool StatusLineShown();

// A saved rectangle of the local screen with what restoring needs.
struct ScreenSave {
  platform::SavedRect Cells;
  int CursorColumn = 1, CursorRow = 1;  // window-relative, as WhereColumn/WhereRow
  uint8_t RemoteAttr = 7;
  int StatusPage = 10;
};
ScreenSave SaveScreenRect(int left, int top, int width, int height);
void RestoreScreenRect(const ScreenSave& save);

// Straight into the local screen at column x (0-79), row y (0-24) in the
// current local colour; the cursor does not move and the caller sees nothing.
void PutScreenText(int x, int y, std::string_view text);

}  // namespace kit
