// Field=value changes from the command line and how they are put into a
// file's records or a .RAL file's texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rafile/file_types.h"
#include "tools/rafile/ral_texts.h"
#include "tools/tool_io/assignments.h"

namespace rafile {

using tools::Assignment;
using tools::ParseAssignments;
using tools::ParseIndex;

// Puts the changes into data's records; records beyond count are made when
// grow is set, else refused. False with error set, data then unusable.
[[nodiscard]] bool ApplyToRecords(const FileType& type, std::string& data, size_t& count, bool grow,
                                  const std::vector<Assignment>& changes, std::string& error);

// The same for a .RAL file's TextCount, Text[n] and Colour[n].
[[nodiscard]] bool ApplyToRal(std::vector<RalText>& texts, bool grow,
                              const std::vector<Assignment>& changes, std::string& error);

}  // namespace rafile
