// The table of file types, built from the kit's record field lists.
#include "tools/rafile/file_types.h"

#include <strings.h>

#include "kit/bbs/config_ra.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/language_ra.h"
#include "kit/bbs/limits.h"
#include "kit/bbs/modem_ra.h"
#include "kit/bbs/user_on_record.h"

namespace rafile {

namespace {

// Built on the first call and kept until the program ends, so the pointers that TypeNamed and
// TypeOfFile hand out stay valid. The RAL entry has record size 0 and no fields; callers must
// branch on its Shape before they divide by the size or ask for records.
const std::vector<FileType>& Types() {
  static const std::vector<FileType> types = {
      {"EXITINFO.BBS", Layout::OneRecord, kit::kExitInfoSize,
       kit::FieldList<kit::ExitInfoRecord>()},
      {"CONFIG.RA", Layout::OneRecord, kit::kConfigRaSize, kit::FieldList<kit::ConfigRecord>()},
      {"MODEM.RA", Layout::OneRecord, kit::kModemRaSize, kit::FieldList<kit::ModemRecord>()},
      {"LIMITS.RA", Layout::RecordFile, kit::kLimitsSize, kit::FieldList<kit::LimitsRecord>()},
      {"LANGUAGE.RA", Layout::RecordFile, kit::kLanguageSize,
       kit::FieldList<kit::LanguageRecord>()},
      {"USERON.BBS", Layout::RecordFile, kit::kUserOnSize, kit::FieldList<kit::UserOnRecord>()},
      {"RAL", Layout::LanguageText, 0, {}},
  };
  return types;
}

// Comparing the sizes first keeps a mere prefix from matching and bounds the read, as a
// string_view need not end in a null byte.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

const FileType* TypeNamed(std::string_view name) {
  for (const FileType& type : Types()) {
    // "CONFIG.RA" gives the stem "CONFIG"; "RAL" has no dot, so its stem is the whole name.
    std::string_view stem = type.Name.substr(0, type.Name.find('.'));
    if (SameName(name, type.Name) || SameName(name, stem)) return &type;
  }
  if (SameName(name, ".RAL")) return TypeNamed("RAL");
  return nullptr;
}

const FileType* TypeOfFile(std::string_view path) {
  // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
  // name.
  std::string_view name = path.substr(path.find_last_of("/\\") + 1);
  // Any name ending in .RAL counts, but something must stand before the dot.
  if (name.size() > 4 && SameName(name.substr(name.size() - 4), ".RAL")) return TypeNamed("RAL");
  for (const FileType& type : Types()) {
    if (type.Shape != Layout::LanguageText && SameName(name, type.Name)) return &type;
  }
  return nullptr;
}

// The index must be at least 1 and the record must lie within data; neither is checked. With
// 100-byte records, index 3 starts at byte 200. The span points into data and is void once data is
// resized.
std::span<uint8_t> RecordBytes(std::string& data, const FileType& type, size_t index) {
  return std::span(reinterpret_cast<uint8_t*>(data.data()) + (index - 1) * type.RecordSize,
                   type.RecordSize);
}

std::string TypeNames() {
  std::string names;
  for (const FileType& type : Types())
    names += (names.empty() ? "" : ", ") + std::string(type.Name);
  return names;
}

}  // namespace rafile
