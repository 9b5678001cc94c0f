// The sysop's keyboard: the local terminal in raw mode, its bytes decoded
// into PC key codes (platform/key_decoder.h). An ordinary key is one byte
// (UTF-8 umlauts arrive as their CP437 bytes); an extended key (cursor keys,
// Home, End, PgUp, PgDn, Ins, Del, F1-F10, ALT+letter, ALT+F1-F10) is 0
// followed by its PC scan code on the next read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Puts the terminal on fd into raw mode (restored at every end of the
// program, also on termination signals) and reads keys from it. False when
// fd is not a terminal.
bool OpenLocalKeyboard(int fd);
void CloseLocalKeyboard();
// Gives the terminal back in its own mode for an external program, and
// takes it again afterwards.
void SuspendLocalKeyboard();
void ResumeLocalKeyboard();
// The descriptor to poll for keys, -1 when there is no local keyboard (none
// was opened, or its terminal went away).
int LocalKeyboardFd();

// True when a key is waiting (never blocks). Acts on a pending termination
// signal first.
bool LocalKeyPressed();
// The same for the keys read so far, reading nothing: after a wait or a
// look at the standing sources, which read the terminal.
bool LocalKeyTaken();

// The next key byte. Waits in the event loop when none is waiting (the
// wait draws the screen first). With no keyboard and no queued keys no key can ever
// come: the program ends through the run-time error trap with error 100
// (read past the end), as a read from exhausted input would.
uint8_t ReadLocalKey();

// A wait of ms (-1: no limit) for input shortened so that a pending lone
// ESC is delivered on time: the keyboard's deadline in every wait.
int LocalKeyWaitMs(int ms);

// Keys (in PC key code form) queued as if typed, read before the terminal's
// keys; tests drive the door with them.
void QueueLocalKeys(std::string_view keys);
// While set, the terminal's bytes are kept as they come instead of being
// decoded into keys: for a program that runs elsewhere and is shown here.
void KeepLocalBytes(bool keep);
std::string TakeLocalBytes();

// Keys (whole PC key codes) typed at a watcher's terminal, read after the
// terminal's keys so far.
void QueueWatcherKeys(std::string_view keys);

// Forgets queued and half-decoded keys; the terminal stays open.
void ResetLocalKeyboard();

}  // namespace platform
