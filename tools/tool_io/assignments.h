// Field=value and Field[n]=value from a sysop tool's command line, and how
// one such value goes into a record's named field.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/record_fields.h"

namespace tools {

// One Field=value or Field[n]=value; Index 0 = none.
struct Assignment {
  std::string Field;
  size_t Index = 0;
  std::string Value;
};

// A record or text number from 1.
[[nodiscard]] std::optional<size_t> ParseIndex(std::string_view text);

[[nodiscard]] bool ParseAssignment(std::string_view arg, Assignment& out, std::string& error);
[[nodiscard]] bool ParseAssignments(std::span<char* const> args, std::vector<Assignment>& out,
                                    std::string& error);

// Fields shown and set as text (CP437 in the file, UTF-8 outside).
bool IsText(const kit::FieldLayout& field);

// The value (UTF-8 for a text field) into the field of the record's bytes.
// False with a one-line error saying what is wrong, the bytes unchanged.
[[nodiscard]] bool AssignField(const kit::FieldLayout& field, std::span<uint8_t> record,
                               const Assignment& change, std::string& error);

}  // namespace tools
