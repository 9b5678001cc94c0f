// The sysop's keyboard: the local terminal in raw mode, its bytes decoded
// into PC key codes. An ordinary key is one byte (UTF-8 umlauts arrive as
// their CP437 bytes); an extended key (cursor keys, Home, End, PgUp, PgDn,
// Ins, Del, F1-F10, ALT+letter, ALT+F1-F10) is 0 followed by its PC scan
// code on the next read.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Puts the terminal on fd into raw mode (restored at every end of the
// program, also on SIGINT, SIGTERM and SIGHUP) and reads keys from it.
bool OpenLocalKeyboard(int fd);
void CloseLocalKeyboard();
// The descriptor to poll for keys, -1 when there is no local keyboard.
int LocalKeyboardFd();

// True when a key is waiting (never blocks).
bool LocalKeyPressed();
// The next key byte; waits (drawing the screen first) when none is waiting.
uint8_t ReadLocalKey();

// Keys (in PC key code form) queued as if typed; tests drive the door with
// them.
void QueueLocalKeys(std::string_view keys);
void ResetLocalKeyboard();

}  // namespace platform
