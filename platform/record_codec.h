// The one codec for binary records: little-endian integers and counted
// strings read and written at byte offsets of a record buffer. Reads past
// the buffer give 0 and writes past it are dropped, so a short record can
// never be overrun; a string's length byte is never trusted beyond its
// capacity or the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class RecordReader {
 public:
  explicit RecordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t U8(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
  bool Bool(size_t offset) const { return U8(offset) != 0; }
  uint16_t U16(size_t offset) const {
    return static_cast<uint16_t>(U8(offset) | U8(offset + 1) << 8);
  }
  int16_t I16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
  uint32_t U32(size_t offset) const {
    return static_cast<uint32_t>(U16(offset)) | static_cast<uint32_t>(U16(offset + 2)) << 16;
  }
  int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }

  // A String[capacity]: length byte at offset, characters after it.
  std::string Str(size_t offset, size_t capacity) const {
    size_t length = U8(offset);
    if (length > capacity) length = capacity;
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(U8(offset + 1 + i)));
    return text;
  }

  size_t Size() const { return bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
};

class RecordWriter {
 public:
  explicit RecordWriter(std::span<uint8_t> bytes) : bytes_(bytes) {}

  void U8(size_t offset, uint8_t value) {
    if (offset < bytes_.size()) bytes_[offset] = value;
  }
  void Bool(size_t offset, bool value) { U8(offset, value ? 1 : 0); }
  void U16(size_t offset, uint16_t value) {
    U8(offset, static_cast<uint8_t>(value));
    U8(offset + 1, static_cast<uint8_t>(value >> 8));
  }
  void I16(size_t offset, int16_t value) { U16(offset, static_cast<uint16_t>(value)); }
  void U32(size_t offset, uint32_t value) {
    U16(offset, static_cast<uint16_t>(value));
    U16(offset + 2, static_cast<uint16_t>(value >> 16));
  }
  void I32(size_t offset, int32_t value) { U32(offset, static_cast<uint32_t>(value)); }

  // A String[capacity]: the text is cut at the capacity; the bytes after
  // its length are left as they were.
  void Str(size_t offset, size_t capacity, std::string_view text) {
    size_t length = text.size() < capacity ? text.size() : capacity;
    U8(offset, static_cast<uint8_t>(length));
    for (size_t i = 0; i < length; ++i) U8(offset + 1 + i, static_cast<uint8_t>(text[i]));
  }

 private:
  std::span<uint8_t> bytes_;
};

}  // namespace platform
