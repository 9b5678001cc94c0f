// The lines of DOOR.SYS the kit takes: 1 port ("COM1:", "COM0:" local),
// 2 speed, 4 node, 10 the caller's name, 11 location, 12 and 13 phones,
// 15 security, 19 minutes left, 20 graphics ("GR" ANSI, "RIP", "NG"
// none), 21 screen length; in the long form 35 the sysop, 36 the alias.
#include "kit/bbs/door_sys.h"

#include "kit/bbs/text_format.h"

namespace kit {

namespace {

constexpr size_t kLines = 21;

}  // namespace

bool ReadDoorSys(const std::string& path, DropFileCall& call, DropFileText& text) {
  call = DropFileCall{};
  if (!LoadDropFileText(path, "DOOR.SYS", kLines, text)) return false;
  ExitInfoRecord& caller = call.Caller;
  call.Port = ComPortNumber(DropFileLine(text, 1));
  DropFileNumber(text, 2, "speed", caller.ConnectSpeed);
  DropFileNumber(text, 4, "node", call.NodeNumber);
  caller.UserName = DropFileLine(text, 10).substr(0, 35);
  caller.UserLocation = DropFileLine(text, 11).substr(0, 25);
  caller.VoicePhone = DropFileLine(text, 12).substr(0, 15);
  caller.DataPhone = DropFileLine(text, 13).substr(0, 15);
  DropFileNumber(text, 15, "security level", caller.SecurityLevel);
  DropFileNumber(text, 19, "minutes left", caller.TimeLeft);
  DropFileNumber(text, 21, "screen length", caller.ScreenLines);
  if (!text.Problem.empty()) return false;
  std::string graphics = UpCaseText(DropFileLine(text, 20));
  if (graphics == "GR" || graphics == "RIP") caller.UserAttr1 |= 0x08;
  caller.RipMode = graphics == "RIP";
  call.SysopName = DropFileLine(text, 35).substr(0, 35);
  caller.UserHandle = DropFileLine(text, 36).substr(0, 35);
  call.Comm = call.Port == 0 ? CommType::Local : CommType::Serial;
  FinishDropFileCall(call);
  return true;
}

}  // namespace kit
