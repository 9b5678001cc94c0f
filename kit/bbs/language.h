// The kit's numbered texts: from the caller's RemoteAccess language file
// (.RAL, chosen through LANGUAGE.RA and the drop file's LanguageNumber), or
// the built-in English text of the same number.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/bbs/record_fields.h"

namespace kit {

inline constexpr size_t kLanguageSize = 466;
using LanguageBytes = std::array<uint8_t, kLanguageSize>;

// One record of LANGUAGE.RA; records are numbered from 1.
struct LanguageRecord {
  LanguageBytes Raw{};
  std::string Name;        // String[20]
  std::string TextFile;    // String[60], the .RAL file, used as stored
  std::string DisplayDir;  // String[60], the language's display files
};

void Fields(FieldIo& io, LanguageRecord& r);

// Where a .RAL index word points: w - (w div 256).
uint16_t RalPosition(uint16_t indexWord);

// Picks the caller's language (falling back to language 1, then to
// ENGLISH.RAL, then to the built-in texts), and keeps its .RAL file open.
void SelectLanguage();

// Text number n of the open .RAL file, or the built-in one; empty when
// neither has it or the file cannot be read.
std::string GetText(uint16_t number);

// The built-in English text of a number; empty when there is none.
std::string_view BuiltInText(uint16_t number);

void CloseLanguage();

}  // namespace kit
