// What "rafile show" prints: one "Field = value" line per field, or one
// JSON object.
#pragma once

#include <string>
#include <vector>

#include "tools/rafile/file_types.h"
#include "tools/rafile/ral_texts.h"

namespace rafile {

void ShowRecords(const FileType& type, std::string& data, size_t count, bool json);
void ShowRal(const std::vector<RalText>& texts, bool json);

}  // namespace rafile
