// Placeholder until the RemoteAccess files land.
#include "kit/bbs/user_does.h"

namespace kit {

void WriteUserDoes(std::string_view) {}
void EraseUserDoes() {}

}  // namespace kit
