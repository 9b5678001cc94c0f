// The paging decision from PAGESTAT.RA and today's paging hours.
#include "kit/bbs/paging_hours.h"

#include "kit/bbs/date_text.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/page_stat.h"
#include "platform/clock.h"

namespace kit {

bool WithinPagingHours(std::string_view now, std::string_view start, std::string_view end) {
  if (start < end) return now > start && now < end;
  return now > start || now < end;
}

bool PagingAllowed() {
  switch (ReadPageStatus()) {
    case kPageOff:
      return false;
    case kPageOn:
      return true;
    default: {
      // Any status other than off and on leaves it to the paging hours.
      int day = platform::LocalNow().DayOfWeek;
      const ConfigRecord& config = DoorState.ConfigRec;
      return WithinPagingHours(ClockText(false, false), config.PagingStart[day],
                               config.PagingEnd[day]);
    }
  }
}

}  // namespace kit
