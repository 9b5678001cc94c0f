// DORINFO1.DEF's lines: 1 the BBS's name, 2 and 3 the sysop's first and
// last name, 4 the port ("COM2", "COM0" local), 5 the speed ("2400 BAUD,N,
// 8,1"), 7 and 8 the caller's first and last name, 9 location, 10 graphics
// (0 none, else ANSI), 11 security, 12 minutes left.
#include "kit/bbs/dor_info.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_format.h"
#include "kit/bbs/user_on.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/program_exit.h"

namespace kit {

namespace {

constexpr size_t kLines = 12;

std::string FullName(const DropFileText& text, size_t first, size_t last) {
  return Trim(DropFileLine(text, first) + " " + DropFileLine(text, last)).substr(0, 35);
}

}  // namespace

std::string DorInfoPath() {
  return (DoorState.ConfigRec.MultiLine ? DoorState.StartDir : DoorState.SystemDir) +
         "DORINFO1.DEF";
}

void ReadDorInfo() {
  platform::File file;
  if (file.Open(DorInfoPath(), platform::Access::Read, platform::Share::DenyWrite) ==
      platform::kNoError) {
    platform::LineReader lines(file);
    std::string line;
    for (int number = 1; number <= 4 && lines.Next(line); ++number) {
      // A line longer than 80 characters counts only its start; without a
      // digit after "COM" there is no port.
      if (number == 4) DoorState.ComPort = ComPortNumber(line.substr(0, 80));
    }
    if (lines.Error() != platform::kNoError) platform::RunError(lines.Error());
    DoorState.DorInfoLoaded = true;
  }
  FindUserOnRecord();
}

bool ReadDorInfoCall(const std::string& path, DropFileCall& call, DropFileText& text) {
  call = DropFileCall{};
  if (!LoadDropFileText(path, "DORINFO1.DEF", kLines, text)) return false;
  ExitInfoRecord& caller = call.Caller;
  uint8_t graphics = 0;
  call.BbsName = DropFileLine(text, 1).substr(0, 30);
  call.SysopName = FullName(text, 2, 3);
  call.Port = ComPortNumber(DropFileLine(text, 4));
  DropFileNumber(text, 5, "speed", caller.ConnectSpeed);
  caller.UserName = FullName(text, 7, 8);
  caller.UserLocation = DropFileLine(text, 9).substr(0, 25);
  DropFileNumber(text, 10, "graphics", graphics);
  DropFileNumber(text, 11, "security level", caller.SecurityLevel);
  DropFileNumber(text, 12, "minutes left", caller.TimeLeft);
  if (!text.Problem.empty()) return false;
  if (graphics != 0) caller.UserAttr1 |= 0x08;
  call.Comm = call.Port == 0 ? CommType::Local : CommType::Serial;
  FinishDropFileCall(call);
  return true;
}

}  // namespace kit
