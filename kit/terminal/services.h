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
// formatting the door shares with the kit.
#include "kit/bbs/bbs_log.h"
#include "kit/bbs/caller_drop_file.h"
#include "kit/bbs/date_text.h"
#include "kit/bbs/text_format.h"
#include "kit/bbs/user_does.h"
#include "kit/terminal/door_start_up.h"
#include "platform/clock.h"

namespace kit {

// One write statement to standard output.
void Write(std::string_view text);
// The text and a line end (CR LF).
void WriteLine(std::string_view text = {});
// Text a caller typed (answers, names, messages for other callers): printed
// exactly as typed, so a typed backtick or control code never acts on
// anyone's screen; what is stored stays unchanged.
void WriteCallerText(std::string_view text);
void WriteCallerLine(std::string_view text);
// The same text made ready to be part of a longer write.
std::string CallerText(std::string_view text);

void SetForeground(uint8_t colour);
void SetBackground(uint8_t colour);
uint8_t LocalAttr();
void MoveCursor(int column, int row);
int WhereColumn();
int WhereRow();
void ClearScreen();
void ClearToEndOfLine();

// The local PC cursor: off, or its normal shape. The caller's terminal is
// not affected.
void HideLocalCursor();
void ShowLocalCursor();

// Waits for a key; an extended key is 0, then its scan code on the next call.
uint8_t GetKey();
// A key has been typed ahead (of the caller or the sysop); polls once.
bool KeyWaiting();
// GetKey until the key is one of accepted; an extended key counts as 0.
uint8_t WaitForKeyFrom(std::string_view accepted);

// A display file by its base name (the kit adds the extension that suits
// the caller), broken off by one of hotKeys, paged unless paged is 0. The
// result is the display's: 0 shown to the end, 1 no file found. BBS calls
// only.
uint8_t ShowDisplayFile(std::string_view name, std::string_view hotKeys, uint8_t paged);

// A pause of ms milliseconds; once the kit runs it keeps reading the keys
// and the line, on the PC's timer ticks.
void KitDelay(unsigned ms);
// The local speaker; once the kit runs, only within the BBS's paging hours.
void KitSound(unsigned hz);
void KitNoSound();

// The local date and time (the virtual clock where one runs).
using DateTime = platform::DateTime;
DateTime Now();

// The status line page (1 to 10; 11 to 20 force the redraw; 10 is none).
// BBS calls only.
inline constexpr int kStatusPageOff = 10;
void ShowStatusPage(int page);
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
// The BBS as the door sees it.
const std::string& BbsName();
void SetBbsName(std::string_view name);
const std::string& SysopName();

// The sysop's window on this door for `plebisc --watch` in a run without
// a BBS (a BBS call offers it when it starts).
void OfferLocalWatch();
// plebisc --watch [--json] | --watch NODE: the exit code, or -1 when the
// arguments ask for no watch.
int RunWatchCommand(int argc, char** argv);

// Tests: the kit's and the platform's process-wide state back to its start
// values (no program exit armed, a blank local screen, no keys, the speaker
// off, the real clock).
void ResetKitState();

}  // namespace kit
