// USERON.BBS's fields.
#include "kit/bbs/user_on_record.h"

namespace kit {

// Ties each field to its offset in the record; a length byte precedes each string, so the 35
// characters at 0 end before 36.
void Fields(FieldIo& io, UserOnRecord& r) {
  io.Str("Name", 0, 35, r.Name);
  io.Str("Handle", 36, 35, r.Handle);
  io.U8("Line", 72, r.Line);
  io.Str("City", 75, 25, r.City);
  io.U8("Status", 101, r.Status);
  io.Str("StatusDescription", 103, 10, r.StatusDescription);
}

}  // namespace kit
