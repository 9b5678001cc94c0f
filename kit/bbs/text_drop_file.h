// The text drop files of other BBS packages (DOOR32.SYS, DOOR.SYS,
// DORINFO1.DEF): their lines, their numbers checked, and the call they
// describe, in the kit's caller record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/exit_info.h"

namespace kit {

// The drop file the call came with: RemoteAccess's EXITINFO.BBS, or one of
// the text drop files.
enum class DropFileKind : uint8_t { None, ExitInfo, Door32Sys, DoorSys, DorInfo };

// How the caller is connected, as the drop file says.
enum class CommType : uint8_t { Local, Serial, Telnet };

// What a text drop file tells of the call. Caller holds the caller's
// fields (UserName is the real name, UserHandle the alias); Port is the COM
// port (1 = COM1) of a serial line, or with PortIsDescriptor the descriptor
// DOOR32.SYS names; the names are empty where the file has none.
struct DropFileCall {
  ExitInfoRecord Caller;
  uint8_t NodeNumber = 1;
  CommType Comm = CommType::Local;
  int Port = 0;
  bool PortIsDescriptor = false;
  std::string BbsName;
  std::string SysopName;
};

// A text drop file's lines as read, Windows or Unix line ends alike, and
// the first problem found in it as one line for the sysop.
struct DropFileText {
  std::string Name;  // the file's name in messages, "DOOR32.SYS"
  std::vector<std::string> Lines;
  std::string Problem;
};

// Reads the file; a file that cannot be read, or that has fewer than
// needed lines, gives false with Problem set.
[[nodiscard]] bool LoadDropFileText(const std::string& path, std::string_view name, size_t needed,
                                    DropFileText& text);

// Line number (from 1) with the blanks around it cut; empty past the end.
std::string DropFileLine(const DropFileText& text, size_t number);

// A whole number of at least 0 first on the line (what follows a blank is
// not looked at); a bigger one than most is taken
// as most. Anything else sets Problem (when none is set yet), gives false
// and leaves value as it was.
bool DropFileNumber(DropFileText& text, size_t number, std::string_view what, uint32_t most,
                    uint32_t& value);
bool DropFileNumber(DropFileText& text, size_t number, std::string_view what, uint16_t& value);
bool DropFileNumber(DropFileText& text, size_t number, std::string_view what, uint8_t& value);

// The rules every drop file's call follows: a local call has speed 0, a
// remote one without a speed (or past what the record holds) the highest
// the record holds; no minutes left counts as one, as with EXITINFO.BBS;
// the screen may be cleared and has 24 lines unless the file says.
void FinishDropFileCall(DropFileCall& call);

// The port of a "COM2" or "COM1:" text: the digits from its fourth
// character on; 0 (no port) when there are none.
uint8_t ComPortNumber(std::string_view text);

}  // namespace kit
