// The kit's numbered texts: from the caller's RemoteAccess language file
// (.RAL, chosen through LANGUAGE.RA and the drop file's LanguageNumber), or
// the built-in English text of the same number. The file is chosen and
// opened in language_choice.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/bbs/language_ra.h"

namespace kit {

// Text number n of the open .RAL file, or the built-in one; empty when
// neither has it or the file cannot be read.
std::string GetText(uint16_t number);

// The built-in English text of a number; empty when there is none.
std::string_view BuiltInText(uint16_t number);

}  // namespace kit
