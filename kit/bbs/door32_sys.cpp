// The lines of DOOR32.SYS: 1 comm type (0 local, 1 serial, 2 telnet),
// 2 comm or socket descriptor, 3 speed, 4 BBS software, 5 user record,
// 6 real name, 7 alias, 8 security, 9 minutes left, 10 emulation (0 ASCII,
// 1 ANSI, 2 AVATAR, 3 RIP, 4 more), 11 node.
#include "kit/bbs/door32_sys.h"

namespace kit {

namespace {

constexpr size_t kLines = 11;

}  // namespace

bool ReadDoor32Sys(const std::string& path, DropFileCall& call, DropFileText& text) {
  call = DropFileCall{};
  if (!LoadDropFileText(path, "DOOR32.SYS", kLines, text)) return false;
  ExitInfoRecord& caller = call.Caller;
  uint8_t comm = 0, emulation = 0;
  uint32_t port = 0;
  DropFileNumber(text, 1, "comm type", comm);
  DropFileNumber(text, 2, "descriptor", 0xFFFF, port);
  DropFileNumber(text, 3, "speed", caller.ConnectSpeed);
  caller.UserName = DropFileLine(text, 6).substr(0, 35);
  caller.UserHandle = DropFileLine(text, 7).substr(0, 35);
  DropFileNumber(text, 8, "security level", caller.SecurityLevel);
  DropFileNumber(text, 9, "minutes left", caller.TimeLeft);
  DropFileNumber(text, 10, "emulation", emulation);
  DropFileNumber(text, 11, "node", call.NodeNumber);
  if (text.Problem.empty() && comm > 2) {
    text.Problem =
        "\xFE DOOR32.SYS line 1 (comm type): " + std::to_string(comm) + " is none of 0, 1 and 2";
  }
  if (!text.Problem.empty()) return false;
  call.Comm = comm == 0 ? CommType::Local : comm == 1 ? CommType::Serial : CommType::Telnet;
  call.Port = static_cast<int>(port);
  call.PortIsDescriptor = true;
  if (emulation >= 1) caller.UserAttr1 |= 0x08;
  if (emulation == 2) caller.UserAttr2 |= 0x02;
  caller.RipMode = emulation == 3;
  FinishDropFileCall(call);
  return true;
}

}  // namespace kit
