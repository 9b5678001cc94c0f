// Draws the local screen model on the sysop's terminal: CP437 as Unicode,
// the 16 PC colours and blink, the cursor shown or hidden and placed, only
// the cells that changed since the last frame, one write() per frame.
// Without a local terminal the screen runs headless and these calls do
// nothing.
#pragma once

#include <string>

#include "platform/local_screen.h"

namespace platform {

// Takes over the terminal on fd: alternate screen, no automatic margins,
// given back at every end of the program (also on fatal signals). False
// (and headless) when fd is not a terminal. A terminal smaller than 80 x 25
// shows a message instead of the screen until it is made large enough.
bool OpenTerminalView(int fd);
// The same in two steps, for a caller with more to set up in between:
// whether fd is a terminal, its size asked (nothing is written yet), and
// then the taking over, false where the first step failed.
bool MeasureTerminalView(int fd);
bool EnterTerminalView();
void CloseTerminalView();
bool TerminalViewActive();
// Gives the terminal back to an external program, and takes it again (the
// next frame draws everything).
void SuspendTerminalView();
void ResumeTerminalView();

// Draws what changed since the last call; once the view is open, the event
// loop calls it before every wait that sleeps.
void PresentScreen();

void RingTerminalBell();

// The bytes that draw `screen` on a terminal showing `shown` (everything when
// shown is null); bright colours as bold when linuxConsole. For tests and
// the view itself.
std::string RenderFrame(const LocalScreen& screen, const LocalScreen* shown, bool linuxConsole);

}  // namespace platform
