// InitDoorKit: the kit's state, its exit routine and the sysop's terminal,
// set up before the door runs.
#include "kit/bbs/door_start_up.h"

#include <unistd.h>

#include <string>

#include "kit/bbs/config_ra.h"
#include "kit/bbs/display_file.h"
#include "kit/bbs/door_exit.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/external_program.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/status_line.h"
#include "kit/terminal/sysop_keys.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/local_terminal.h"
#include "platform/program_exit.h"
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

}  // namespace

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
