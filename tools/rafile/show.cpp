// Field values for the sysop's terminal: texts in UTF-8, numbers in
// decimal, JSON when asked.
#include "tools/rafile/show.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "tools/tool_io/cp437_text.h"
#include "tools/tool_io/json_text.h"

namespace rafile {

namespace {

using tools::Cp437ToUtf8;
using tools::JsonString;

// Gives the spelling that set and make accept, such as Security[2], so a shown line can serve as a
// pattern for a change.
std::string Indexed(std::string_view name, size_t index) {
  return std::string(name) + "[" + std::to_string(index) + "]";
}

// Only text fields are converted from the BBS's code page; other values are used as the kit gives
// them.
std::string ShownValue(const kit::FieldLayout& field, std::span<const uint8_t> record) {
  std::string value = kit::FieldValueText(field, record);
  return IsText(field) ? Cp437ToUtf8(value) : value;
}

// Texts are quoted and escaped, byte fields become an array, and other values stand bare.
std::string JsonValue(const kit::FieldLayout& field, std::span<const uint8_t> record) {
  std::string value = ShownValue(field, record);
  if (IsText(field)) return JsonString(value);
  if (field.Type == kit::FieldType::Bytes) return "[" + value + "]";
  return value;
}

}  // namespace

// Prints a file of one record as a plain JSON object, and a file of many as an object with a
// "Records" array, even for a single record. The data is only read, though RecordBytes needs it to
// be changeable.
void ShowRecords(const FileType& type, std::string& data, size_t count, bool json) {
  bool many = type.Shape == Layout::RecordFile;
  if (json) std::printf(many ? "{\n  \"Records\": [" : "");
  for (size_t index = 1; index <= count; ++index) {
    std::span<uint8_t> record = RecordBytes(data, type, index);
    if (json) {
      // The comma goes before every record but the first, so an empty file still gives a valid,
      // empty array.
      std::printf("%s{\n", many ? (index > 1 ? ",\n    " : "\n    ") : "");
      for (size_t f = 0; f < type.Fields.size(); ++f) {
        const kit::FieldLayout& field = type.Fields[f];
        // Here the comma follows each field but the last, as JSON allows none before the closing
        // brace.
        std::printf("%s  \"%s\": %s%s\n", many ? "    " : "", std::string(field.Name).c_str(),
                    JsonValue(field, record).c_str(), f + 1 < type.Fields.size() ? "," : "");
      }
      std::printf("%s}", many ? "    " : "");
    } else {
      for (const kit::FieldLayout& field : type.Fields) {
        // The number is added only for files of many records: Security[2] there, a bare field name
        // in CONFIG.RA.
        std::string name = many ? Indexed(field.Name, index) : std::string(field.Name);
        std::printf("%s = %s\n", name.c_str(), ShownValue(field, record).c_str());
      }
    }
  }
  if (json) std::printf(many ? "\n  ]\n}\n" : "\n");
}

// The JSON gives no numbers, so a text's place in the array stands for it: the first entry is
// Text[1] in the plain listing.
void ShowRal(const std::vector<RalText>& texts, bool json) {
  if (json) {
    std::printf("{\n  \"TextCount\": %zu,\n  \"Texts\": [", texts.size());
    for (size_t n = 0; n < texts.size(); ++n) {
      std::printf("%s\n    {\"Colour\": %u, \"Text\": %s}", n > 0 ? "," : "", texts[n].Colour,
                  JsonString(Cp437ToUtf8(texts[n].Text)).c_str());
    }
    std::printf("\n  ]\n}\n");
    return;
  }
  std::printf("TextCount = %zu\n", texts.size());
  // Counts from 1, as the changes on the command line do, hence the n - 1 for the vector.
  for (size_t n = 1; n <= texts.size(); ++n) {
    std::printf("Colour[%zu] = %u\n", n, texts[n - 1].Colour);
    std::printf("Text[%zu] = %s\n", n, Cp437ToUtf8(texts[n - 1].Text).c_str());
  }
}

}  // namespace rafile
