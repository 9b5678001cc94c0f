// plebisc: the poll door.
#include <cstdio>
#include <string_view>

#include "door/start_up.h"
#include "kit/terminal/services.h"

namespace {

constexpr std::string_view kVersion = "Plebiscan v1.0b3\n";

// Adjacent literals form one text, so each line needs its own line end. The exit codes listed are
// a promise to the BBS: the 1, for example, is what RefuseCallerWithoutAnsi passes to EndProgram.
// Change both together.
constexpr std::string_view kUsage =
    "Usage: plebisc [DROP-FILE-PLACE] [/CONFIG | /WORK | /LOCAL | /FORCE]\n"
    "       plebisc --watch [--json] | --watch NODE\n"
    "\n"
    "  /CONFIG   configure the poll and create it anew (empty)\n"
    "  /WORK     browse, edit, mark and pack the questions\n"
    "  /LOCAL    a local run under a name typed at the keyboard\n"
    "  /FORCE    a BBS call that asks the caller every open question\n"
    "  (none)    a BBS call for the caller of the drop file in this directory:\n"
    "            EXITINFO.BBS, DOOR32.SYS, DOOR.SYS or DORINFO1.DEF\n"
    "A parameter naming an existing directory or file is where the drop file is;\n"
    "of the others only the last counts.\n"
    "\n"
    "  --watch         list the nodes with a door running (--json: as JSON)\n"
    "  --watch NODE    this terminal becomes the sysop's terminal of NODE's door\n"
    "                  (a number, or local); Ctrl-] leaves the call running\n"
    "\n"
    "Settings (environment):\n"
    "  PLEBS                    the poll's data directory (default: here)\n"
    "  RA                       the RemoteAccess system directory (CONFIG.RA)\n"
    "  COMSPEC                  the sysop's shell\n"
    "  PLEBISCAN_LINE           where a remote caller is: auto, stdio, socket[:N],\n"
    "                           serial, or a device path\n"
    "  PLEBISCAN_CHARSET        the caller's character set: cp437, utf8 or auto\n"
    "  PLEBISCAN_LANGUAGE       de, en or caller (the caller's BBS language)\n"
    "  PLEBISCAN_USER_NAME      real or alias: the name from DOOR32.SYS or DOOR.SYS\n"
    "  PLEBISCAN_DRIVE_C ... _Z the Linux directory of a DOS drive\n"
    "  PLEBISCAN_RUN            where the doors' watch sockets are (default:\n"
    "                           $XDG_RUNTIME_DIR/plebiscan, else /tmp/plebiscan-UID)\n"
    "  PLEBISCAN_VIRTUAL_CLOCK  tests only: YYYY-MM-DDTHH:MM:SS\n"
    "\n"
    "Exit codes: 0 every ordinary end (also carrier loss, time and inactivity),\n"
    "1 a caller without ANSI, the DOS error number after a run-time error,\n"
    "128 + the signal number after SIGINT, SIGTERM, SIGHUP or SIGQUIT.\n";

// No BBS passes these; without them they would start a BBS call.
bool PrintedInformation(int argc, char** argv) {
  // Starts at 1 to skip the program name. The first match decides: with "--version --help" only
  // the version is printed, and all other parameters are ignored.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      std::string_view text = arg == "--help" ? kUsage : kVersion;
      // Written by length, since a string_view promises no terminating zero.
      std::fwrite(text.data(), 1, text.size(), stdout);
      return true;
    }
  }
  return false;
}

}  // namespace

// The order matters: the two information options and the watch command are dealt with before the
// door kit is initialised, so neither starts a call.
int main(int argc, char** argv) {
  if (PrintedInformation(argc, argv)) return 0;
  // A result of 0 or more means the watch command was given and is the exit code; a negative one
  // means it was not, and the door starts.
  if (int code = kit::RunWatchCommand(argc, argv); code >= 0) return code;
  kit::InitDoorKit();
  // No return follows; if control came back here, the language would make the exit code 0.
  door::RunDoor(argc, argv);
}
