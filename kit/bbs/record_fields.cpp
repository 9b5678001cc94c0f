// Moving named fields between record bytes, members and text.
#include "kit/bbs/record_fields.h"

#include <limits>

#include "kit/bbs/text_format.h"
#include "platform/record_codec.h"

namespace kit {

// The limit is tested against a field's first byte. A field that straddles it is still read whole,
// which is why LoadRecord passes all of Raw with the members stored in it beforehand: a U16 at 10
// with limit 11 takes one byte from the file and one from its former value.
FieldIo FieldIo::Decoder(std::span<const uint8_t> bytes, size_t limit) {
  FieldIo io(Mode::Decode);
  io.in_ = bytes;
  io.limit_ = limit;
  return io;
}

// The bytes must already hold the record, because Bool and Str compare with them before they
// write.
FieldIo FieldIo::Encoder(std::span<uint8_t> bytes) {
  FieldIo io(Mode::Encode);
  io.out_ = bytes;
  return io;
}

// Keeps a pointer to the caller's vector, which must outlive the FieldIo, and appends to what it
// holds.
FieldIo FieldIo::Lister(std::vector<FieldLayout>& fields) {
  FieldIo io(Mode::List);
  io.fields_ = &fields;
  return io;
}

// Each typed method calls this before it moves a value. List mode returns false, so a listing
// never touches the byte spans, which are empty then, nor the record's members.
bool FieldIo::Visit(const FieldLayout& field) {
  switch (mode_) {
    case Mode::List:
      fields_->push_back(field);
      return false;
    case Mode::Decode:
      return field.Offset < limit_;
    case Mode::Encode:
      return true;
  }
  return false;
}

// The name is kept as a view in the listed layout. FieldList's record is gone by the time the list
// is used, so names must be literals or other text that lives on.
void FieldIo::U8(std::string_view name, size_t offset, uint8_t& value) {
  if (!Visit({name, offset, FieldType::U8, 1})) return;
  if (mode_ == Mode::Decode) {
    value = platform::RecordReader(in_).U8(offset);
  } else {
    platform::RecordWriter(out_).U8(offset, value);
  }
}

void FieldIo::Bool(std::string_view name, size_t offset, bool& value) {
  if (!Visit({name, offset, FieldType::Bool, 1})) return;
  if (mode_ == Mode::Decode) {
    // Encoding reads out_ here, not in_, which is set for decoding alone.
    value = platform::RecordReader(in_).Bool(offset);
  } else if (platform::RecordReader(out_).Bool(offset) != value) {
    // A true byte other than 1 stays as the BBS wrote it.
    platform::RecordWriter(out_).Bool(offset, value);
  }
}

void FieldIo::Char(std::string_view name, size_t offset, char& value) {
  if (!Visit({name, offset, FieldType::Char, 1})) return;
  if (mode_ == Mode::Decode) {
    value = static_cast<char>(platform::RecordReader(in_).U8(offset));
  } else {
    // The cast keeps the byte's bits for characters above 127, where char may be negative.
    platform::RecordWriter(out_).U8(offset, static_cast<uint8_t>(value));
  }
}

void FieldIo::U16(std::string_view name, size_t offset, uint16_t& value) {
  if (!Visit({name, offset, FieldType::U16, 2})) return;
  if (mode_ == Mode::Decode) {
    value = platform::RecordReader(in_).U16(offset);
  } else {
    platform::RecordWriter(out_).U16(offset, value);
  }
}

void FieldIo::I16(std::string_view name, size_t offset, int16_t& value) {
  if (!Visit({name, offset, FieldType::I16, 2})) return;
  if (mode_ == Mode::Decode) {
    value = platform::RecordReader(in_).I16(offset);
  } else {
    platform::RecordWriter(out_).I16(offset, value);
  }
}

void FieldIo::I32(std::string_view name, size_t offset, int32_t& value) {
  if (!Visit({name, offset, FieldType::I32, 4})) return;
  if (mode_ == Mode::Decode) {
    value = platform::RecordReader(in_).I32(offset);
  } else {
    platform::RecordWriter(out_).I32(offset, value);
  }
}

// The offset is that of the length byte, hence the extra byte in the size: a String[15] at 843
// takes 16 bytes, 843 to 858.
void FieldIo::Str(std::string_view name, size_t offset, size_t capacity, std::string& value) {
  if (!Visit({name, offset, FieldType::Str, capacity + 1})) return;
  if (mode_ == Mode::Decode) {
    value = platform::RecordReader(in_).Str(offset, capacity);
  } else if (platform::RecordReader(out_).Str(offset, capacity) != value) {
    // Unchanged texts keep their bytes, even a length byte above capacity.
    platform::RecordWriter(out_).Str(offset, capacity, value);
  }
}

// The length comes from the member's span, also when listing, so the member must have its full
// size in a newly made record.
void FieldIo::Bytes(std::string_view name, size_t offset, std::span<uint8_t> value) {
  if (!Visit({name, offset, FieldType::Bytes, value.size()})) return;
  for (size_t i = 0; i < value.size(); ++i) {
    if (mode_ == Mode::Decode) {
      value[i] = platform::RecordReader(in_).U8(offset + i);
    } else {
      platform::RecordWriter(out_).U8(offset + i, value[i]);
    }
  }
}

namespace {

// 64-bit limits hold both 65535 and the int32_t minimum, and compare with ParseInteger's result
// without conversion.
struct Range {
  int64_t Low, High;
};

Range RangeOf(FieldType type) {
  switch (type) {
    case FieldType::U16:
      return {0, 65535};
    case FieldType::I16:
      return {-32768, 32767};
    case FieldType::I32:
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // U8 is the one type that gets here from SetFieldValue, which handles Bool, Char, Str and
    // Bytes before it asks for a range.
    default:
      return {0, 255};
  }
}

}  // namespace

// Reads the record's bytes, not its members, so a changed member shows up here after StoreRecord
// or EncodeRecord has put it into them.
std::string FieldValueText(const FieldLayout& field, std::span<const uint8_t> bytes) {
  platform::RecordReader in(bytes);
  switch (field.Type) {
    case FieldType::U8:
      return std::to_string(in.U8(field.Offset));
    case FieldType::Bool:
      return in.Bool(field.Offset) ? "true" : "false";
    case FieldType::Char:
      // A zero byte becomes an empty text, which SetFieldValue turns back into zero.
      return in.U8(field.Offset) == 0 ? "" : std::string(1, static_cast<char>(in.U8(field.Offset)));
    case FieldType::U16:
      return std::to_string(in.U16(field.Offset));
    case FieldType::I16:
      return std::to_string(in.I16(field.Offset));
    case FieldType::I32:
      return std::to_string(in.I32(field.Offset));
    case FieldType::Str:
      return in.Str(field.Offset, field.Size - 1);
    case FieldType::Bytes: {
      std::string text;
      for (size_t i = 0; i < field.Size; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(in.U8(field.Offset + i));
      }
      return text;
    }
  }
  return {};
}

// Each case checks the whole text before its first write, which is what keeps the bytes unchanged
// when a message is returned. Members are not updated; they follow when the bytes are decoded
// again.
std::string SetFieldValue(const FieldLayout& field, std::span<uint8_t> bytes,
                          std::string_view text) {
  if (field.Offset + field.Size > bytes.size()) return "field lies beyond the record";
  platform::RecordWriter out(bytes);
  switch (field.Type) {
    case FieldType::Bool:
      // The words are matched exactly, in lower case.
      if (text == "true" || text == "1" || text == "yes") {
        out.Bool(field.Offset, true);
      } else if (text == "false" || text == "0" || text == "no") {
        out.Bool(field.Offset, false);
      } else {
        return "expected true or false";
      }
      return {};
    case FieldType::Char:
      if (text.size() > 1) return "expected one character";
      out.U8(field.Offset, text.empty() ? 0 : static_cast<uint8_t>(text[0]));
      return {};
    case FieldType::Str:
      // Size counts the length byte too, so the text may have one byte less. A longer text is
      // refused, not cut.
      if (text.size() > field.Size - 1) {
        return "text longer than " + std::to_string(field.Size - 1) + " characters";
      }
      out.Str(field.Offset, field.Size - 1, text);
      return {};
    case FieldType::Bytes: {
      std::vector<uint8_t> values;
      size_t start = 0;
      // With "7,9" the pieces start at 0 and 2, and start = 4 ends the loop. The <= lets an empty
      // piece after a final comma, or an empty text, reach ParseInteger as well.
      while (start <= text.size()) {
        size_t comma = std::min(text.find(',', start), text.size());
        int64_t value;
        if (!ParseInteger(text.substr(start, comma - start), value) || value < 0 || value > 255) {
          return "expected " + std::to_string(field.Size) + " numbers 0 to 255 joined by \",\"";
        }
        // Values are gathered first, so that a bad number late in the list, or a wrong count,
        // leaves the record untouched.
        values.push_back(static_cast<uint8_t>(value));
        start = comma + 1;
      }
      if (values.size() != field.Size) {
        return "expected " + std::to_string(field.Size) + " numbers 0 to 255 joined by \",\"";
      }
      for (size_t i = 0; i < values.size(); ++i) out.U8(field.Offset + i, values[i]);
      return {};
    }
    default:
      break;
  }
  int64_t value;
  Range range = RangeOf(field.Type);
  // The range check comes before the casts below, so none of them can cut a number short.
  if (!ParseInteger(text, value) || value < range.Low || value > range.High) {
    return "expected a whole number from " + std::to_string(range.Low) + " to " +
           std::to_string(range.High);
  }
  switch (field.Type) {
    case FieldType::U16:
    case FieldType::I16:
      // Both 16-bit types share this write because the cast keeps the two's complement bits: -2 is
      // stored as 65534, which an I16 field reads back as -2.
      out.U16(field.Offset, static_cast<uint16_t>(value));
      break;
    case FieldType::I32:
      out.I32(field.Offset, static_cast<int32_t>(value));
      break;
    default:
      out.U8(field.Offset, static_cast<uint8_t>(value));
      break;
  }
  return {};
}

// Names must match exactly, case included, and the first match wins. The pointer leads into the
// caller's list and is valid as long as that list is; an unknown name gives nullptr.
const FieldLayout* FindField(std::span<const FieldLayout> fields, std::string_view name) {
  for (const FieldLayout& field : fields) {
    if (field.Name == name) return &field;
  }
  return nullptr;
}

}  // namespace kit
