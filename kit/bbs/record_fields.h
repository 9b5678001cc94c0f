// Named fields of the BBS's binary records. Each record type has one list
// of its fields (name, offset, type) written as calls on a FieldIo; that
// list decodes the record into its members, encodes them back, and gives
// the rafile tool the fields it shows and sets. Bytes no field names stay
// in the record's Raw buffer exactly as read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class FieldType { U8, Bool, Char, U16, I16, I32, Str, Bytes };

struct FieldLayout {
  std::string_view Name;
  size_t Offset = 0;
  FieldType Type = FieldType::U8;
  size_t Size = 0;  // bytes on file; a String[N] takes N + 1
};

// Moves the named fields between a record's bytes and its members, or lists
// them.
class FieldIo {
 public:
  // Members from bytes; fields that begin at or after limit keep their value.
  static FieldIo Decoder(std::span<const uint8_t> bytes, size_t limit);
  static FieldIo Encoder(std::span<uint8_t> bytes);
  static FieldIo Lister(std::vector<FieldLayout>& fields);

  void U8(std::string_view name, size_t offset, uint8_t& value);
  void Bool(std::string_view name, size_t offset, bool& value);
  void Char(std::string_view name, size_t offset, char& value);
  void U16(std::string_view name, size_t offset, uint16_t& value);
  void I16(std::string_view name, size_t offset, int16_t& value);
  void I32(std::string_view name, size_t offset, int32_t& value);
  // A String[capacity].
  void Str(std::string_view name, size_t offset, size_t capacity, std::string& value);
  // A run of single bytes.
  void Bytes(std::string_view name, size_t offset, std::span<uint8_t> value);

 private:
  enum class Mode { Decode, Encode, List };
  explicit FieldIo(Mode mode) : mode_(mode) {}
  // Lists the field; true when its value is to be moved.
  bool Visit(const FieldLayout& field);

  Mode mode_;
  std::span<const uint8_t> in_;
  std::span<uint8_t> out_;
  size_t limit_ = 0;
  std::vector<FieldLayout>* fields_ = nullptr;
};

// The record types each have Raw (the bytes as read) and a
// Fields(FieldIo&, Record&) list; the operations below are the same for all
// of them.

// Members into Raw, so that Raw is the record as it would be written.
template <typename Record>
void StoreRecord(Record& record) {
  FieldIo io = FieldIo::Encoder(record.Raw);
  Fields(io, record);
}

// Lays bytes over the start of the record (a short file fills only its
// length) and takes the fields that begin within them; the rest of the
// record keeps what it held.
template <typename Record>
void LoadRecord(Record& record, std::span<const uint8_t> bytes) {
  StoreRecord(record);
  size_t length = std::min(bytes.size(), record.Raw.size());
  std::copy_n(bytes.begin(), length, record.Raw.begin());
  FieldIo io = FieldIo::Decoder(record.Raw, length);
  Fields(io, record);
}

// A record from bytes (a short buffer leaves the rest zero).
template <typename Record>
Record DecodeRecord(std::span<const uint8_t> bytes) {
  Record record;
  LoadRecord(record, bytes);
  return record;
}

// The record as written: Raw with every named field put in.
template <typename Record>
auto EncodeRecord(const Record& record) {
  Record copy = record;
  StoreRecord(copy);
  return copy.Raw;
}

template <typename Record>
std::vector<FieldLayout> FieldList() {
  std::vector<FieldLayout> fields;
  Record record;
  FieldIo io = FieldIo::Lister(fields);
  Fields(io, record);
  return fields;
}

// A field's value as text: numbers in decimal, booleans "true"/"false", a
// character as itself (empty for 0), strings as their CP437 bytes, runs of
// bytes as decimals joined by ",".
std::string FieldValueText(const FieldLayout& field, std::span<const uint8_t> bytes);

// Parses text as FieldValueText writes it and stores it in bytes. Returns
// an empty text on success, else what is wrong (bytes unchanged).
std::string SetFieldValue(const FieldLayout& field, std::span<uint8_t> bytes,
                          std::string_view text);

const FieldLayout* FindField(std::span<const FieldLayout> fields, std::string_view name);

}  // namespace kit
