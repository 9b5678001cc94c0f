// The BBS file types rafile knows: their record size, whether the file is
// one record or a run of them, and their named fields (the kit's own lists).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/record_fields.h"
#include "tools/tool_io/assignments.h"

namespace rafile {

enum class Layout {
  OneRecord,    // at least RecordSize bytes; bytes after the record are kept
  RecordFile,   // a whole number of records, numbered from 1
  LanguageText  // a .RAL file
};

struct FileType {
  std::string_view Name;  // as the BBS spells the file
  Layout Shape = Layout::OneRecord;
  size_t RecordSize = 0;
  std::vector<kit::FieldLayout> Fields;
};

// By the type's name ("CONFIG.RA", "config", "RAL", ...), any case; null
// when unknown.
const FileType* TypeNamed(std::string_view name);

// By the file's own name; null when it says nothing.
const FileType* TypeOfFile(std::string_view path);

// Record index (from 1) of a file's bytes.
std::span<uint8_t> RecordBytes(std::string& data, const FileType& type, size_t index);

using tools::IsText;

// The known type names, for messages.
std::string TypeNames();

}  // namespace rafile
