// Parsing Field=value and Field[n]=value, and applying them.
#include "tools/rafile/changes.h"

#include "kit/bbs/record_fields.h"
#include "tools/tool_io/cp437_text.h"

namespace rafile {

namespace {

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

}  // namespace

std::optional<size_t> ParseIndex(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  if (value == 0) return std::nullopt;
  return value;
}

bool ParseAssignments(std::span<char* const> args, std::vector<Assignment>& out,
                      std::string& error) {
  for (char* arg : args) {
    Assignment change;
    if (!ParseAssignment(arg, change, error)) return false;
    out.push_back(change);
  }
  return true;
}

bool ApplyToRecords(const FileType& type, std::string& data, size_t& count, bool grow,
                    const std::vector<Assignment>& changes, std::string& error) {
  for (const Assignment& change : changes) {
    size_t index = change.Index == 0 ? 1 : change.Index;
    if (type.Shape == Layout::OneRecord && change.Index > 1) {
      error = std::string(type.Name) + " is one record: " + change.Field + " takes no number";
      return false;
    }
    if (index > count) {
      if (!grow) {
        error = "record " + std::to_string(index) + " does not exist (the file has " +
                std::to_string(count) + ")";
        return false;
      }
      count = index;
      data.resize(count * type.RecordSize, '\0');
    }
  }
  for (const Assignment& change : changes) {
    const kit::FieldLayout* field = kit::FindField(type.Fields, change.Field);
    if (field == nullptr) {
      error = std::string(type.Name) + " has no field " + change.Field;
      return false;
    }
    std::string value = change.Value;
    if (IsText(*field) && !tools::Utf8ToCp437(change.Value, value, error)) {
      error = change.Field + ": " + error;
      return false;
    }
    std::span<uint8_t> record = RecordBytes(data, type, change.Index == 0 ? 1 : change.Index);
    if (std::string problem = kit::SetFieldValue(*field, record, value); !problem.empty()) {
      error = change.Field + "=" + change.Value + ": " + problem;
      return false;
    }
  }
  return true;
}

bool ApplyToRal(std::vector<RalText>& texts, bool grow, const std::vector<Assignment>& changes,
                std::string& error) {
  for (const Assignment& change : changes) {
    if (change.Field != "TextCount") continue;
    std::optional<size_t> count =
        change.Value == "0" ? std::optional<size_t>(0) : ParseIndex(change.Value);
    if (!count || *count > 0xFFFF) {
      error = "TextCount=" + change.Value + ": expected a number of texts up to 65535";
      return false;
    }
    texts.resize(*count);
  }
  for (const Assignment& change : changes) {
    if (change.Field == "TextCount") continue;
    if (change.Field != "Text" && change.Field != "Colour") {
      error = "a .RAL file has no field " + change.Field + " (TextCount, Text[n], Colour[n])";
      return false;
    }
    if (change.Index == 0) {
      error = change.Field + " needs the text's number, as in " + change.Field + "[1]";
      return false;
    }
    if (change.Index > texts.size()) {
      if (!grow) {
        error = "text " + std::to_string(change.Index) + " does not exist (the file has " +
                std::to_string(texts.size()) + ")";
        return false;
      }
      texts.resize(change.Index);
    }
    RalText& text = texts[change.Index - 1];
    if (change.Field == "Colour") {
      std::optional<size_t> colour =
          change.Value == "0" ? std::optional<size_t>(0) : ParseIndex(change.Value);
      if (!colour || *colour > 255) {
        error = "Colour=" + change.Value + ": expected a whole number from 0 to 255";
        return false;
      }
      text.Colour = static_cast<uint8_t>(*colour);
    } else if (!tools::Utf8ToCp437(change.Value, text.Text, error)) {
      error = "Text: " + error;
      return false;
    }
  }
  return true;
}

}  // namespace rafile
