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

namespace rafile {

// One Field=value or Field[n]=value from the command line; Index 0 = none.
struct Assignment {
  std::string Field;
  size_t Index = 0;
  std::string Value;
};

// A record or text number from 1.
[[nodiscard]] std::optional<size_t> ParseIndex(std::string_view text);

[[nodiscard]] bool ParseAssignments(std::span<char* const> args, std::vector<Assignment>& out,
                                    std::string& error);

// Puts the changes into data's records; records beyond count are made when
// grow is set, else refused. False with error set, data then unusable.
[[nodiscard]] bool ApplyToRecords(const FileType& type, std::string& data, size_t& count, bool grow,
                                  const std::vector<Assignment>& changes, std::string& error);

// The same for a .RAL file's TextCount, Text[n] and Colour[n].
[[nodiscard]] bool ApplyToRal(std::vector<RalText>& texts, bool grow,
                              const std::vector<Assignment>& changes, std::string& error);

}  // namespace rafile
