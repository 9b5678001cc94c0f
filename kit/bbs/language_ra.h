// LANGUAGE.RA, RemoteAccess's list of languages (466-byte records, numbered
// from 1), and the layout of the .RAL text files it names: a word count,
// an index word per text (text n at w - (w div 256)), then the texts, each
// a colour byte and its characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/bbs/record_fields.h"

namespace kit {

inline constexpr size_t kLanguageSize = 466;
using LanguageBytes = std::array<uint8_t, kLanguageSize>;

struct LanguageRecord {
  LanguageBytes Raw{};
  std::string Name;        // String[20]
  std::string TextFile;    // String[60], the .RAL file, used as stored
  std::string DisplayDir;  // String[60], the language's display files
};

void Fields(FieldIo& io, LanguageRecord& r);

// Where a .RAL index word points: w - (w div 256).
uint16_t RalPosition(uint16_t indexWord);

}  // namespace kit
