// InitDoorKit: the kit's state, its exit routine and the sysop's terminal,
// set up before the door runs; StartDoor: a BBS call, in its fixed order.
#include "kit/terminal/door_start_up.h"

#include <unistd.h>

#include <string>
#include <utility>

#include "kit/bbs/caller_drop_file.h"
#include "kit/bbs/config_ra.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/dor_info.h"
#include "kit/bbs/drop_file.h"
#include "kit/bbs/language.h"
#include "kit/bbs/language_choice.h"
#include "kit/bbs/system_config.h"
#include "kit/bbs/text_format.h"
#include "kit/bbs/user_does.h"
#include "kit/terminal/charset_probe.h"
#include "kit/terminal/display_file.h"
#include "kit/terminal/door_exit.h"
#include "kit/terminal/external_program.h"
#include "kit/terminal/line.h"
#include "kit/terminal/node_watch.h"
#include "kit/terminal/status_line.h"
#include "kit/terminal/sysop_keys.h"
#include "kit/terminal/terminal_emulation.h"
#include "kit/terminal/text_device.h"
#include "kit/terminal/watchdog_warnings.h"
#include "kit/terminal/watchdogs.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/local_screen.h"
#include "platform/local_terminal.h"
#include "platform/program_exit.h"
#include "platform/sysop_notice.h"
#include "platform/termination_signals.h"

namespace kit {

namespace {

// The directory of the program file, with its trailing separator.
std::string ProgramDirectory() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string file(path, static_cast<size_t>(length));
  return file.substr(0, file.find_last_of('/') + 1);
}

constexpr uint16_t kTextChatStart = 69, kTextChatEnd = 71, kTextChat72 = 72, kTextChat73 = 73;
// What the node's activity file says while the kit sets the call up; the
// door puts its own text there next.
constexpr std::string_view kStartBanner = "Entering a door";

// Whether dir holds CONFIG.RA, opened into config when it can be. A name
// missing in the open says so at once; after any other failure the
// directory is asked, as a file there that cannot be opened still counts.
bool ConfigRaIn(const std::string& dir, platform::File& config) {
  std::string path = dir + "CONFIG.RA";
  uint16_t err = config.Open(path, platform::Access::Read, platform::Share::DenyWrite);
  return err == platform::kNoError ||
         (err != platform::kFileNotFound && platform::FileExists(path));
}

void DetectBbs() {
  // Beside another BBS package's drop file RemoteAccess's files are optional.
  if (ForeignDropFile()) {
    ReadOptionalSystemConfig();
    return;
  }
  DoorState.BbsDetectState = 2;
  std::string raDir = EnvironmentSystemDir();
  platform::File config;
  bool found = ConfigRaIn(DoorState.StartDir, config);
  if (found && !config.IsOpen()) {
    // The node's own cannot be opened: the RA directory's is read instead.
    (void)config.Open(raDir + "CONFIG.RA", platform::Access::Read, platform::Share::DenyWrite);
  } else if (!found && !raDir.empty()) {
    found = ConfigRaIn(raDir, config);
  }
  if (found) {
    DoorState.BbsDetectState = 0;
    ReadSystemConfigFrom(std::move(config));
  }
  if (DoorState.BbsDetectState == 2) {
    platform::SysopNotice(DoorState.ConfigLoaded ? " \xFE Incompatible Remote Access version"
                                                 : " \xFE No BBS system detected, halting !");
    platform::EndProgram(0);
  }
}

std::string WrappedText(uint16_t number) {
  return "\r\n" + GetText(number) + "\r\n";
}

}  // namespace

void StartDoor() {
  DoorState.ConfigLoaded = DoorState.ExitInfoLoaded = DoorState.DorInfoLoaded = false;
  DoorState.DoorRunning = false;
  DoorState.ExitInfoPath = platform::FullPath(DoorState.StartDir + "EXITINFO.BBS");
  // A second start keeps the call's drop file and configuration.
  if (!DoorState.KitActive) {
    DoorState.ExitInfo = ExitInfoRecord{};
    DoorState.ConfigRec = ConfigRecord{};
    ApplyConfigDefaults(DoorState.ConfigRec, DoorState.HomeDir);
    DoorState.ModemRec = ModemRecord{};
    DoorState.AnsiOn = true;
  }
  DetectBbs();
  // The local screen is the screen model whatever CONFIG.RA says about
  // direct writes and snow.
  if (DoorState.KitActive) return;
  DoorState.KitActive = true;

  DoorState.RemoteAttr = 7;
  platform::SetTextAttr(7);
  platform::ClearWindow();
  ReadDropFiles();
  // The node is known now; a sysop elsewhere may watch from here on.
  OfferNodeWatch();
  DoorState.ChosenStatusPage = DoorState.ExitInfo.StatusLineMode;
  SelectLanguage();
  DoorState.ChatStartText = GetText(kTextChatStart);
  DoorState.ChatEndText = GetText(kTextChatEnd);
  DoorState.ChatText72 = WrappedText(kTextChat72);
  DoorState.ChatText73 = WrappedText(kTextChat73);
  DoorState.LocalCall = DoorState.ExitInfo.ConnectSpeed == 0;
  OpenLineIfRemote();

  // A hang-up of the caller's terminal is a carrier loss from now on.
  platform::SetTerminationHandler(EndOnCallerHangUp);
  InstallWatchdogs();
  RunTimeWatchdog();
  // Forced: the page number is already the drop file's.
  if (DoorState.ShowStatusPageHook) {
    DoorState.ShowStatusPageHook(DoorState.ExitInfo.StatusLineMode + 10);
  }
  DoorState.MinuteHook = WarnTimeLeft;
  DoorState.InactivityHook = WarnInactivity;
  WriteUserDoes(kStartBanner);
  DoorState.AnsiOn = (DoorState.ExitInfo.UserAttr1 & 0x08) != 0;
  DoorState.AvatarOn = (DoorState.ExitInfo.UserAttr2 & 0x02) != 0;
  // Asked of the caller's terminal before anything else reaches it.
  ChooseCallerCharset();
  ClearScreen();
}

void InitDoorKit() {
  // Tests (and sysops trying things out) may run the door on a virtual clock.
  platform::UseVirtualClockFromEnvironment();
  platform::AddExitProc(DoorExitRoutine);
  // A BBS that stops the door, or a hang-up, still gets its drop file back.
  platform::EndOnTerminationSignals();

  DoorState.HomeDir = ProgramDirectory();
  DoorState.StartDirRaw = platform::CurrentDirectory();
  DoorState.StartDir = AddBackslash(DoorState.StartDirRaw);
  DoorState.ExitInfoPath = DoorState.StartDir + "EXITINFO.BBS";
  ApplyConfigDefaults(DoorState.ConfigRec, DoorState.HomeDir);
  InstallSysopKeys();
  DoorState.ShowStatusPageHook = ShowStatusPage;
  DoorState.StatusLineClockHook = RefreshStatusClock;
  DoorState.ShowDisplayFileHook = DisplayFile;
  DoorState.RunCommandHook = RunExternal;
  DoorState.SysopKeysEnabled = true;
  DoorState.InShell = false;
  DoorState.ComPort = 0;
  DoorState.NodeNumber = 1;

  // The sysop's terminal, when there is one, before anything is drawn.
  platform::OpenLocalTerminal();
}

}  // namespace kit
