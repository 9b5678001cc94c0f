// The kit's sysop key handlers: shell, line noise, hang-up, lock-out, sysop
// next, paging mode, quit, security, time and the ALT function keys. The
// two prompts on the status rows read the local keyboard alone.
#include "kit/terminal/sysop_keys.h"

#include <array>
#include <random>
#include <string>

#include "kit/bbs/bbs_log.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/language.h"
#include "kit/bbs/limits.h"
#include "kit/bbs/page_stat.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/delay_and_sound.h"
#include "kit/terminal/display_file.h"
#include "kit/terminal/external_program.h"
#include "kit/terminal/key_input.h"
#include "kit/terminal/line.h"
#include "kit/terminal/status_line.h"
#include "kit/terminal/terminal_emulation.h"
#include "kit/terminal/text_device.h"
#include "kit/terminal/watchdogs.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"

namespace kit {

namespace {

// Lets the sysop act on the caller's session with single keys at the node. InstallSysopKeys enters
// the handlers in DoorState.SysopKeyTable under their scan codes, and they work through the shared
// DoorState, chiefly the security level, flags and status page in ExitInfo. The paging and
// security prompts overwrite the status rows, wait for local keys and then put the page back. Both
// do nothing while a door runs.
constexpr int kNoiseBytes = 51;
constexpr uint8_t kBackspace = 8, kEnter = 13, kEscape = 27;

void RedrawStatusPage() {
  // A prompt leaves the page number as it was, so the plain number would count as already shown;
  // adding 10 forces the drawing, page 3 as 13.
  ShowStatusPage(DoorState.ExitInfo.StatusLineMode + 10);
}

// A prompt on row 24 above a blank row 25, in the normal status colour.
void WritePromptRows(const std::string& text) {
  WriteStatusRows({text, ""}, StatusColour());
}

// The next local key, upper-cased; an extended key is read whole and
// counts as 0.
uint8_t ReadLocalKeyUpper() {
  uint8_t key = platform::ReadLocalKey();
  if (key == 0) {
    // The second byte is the scan code and must be taken off here: cursor up gives 0 and 72, and
    // 72 left behind would be read as an H, a valid choice in PagingMode.
    platform::ReadLocalKey();
    return 0;
  }
  return static_cast<uint8_t>(UpCaseChar(static_cast<char>(key)));
}

void DosShell() {
  Write(DoorState.ChatText72);
  // Saved before page 10 is shown, because the save records the page number that RestoreScreenRect
  // brings back.
  ScreenSave save = SaveScreenRect(1, 1, platform::kScreenColumns, platform::kScreenRows);
  ShowStatusPage(kStatusPageOff);
  platform::ClearWindow();
  RunExternal(DoorState.ConfigRec.ShellMacroM ? "*C*M" : "*C");
  RestoreScreenRect(save);
  Write(DoorState.ChatText73);
}

void SendLineNoise() {
  static std::random_device device;
  Write(LineNoise(device()));
}

void HangUp() {
  if (DoorState.LocalCall) platform::EndProgram(0);
  SetDtr(false);
}

void LockOut() {
  ExitInfoRecord& r = DoorState.ExitInfo;
  r.SecurityLevel = 0;
  if (!DoorState.LocalCall) PurgeOutput();
  SetAbortKeys("");
  Write("`a255:`a7:");
  ClearScreen();
  if (ShowDisplayFile("LockOut", "", 0) != 0) WriteLine(GetText(37));
  WriteLog("User disconnected after lockout message.");
  // The line is dropped only after the output has drained, so that the lock-out text can still
  // reach the caller.
  WaitOutputDrained();
  // Widened, so that a time above 32767 minutes is taken and never added.
  AdjustTime(-static_cast<int>(r.TimeLeft));
  SetDtr(false);
  platform::EndProgram(0);
}

void ToggleSysopNext() {
  DoorState.ExitInfo.SysopNextFlag = !DoorState.ExitInfo.SysopNextFlag;
  if (!DoorState.DoorRunning) ShowStatusPage(11);
}

void PagingMode() {
  if (DoorState.DoorRunning) return;
  KitNoSound();
  WritePromptRows("Paging options: Paging Hours/Off/oN. (H/O/N)");
  static constexpr std::string_view kModes = "HON";
  while (true) {
    uint8_t key = ReadLocalKeyUpper();
    if (key == kEscape) break;
    if (size_t at = kModes.find(static_cast<char>(key)); key != 0 && at != std::string::npos) {
      // The place in kModes gives the status: H is 1, O is 2 and N is 3. Other keys keep the loop
      // waiting, and Escape leaves the status unchanged.
      SetPageStatus(static_cast<uint8_t>(at + 1));
      break;
    }
  }
  RedrawStatusPage();
}

void QuitToBbs() {
  platform::EndProgram(0);
}

void ChangeSecurity() {
  if (DoorState.DoorRunning) return;
  // Wider than the level, so that the test against 65535 sees the product.
  uint32_t level = DoorState.ExitInfo.SecurityLevel;
  bool typed = false;
  uint8_t key = 0;
  while (key != kEnter && key != kEscape) {
    WritePromptRows("Enter new security: " + NumberText(static_cast<int32_t>(level)) + "_");
    do {
      key = ReadLocalKeyUpper();
    } while (key != kBackspace && key != kEnter && key != kEscape && (key < '0' || key > '9'));
    // The first digit replaces the level shown, while Backspace edits it and Enter keeps it: from
    // 100, typing 5 gives 5, but Backspace and then 5 gives 105.
    if (!typed && key != kBackspace && key != kEnter) level = 0;
    typed = true;
    if (key == kBackspace) {
      level /= 10;
    } else if (key >= '0' && key <= '9' && level * 10 + (key - '0') <= 65535) {
      // A digit that would pass 65535 is dropped and the level stays: 6553 takes a 5 but not a 6.
      level = level * 10 + (key - '0');
    }
  }
  if (key == kEnter) ApplySecurityLevel(static_cast<uint16_t>(level));
  RedrawStatusPage();
}

void OneMoreMinute() {
  AdjustTime(1);
  if (!DoorState.DoorRunning) ShowStatusPage(1);
}

void OneMinuteLess() {
  EndMinuteNow();
  if (!DoorState.DoorRunning) ShowStatusPage(1);
  RunTimeWatchdog();
}

void FunctionKey(int n) {
  std::string command = Trim(DoorState.ConfigRec.FunctionKeyCommands[n - 1]);
  // After trimming, the first character picks the action: a question mark or nothing does none, #
  // shows the display file named after it, and the rest runs as an external program.
  if (command.empty() || command[0] == '?') return;
  if (command[0] == '#') {
    ShowDisplayFile(command.substr(1), "sS", 1);
    return;
  }
  ClearScreen();
  WriteLine(GetText(473));
  RunExternal(command);
}

}  // namespace

std::string LineNoise(uint32_t seed) {
  // Bytes that would do more than garble the caller's screen: AVATAR and
  // text-code commands, flow control, the end of file, the backtick.
  static constexpr std::string_view kSkipped = "\x01\x06\x0B\x0C\x11\x13\x16\x17\x18\x19\x1A`";
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 254);
  std::string noise;
  while (noise.size() < kNoiseBytes) {
    int b = byte(random);
    // Bytes above 32 are drawn again up to twice, which raises the share of control bytes and
    // blanks from about 13 to 34 percent before skipping.
    if (b > 32) b = byte(random);
    if (b > 32) b = byte(random);
    if (kSkipped.find(static_cast<char>(b)) == std::string_view::npos) {
      noise.push_back(static_cast<char>(b));
    }
  }
  return noise;
}

void InstallSysopKeys() {
  std::array<SysopKeyProc, kSysopKeySlots>& table = DoorState.SysopKeyTable;
  table = {};
  table[kScanAltJ] = DosShell;
  table[kScanAltG] = SendLineNoise;
  table[kScanAltH] = HangUp;
  table[kScanAltL] = LockOut;
  table[kScanAltN] = ToggleSysopNext;
  table[kScanAltO] = PagingMode;
  table[kScanAltQ] = QuitToBbs;
  table[kScanAltS] = ChangeSecurity;
  table[kScanCursorUp] = OneMoreMinute;
  table[kScanCursorDown] = OneMinuteLess;
  // A table entry takes no argument, so a lambda binds each key's number; the scan codes run on
  // from F1 at 104 to F10 at 113.
  table[kScanAltF1] = [] { FunctionKey(1); };
  table[kScanAltF1 + 1] = [] { FunctionKey(2); };
  table[kScanAltF1 + 2] = [] { FunctionKey(3); };
  table[kScanAltF1 + 3] = [] { FunctionKey(4); };
  table[kScanAltF1 + 4] = [] { FunctionKey(5); };
  table[kScanAltF1 + 5] = [] { FunctionKey(6); };
  table[kScanAltF1 + 6] = [] { FunctionKey(7); };
  table[kScanAltF1 + 7] = [] { FunctionKey(8); };
  table[kScanAltF1 + 8] = [] { FunctionKey(9); };
  table[kScanAltF10] = [] { FunctionKey(10); };
}

}  // namespace kit
