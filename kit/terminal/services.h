// The kit's services for the door: the only way the door reaches the
// screen, the keys, time, sound, the caller's identity and the BBS. Until
// the kit is started they work on the local screen and keyboard alone;
// once it is, they reach the caller as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The BBS side's services (the drop file and where it is, the BBS log, the
// node's activity file), the kit's start, and the text and clock
// formatting the door shares with the kit; the services the kit's rooms
// own: the door's writes, cursor moves and clearing (text_device.h), keys
// (key_input.h), colours (terminal_emulation.h), a caller's text
// (text_codes.h), pauses and sound (delay_and_sound.h), display files, the
// status line and the sysop's window on the door (node_watch.h).
#include "kit/bbs/bbs_log.h"
#include "kit/bbs/caller_drop_file.h"
#include "kit/bbs/date_text.h"
#include "kit/bbs/text_format.h"
#include "kit/bbs/user_does.h"
#include "kit/terminal/delay_and_sound.h"
#include "kit/terminal/display_file.h"
#include "kit/terminal/door_start_up.h"
#include "kit/terminal/key_input.h"
#include "kit/terminal/node_watch.h"
#include "kit/terminal/status_line.h"
#include "kit/terminal/terminal_emulation.h"
#include "kit/terminal/text_codes.h"
#include "kit/terminal/text_device.h"
#include "platform/clock.h"

namespace kit {

// The local PC cursor: off, or its normal shape. The caller's terminal is
// not affected.
void HideLocalCursor();
void ShowLocalCursor();

// The local date and time (the virtual clock where one runs).
using DateTime = platform::DateTime;
DateTime Now();

// The door owns the whole screen: no page keys, no status-line prompts.
void SetDoorRunning(bool running);
// A sysop key that from now on reaches the door as an ordinary key.
void FreeSysopKey(uint8_t scan);

// A line for the sysop on the local screen, and on standard error when the
// door runs without a sysop terminal: why a call did not start.
void SysopNotice(std::string_view line);

// Ends the program with the exit code, through the kit's exit routine.
[[noreturn]] void EndProgram(int code);

// The caller as the door sees it.
const std::string& UserName();
void SetUserName(std::string_view name);
uint16_t SecurityLevel();
bool CallerHasAnsi();
// The name of the BBS language the caller uses, as RemoteAccess's
// LANGUAGE.RA record that the drop file's language number chose has it;
// empty where the drop file names no language (the foreign drop files) or
// none of the BBS's languages could be used.
std::string_view CallerLanguageName();
// The BBS as the door sees it.
const std::string& BbsName();
void SetBbsName(std::string_view name);
const std::string& SysopName();

// Tests: the kit's and the platform's process-wide state back to its start
// values: DoorState and what each room of the kit keeps for itself, no
// program exit armed, no line, a blank local screen, no keys, the speaker
// off, the real clock.
void ResetKitState();

}  // namespace kit
