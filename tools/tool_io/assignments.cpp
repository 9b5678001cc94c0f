// Parsing Field=value and Field[n]=value, and putting a value in its field.
#include "tools/tool_io/assignments.h"

#include "tools/tool_io/cp437_text.h"

namespace tools {

// Splits at the first '=', so the value may be empty or hold more of them: "A[2]=x=y" gives Field
// "A", Index 2, Value "x=y". On failure out may already be partly filled.
bool ParseAssignment(std::string_view arg, Assignment& out, std::string& error) {
  size_t equals = arg.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    error = std::string("\"").append(arg).append("\" is not Field=value");
    return false;
  }
  std::string_view name = arg.substr(0, equals);
  out.Value = std::string(arg.substr(equals + 1));
  out.Index = 0;
  if (size_t open = name.find('['); open != std::string_view::npos) {
    std::optional<size_t> index;
    // name is not empty here, so back() is valid; a ']' at the end lies after open, so the length
    // cannot wrap. "A[12]" gives substr(2, 2), "12".
    if (name.back() == ']') index = ParseIndex(name.substr(open + 1, name.size() - open - 2));
    if (!index) {
      error = std::string("\"").append(name).append("\" has no valid record number");
      return false;
    }
    out.Index = *index;
    name = name.substr(0, open);
  }
  out.Field = std::string(name);
  return true;
}

std::optional<size_t> ParseIndex(std::string_view text) {
  // Five digits at most, leading zeros included, keep the value within 99999.
  if (text.empty() || text.size() > 5) return std::nullopt;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  // 0 is refused because Index 0 stands for no number given.
  if (value == 0) return std::nullopt;
  return value;
}

bool ParseAssignments(std::span<char* const> args, std::vector<Assignment>& out,
                      std::string& error) {
  for (char* arg : args) {
    Assignment change;
    // Assignments parsed before the bad one stay in out.
    if (!ParseAssignment(arg, change, error)) return false;
    out.push_back(change);
  }
  return true;
}

bool IsText(const kit::FieldLayout& field) {
  return field.Type == kit::FieldType::Str || field.Type == kit::FieldType::Char;
}

bool AssignField(const kit::FieldLayout& field, std::span<uint8_t> record, const Assignment& change,
                 std::string& error) {
  std::string value = change.Value;
  // The conversion clears its output first, so it reads change.Value and writes the separate copy.
  if (IsText(field) && !Utf8ToCp437(change.Value, value, error)) {
    error = change.Field + ": " + error;
    return false;
  }
  if (std::string problem = kit::SetFieldValue(field, record, value); !problem.empty()) {
    error = change.Field + "=" + change.Value + ": " + problem;
    return false;
  }
  return true;
}

}  // namespace tools
