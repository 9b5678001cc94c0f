// The exit routine. A drop file that cannot be written back is reported in
// the BBS log and to the sysop, and the program still ends in order with
// exit code 0; only the activity file stays, as the BBS expects then.
#include "kit/terminal/door_exit.h"

#include <csignal>

#include "kit/bbs/bbs_log.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_file.h"
#include "kit/bbs/language.h"
#include "kit/bbs/language_choice.h"
#include "kit/bbs/text_format.h"
#include "kit/bbs/user_does.h"
#include "kit/terminal/line.h"
#include "kit/terminal/status_line.h"
#include "kit/terminal/watchdogs.h"
#include "platform/file.h"
#include "platform/program_exit.h"
#include "platform/speaker.h"
#include "platform/sysop_notice.h"

namespace kit {

namespace {

std::string Hex4(uint16_t value) {
  return HexByte(static_cast<uint8_t>(value >> 8)) + HexByte(static_cast<uint8_t>(value));
}

std::string SignalName(int sig) {
  switch (sig) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "SIGTERM";
  }
}

void StopWatchdogsAndKeys() {
  StopWatchdogs();
  DoorState.StatusLineClockHook = nullptr;
  DoorState.MinuteHook = nullptr;
  DoorState.InactivityHook = nullptr;
  DoorState.SysopKeysEnabled = false;
}

void HandBackCall() {
  StopWatchdogsAndKeys();
  if (DoorState.ShowStatusPageHook) DoorState.ShowStatusPageHook(kStatusPageOff);
  DoorState.ExitInfo.StatusLineMode = DoorState.ChosenStatusPage;

  const platform::ProgramExitState& exit = platform::ProgramExit;
  if (exit.ExitCode > 0 && exit.HasErrorLocation) {
    WriteLog("Runtime error " + NumberText(exit.ExitCode) + " at " + Hex4(exit.ErrorSegment) + ":" +
             Hex4(exit.ErrorOffset) + " within door, back to the BBS.");
  } else if (exit.Signal != 0 && exit.ExitCode == 128 + exit.Signal) {
    // The BBS (or the system) ended the call: say so, as the caller cannot.
    WriteLog("Ended by signal " + NumberText(exit.Signal) + " (" + SignalName(exit.Signal) +
             "), back to the BBS.");
  }
  if (CarrierPresent()) {
    FlushLine();
    WaitOutputDrained();
  }
  if (!DoorState.LocalCall) CloseLine();
  CloseLanguage();
  // A drop file that could not be read is left as the BBS wrote it; the
  // sysop has been told why it could not be read.
  if (DoorState.ExitInfoLoaded && !StoreExitInfo()) {
    std::string error = ExitInfoWriteError();
    WriteLog(error);
    platform::SysopNotice(error);
    platform::ProgramExit.ExitCode = 0;
    platform::ProgramExit.HasErrorLocation = false;  // logged above already
    return;
  }
  // With the line closed the text device reaches the local screen alone.
  EraseUserDoes();
}

}  // namespace

void DoorExitRoutine() {
  if (DoorState.KitActive) HandBackCall();
  platform::NoSound();
  if (!DoorState.StartDirRaw.empty()) {
    platform::CheckIo(platform::ChangeDirectory(DoorState.StartDirRaw));
  }
}

}  // namespace kit
