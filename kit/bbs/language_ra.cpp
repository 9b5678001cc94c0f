// LANGUAGE.RA's fields and the .RAL index.
#include "kit/bbs/language_ra.h"

namespace kit {

void Fields(FieldIo& io, LanguageRecord& r) {
  io.Str("Name", 0, 20, r.Name);
  io.Str("TextFile", 22, 60, r.TextFile);
  io.Str("DisplayDir", 144, 60, r.DisplayDir);
}

uint16_t RalPosition(uint16_t indexWord) {
  return static_cast<uint16_t>(indexWord - (indexWord >> 8));
}

}  // namespace kit
