// The kit's services. While the kit is not started every one of them works
// on the local screen and keyboard only.
#include "kit/terminal/services.h"

#include "kit/bbs/door_state.h"
#include "kit/terminal/avatar_stage.h"
#include "kit/terminal/caller_charset.h"
#include "kit/terminal/key_input.h"
#include "kit/terminal/line.h"
#include "kit/terminal/local_ansi.h"
#include "kit/terminal/status_line.h"
#include "kit/terminal/text_device.h"
#include "kit/terminal/watchdogs.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line_port.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/speaker.h"
#include "platform/sysop_notice.h"

namespace kit {

void HideLocalCursor() {
  platform::SetCursorVisible(false);
}

void ShowLocalCursor() {
  platform::SetCursorVisible(true);
}

void SetDoorRunning(bool running) {
  DoorState.DoorRunning = running;
}

void FreeSysopKey(uint8_t scan) {
  // The kit's empty handler: the key does nothing as a sysop key, and a
  // slot without a handler queues the key for the door.
  if (scan < kSysopKeySlots) DoorState.SysopKeyTable[scan] = nullptr;
}

void SysopNotice(std::string_view line) {
  platform::SysopNotice(line);
}

DateTime Now() {
  return platform::LocalNow();
}

void EndProgram(int code) {
  platform::EndProgram(code);
}

const std::string& UserName() {
  return DoorState.ExitInfo.UserName;
}

void SetUserName(std::string_view name) {
  DoorState.ExitInfo.UserName = name.substr(0, 35);
}

uint16_t SecurityLevel() {
  return DoorState.ExitInfo.SecurityLevel;
}

bool CallerHasAnsi() {
  return DoorState.AnsiOn;
}

std::string_view CallerLanguageName() {
  if (DoorState.DropFile != DropFileKind::ExitInfo || DoorState.ExitInfo.LanguageNumber == 0) {
    return {};
  }
  return DoorState.LanguageRec.Name;
}

const std::string& BbsName() {
  return DoorState.ConfigRec.SystemName;
}

void SetBbsName(std::string_view name) {
  DoorState.ConfigRec.SystemName = name;
}

const std::string& SysopName() {
  return DoorState.ConfigRec.SysopName;
}

void ResetKitState() {
  ResetDoorState();
  ResetTextDevice();
  ResetKeyInput();
  LocalAnsi = LocalAnsiState{};
  AvatarState = AvatarStageState{};
  Watchdogs = WatchdogState{};
  StatusLine = StatusLineState{};
  Charset = CallerCharsetState{};
  LineInUse = false;
  platform::ResetProgramExit();
  platform::ResetLinePort();
  platform::ResetLocalScreen();
  platform::ResetLocalKeyboard();
  platform::ResetSpeaker();
  platform::UseRealClock();
}

}  // namespace kit
