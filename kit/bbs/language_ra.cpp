// LANGUAGE.RA's fields.
#include "kit/bbs/language_ra.h"

namespace kit {

// Ties a language record's three strings to their offsets; SelectLanguage opens the file named in
// TextFile.
void Fields(FieldIo& io, LanguageRecord& r) {
  io.Str("Name", 0, 20, r.Name);
  io.Str("TextFile", 22, 60, r.TextFile);
  io.Str("DisplayDir", 144, 60, r.DisplayDir);
}

}  // namespace kit
