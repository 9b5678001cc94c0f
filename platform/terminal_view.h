// Draws the local screen model on the sysop's terminal: CP437 as Unicode,
// the 16 PC colours and blink, the cursor shown or hidden, redrawn only
// where cells changed. Without a local terminal the screen runs headless and
// these calls do nothing.
#pragma once

namespace platform {

// Takes over the terminal on fd (alternate screen, cursor state). Returns
// false (and stays headless) when fd is not a terminal or is smaller than
// 80 x 25; in the latter case a message says so.
bool OpenTerminalView(int fd);
void CloseTerminalView();
bool TerminalViewActive();

// Draws what changed since the last call; called before every wait.
void PresentScreen();

void RingTerminalBell();

}  // namespace platform
