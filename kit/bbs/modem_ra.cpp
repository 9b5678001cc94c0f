// The fields of MODEM.RA the kit uses, at their offsets.
#include "kit/bbs/modem_ra.h"

namespace kit {

void Fields(FieldIo& io, ModemRecord& r) {
  io.Bool("BreakOnPurge", 10, r.BreakOnPurge);
  io.Str("ErrorFreeSuffix", 843, 15, r.ErrorFreeSuffix);
}

}  // namespace kit
