// Parsing Field=value and Field[n]=value, and applying them.
#include "tools/rafile/changes.h"

#include "tools/tool_io/cp437_text.h"

namespace rafile {

bool ApplyToRecords(const FileType& type, std::string& data, size_t& count, bool grow,
                    const std::vector<Assignment>& changes, std::string& error) {
  // The first pass settles the record numbers and the size, so a number out of range is refused
  // before a field is written. With one record and grow set, Security[3]=20 makes count 3, and
  // records 2 and 3 start as zero bytes.
  for (const Assignment& change : changes) {
    // Index 0 means that no number was given and stands for record 1.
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
    // The span is taken after the resizing is done, because a resize may move the bytes. Index 0
    // has to become 1 here too, since RecordBytes subtracts 1.
    std::span<uint8_t> record = RecordBytes(data, type, change.Index == 0 ? 1 : change.Index);
    if (!tools::AssignField(*field, record, change, error)) return false;
  }
  return true;
}

bool ApplyToRal(std::vector<RalText>& texts, bool grow, const std::vector<Assignment>& changes,
                std::string& error) {
  // TextCount goes first wherever it stands among the changes, so the numbers of the others are
  // held against the new size. It works without grow too, which lets set add or drop texts at the
  // end.
  for (const Assignment& change : changes) {
    if (change.Field != "TextCount") continue;
    std::optional<size_t> count =
        change.Value == "0" ? std::optional<size_t>(0) : ParseIndex(change.Value);
    // The count is stored in 16 bits, hence the limit of 65535.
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
      // No upper limit is checked here; BuildRal refuses more than 65535 texts, and also a text of
      // more than 255 bytes.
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
      // Puts the field's name before the converter's own message.
      error = "Text: " + error;
      return false;
    }
  }
  return true;
}

}  // namespace rafile
