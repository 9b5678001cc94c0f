// Whether the sysop may be paged now (and so the kit may sound the
// speaker): PAGESTAT.RA's switch, or the paging hours of CONFIG.RA.
#pragma once

#include <string_view>

namespace kit {

// Paging hours of one day as "HH:MM" texts; both limits are exclusive and a
// start not before the end runs across midnight.
bool WithinPagingHours(std::string_view now, std::string_view start, std::string_view end);

bool PagingAllowed();

}  // namespace kit
