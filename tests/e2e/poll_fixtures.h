// Settings records laid out by hand, byte for byte, for the end-to-end
// tests to write before a run and to compare with afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace e2e {

// The 107 bytes of a settings record; fields at their offsets.
class SettingsBytes {
 public:
  SettingsBytes& MinSecurity(int16_t v) {
    auto u = static_cast<uint16_t>(v);
    bytes_[0] = static_cast<char>(u & 0xFF);
    bytes_[1] = static_cast<char>(u >> 8);
    return *this;
  }
  SettingsBytes& OneVote(bool v) { return Byte(2, v); }
  SettingsBytes& UserAnswers(bool v) { return Byte(3, v); }
  SettingsBytes& MultiLine(bool v) { return Byte(4, v); }
  SettingsBytes& QuestionCount(uint8_t v) { return Byte(5, v); }
  SettingsBytes& LastMessage(std::string_view v) { return Text(6, 78, v); }
  SettingsBytes& DaysToKeep(uint8_t v) { return Byte(85, v); }
  SettingsBytes& LocalSysopName(std::string_view v) { return Text(86, 20, v); }
  const std::string& Bytes() const { return bytes_; }

 private:
  SettingsBytes& Byte(size_t offset, unsigned v) {
    bytes_[offset] = static_cast<char>(v);
    return *this;
  }
  SettingsBytes& Text(size_t offset, size_t capacity, std::string_view v) {
    bytes_[offset] = static_cast<char>(v.size());
    bytes_.replace(offset + 1, v.size(), v.substr(0, capacity));
    return *this;
  }
  std::string bytes_ = std::string(107, '\0');
};

}  // namespace e2e
