// Reading the RemoteAccess system configuration (CONFIG.RA, MODEM.RA) when
// the BBS is detected, and the directories derived from it.
#pragma once

#include <string>

#include "platform/file.h"

namespace kit {

// The RemoteAccess system directory the RA setting names, with its
// separator (a DOS path mapped as the BBS's stored paths are); empty when
// RA is unset.
std::string EnvironmentSystemDir();

// Sets SystemDir, ConfigRec, ExitInfoPath and ModemRec; a CONFIG.RA below
// version 0x0200 sets BbsDetectState to 2. CONFIG.RA is looked for in the
// node's directory, then in the RA directory.
void ReadSystemConfig();
// The same from a CONFIG.RA already looked for: config is closed when it
// could not be opened.
void ReadSystemConfigFrom(platform::File config);

// For a foreign drop file the same files are optional: CONFIG.RA (a small
// one made with rafile serves) and MODEM.RA are read where they are found,
// silently skipped where not, and the BBS counts as detected.
void ReadOptionalSystemConfig();

// Where USERDOES and NODE files live: CONFIG.RA's node file directory, or
// SystemDir when that is empty.
std::string NodeFileDir();

}  // namespace kit
