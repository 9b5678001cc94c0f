// Placeholder until the RemoteAccess files land.
#include "kit/bbs/bbs_log.h"

namespace kit {

void WriteLog(std::string_view) {}

}  // namespace kit
