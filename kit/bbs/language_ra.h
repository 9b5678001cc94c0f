// LANGUAGE.RA, RemoteAccess's list of languages (466-byte records, numbered
// from 1); the .RAL text files it names are laid out as ral_file.h says.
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

}  // namespace kit
