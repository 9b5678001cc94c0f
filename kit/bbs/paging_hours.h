// Whether the BBS's paging hours let the kit sound the speaker now.
#pragma once

namespace kit {

bool PagingAllowed();

}  // namespace kit
