// Placeholder until the RemoteAccess files land: paging always allowed.
#include "kit/bbs/paging_hours.h"

namespace kit {

bool PagingAllowed() { return true; }

}  // namespace kit
