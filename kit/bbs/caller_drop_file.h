// Which drop file the BBS left for the call, and where: EXITINFO.BBS as
// RemoteAccess gives it, else DOOR32.SYS, DOOR.SYS or DORINFO1.DEF alone,
// in the start directory or where the door command says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/bbs/text_drop_file.h"

namespace kit {

// A door command parameter that names an existing directory or file is
// where the drop file is: noted, and true.
[[nodiscard]] bool TakeDropFilePlace(std::string_view parameter);

// Looks for the drop file, in the noted place or else the start
// directory: a file by its name, in a directory EXITINFO.BBS, DOOR32.SYS,
// DOOR.SYS and DORINFO1.DEF in that order. False when there is none.
bool FindDropFile();

// The drop-file step of the call's start: EXITINFO.BBS with DORINFO1.DEF's
// port and the node from USERON.BBS when RemoteAccess was detected, or the
// foreign drop file into the caller record. A foreign file that cannot be
// read ends the program (exit code 0) after its one-line message.
void ReadDropFiles();

// The caller, node, port, line and names of a foreign drop file's call
// into DoorState; UserName is the alias instead of the real name when the
// PLEBISCAN_USER_NAME setting says "alias".
void ApplyDropFileCall(const DropFileCall& call);

// The line the call names, in the words of the PLEBISCAN_LINE setting:
// telnet on DOOR32.SYS's descriptor; for a serial line a terminal the BBS
// left open on that descriptor, else the caller on standard input/output
// when that is a socket or a pipe (empty: the automatic choice), else the
// serial port; empty for a local call.
std::string DropFileLineSetting(const DropFileCall& call);

}  // namespace kit
