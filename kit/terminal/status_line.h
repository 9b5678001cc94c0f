// The sysop's two-line status line on rows 24 and 25 of the local screen:
// ten pages about the caller and the system, never sent to the caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kit {

// The values the clock refresh last drew, which the time watchdog's refresh
// compares with; written only here.
struct StatusLineState {
  uint16_t ShownTimeLeft = 0;
  bool ShownWantsChat = false;
  uint32_t LastClockRefresh = 0;  // tick count of the last clock drawn
};
extern StatusLineState StatusLine;

// The status line page (1 to 10; 11 to 20 force the redraw; 10 is none).
// BBS calls only.
inline constexpr int kStatusPageOff = 10;
void ShowStatusPage(int page);
// Page n (1 to 10) is drawn unless it is the current page, n + 10 redraws
// it in any case. Pages 1 to 9 leave the caller's screen rows 1 to 23,
// page 10 all.

// The two lines of page n as built, before they are cut to 80 columns.
std::array<std::string, 2> StatusPageLines(int n);

// Both rows, each cut or padded to 80 columns, straight into the screen
// cells in the colour; the cursor does not move.
void WriteStatusRows(const std::array<std::string, 2>& lines, uint8_t colour);

// The colours of CONFIG.RA: the normal status colour, and the highlight
// colour (always blinking).
uint8_t StatusColour();
uint8_t StatusHighlightColour();

// The time watchdog's refresh: the time and wants-chat fields of page 1,
// the clock of page 4.
void RefreshStatusClock();

// The caller's age on the date given as MM-DD-YY; 0 for a birth date that
// is no date.
int CallerAge(std::string_view birthDate, std::string_view today);

}  // namespace kit
