// Records laid out by hand, byte for byte, for the end-to-end tests to write
// before a run and to compare with afterwards: any record by its offsets,
// and the poll's settings and question records by their fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace e2e {

// A binary record, fields at their offsets; a counted string is its length
// byte, then the characters.
class RecordBytes {
 public:
  explicit RecordBytes(size_t size) : bytes_(size, '\0') {}
  RecordBytes& Byte(size_t offset, unsigned v) {
    bytes_[offset] = static_cast<char>(v);
    return *this;
  }
  RecordBytes& Word(size_t offset, uint16_t v) {
    bytes_[offset] = static_cast<char>(v & 0xFF);
    bytes_[offset + 1] = static_cast<char>(v >> 8);
    return *this;
  }
  RecordBytes& Text(size_t offset, std::string_view v) {
    bytes_[offset] = static_cast<char>(v.size());
    bytes_.replace(offset + 1, v.size(), v);
    return *this;
  }
  uint16_t WordAt(size_t offset) const {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes_[offset]) |
                                 static_cast<uint8_t>(bytes_[offset + 1]) << 8);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The 107 bytes of a settings record.
class SettingsBytes {
 public:
  SettingsBytes& MinSecurity(int16_t v) { return Word(0, static_cast<uint16_t>(v)); }
  SettingsBytes& OneVote(bool v) { return Byte(2, v); }
  SettingsBytes& UserAnswers(bool v) { return Byte(3, v); }
  SettingsBytes& MultiLine(bool v) { return Byte(4, v); }
  SettingsBytes& QuestionCount(uint8_t v) { return Byte(5, v); }
  SettingsBytes& LastMessage(std::string_view v) { return Text(6, 78, v); }
  SettingsBytes& DaysToKeep(uint8_t v) { return Byte(85, v); }
  SettingsBytes& LocalSysopName(std::string_view v) { return Text(86, 20, v); }
  const std::string& Bytes() const { return record_.Bytes(); }

 private:
  SettingsBytes& Byte(size_t offset, unsigned v) {
    record_.Byte(offset, v);
    return *this;
  }
  SettingsBytes& Word(size_t offset, uint16_t v) {
    record_.Word(offset, v);
    return *this;
  }
  SettingsBytes& Text(size_t offset, size_t capacity, std::string_view v) {
    record_.Text(offset, v.substr(0, capacity));
    return *this;
  }
  RecordBytes record_{107};
};

// The 2613 bytes of a question record.
class QuestionBytes {
 public:
  QuestionBytes& Line(int i, std::string_view v) { return Text(76 * (i - 1), 75, v); }
  QuestionBytes& Answer(int i, std::string_view v, int line = 1) {
    return Text(228 + 153 * (i - 1) + 51 * (line - 1), 50, v);
  }
  QuestionBytes& Votes(int i, uint16_t v) { return Word(2523 + 2 * (i - 1), v); }
  QuestionBytes& Creator(std::string_view v) { return Text(2553, 35, v); }
  QuestionBytes& CreationDay(uint8_t v) { return Byte(2589, v); }
  QuestionBytes& CreationDate(std::string_view v) { return Text(2593, 9, v); }
  QuestionBytes& AnswerCount(uint8_t v) { return Byte(2603, v); }
  QuestionBytes& TotalVotes(uint16_t v) { return Word(2604, v); }
  QuestionBytes& OneVoteOnly(bool v) { return Byte(2608, v); }
  QuestionBytes& Deleted(bool v) { return Byte(2609, v); }
  QuestionBytes& UserAnswers(bool v) { return Byte(2610, v); }
  QuestionBytes& Named(bool v) { return Byte(2611, v); }
  QuestionBytes& MultiLine(bool v) { return Byte(2612, v); }
  const std::string& Bytes() const { return record_.Bytes(); }

 private:
  QuestionBytes& Byte(size_t offset, unsigned v) {
    record_.Byte(offset, v);
    return *this;
  }
  QuestionBytes& Word(size_t offset, uint16_t v) {
    record_.Word(offset, v);
    return *this;
  }
  QuestionBytes& Text(size_t offset, size_t capacity, std::string_view v) {
    record_.Text(offset, v.substr(0, capacity));
    return *this;
  }
  RecordBytes record_{2613};
};

// Eva's named question of 24 Dec 95 with the answers "Ja" and "Nein".
inline QuestionBytes Question(std::string_view text) {
  return QuestionBytes()
      .Line(1, text)
      .Answer(1, "Ja")
      .Answer(2, "Nein")
      .AnswerCount(2)
      .Creator("Eva")
      .CreationDay(24)
      .CreationDate("24 Dez 95")
      .Named(true);
}

}  // namespace e2e
