// The sysop's terminal as one piece: its keyboard in raw mode and the local
// screen drawn on it, or headless when there is none.
#pragma once

namespace platform {

// Called once at program start. When standard input and output are a
// terminal, opens the keyboard on fd 0 and the view on fd 1 and returns
// true; otherwise (no tty, or input or output redirected) the screen model
// and the keyboard run headless and it returns false. A door whose caller
// turns out to be on standard input/output gives the terminal up again with
// CloseLocalTerminal.
bool OpenLocalTerminal();
void CloseLocalTerminal();
bool HasLocalTerminal();

// Around an external program: the terminal in its own mode and main screen
// while the program runs, then raw mode and a full redraw.
void SuspendLocalTerminal();
void ResumeLocalTerminal();

}  // namespace platform
