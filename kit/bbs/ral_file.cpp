// Reading a .RAL file's count, index and text records.
#include "kit/bbs/ral_file.h"

#include <vector>

#include "platform/dos_error.h"
#include "platform/record_codec.h"

namespace kit {

namespace {

uint16_t ReadWord(platform::File& file, uint64_t offset, uint16_t& word) {
  uint8_t bytes[2];
  if (uint16_t err = file.ReadAt(offset, bytes); err != platform::kNoError) return err;
  word = platform::RecordReader(bytes).U16(0);
  return platform::kNoError;
}

}  // namespace

uint16_t RalPosition(uint16_t indexWord) {
  // Word 511 gives 511 - 1 = 510, and so does 512 (512 - 2). The highest position a word can reach
  // is 65535 - 255 = 65280.
  return static_cast<uint16_t>(indexWord - (indexWord >> 8));
}

uint16_t RalIndexWord(uint16_t position) {
  // The search starts at or below the answer and climbs, so it stops at the smallest match: for
  // 510, word 510 gives 509, then 510 + 1 = 511 gives 510.
  uint16_t word = position;
  while (RalPosition(word) != position) word = static_cast<uint16_t>(position + (word >> 8));
  return word;
}

uint16_t ReadRalCount(platform::File& file, uint16_t& count) {
  return ReadWord(file, 0, count);
}

uint16_t ReadRalPlace(platform::File& file, uint16_t n, uint16_t count, RalTextPlace& place) {
  uint16_t word = 0;
  if (uint16_t err = ReadWord(file, RalIndexOffset(n), word); err != platform::kNoError) {
    return err;
  }
  place.Position = RalPosition(word);
  // The last text has no index word after it, so the file size closes its record.
  if (n == count) {
    uint64_t size = 0;
    if (uint16_t err = file.Size(size); err != platform::kNoError) return err;
    place.End = static_cast<uint32_t>(size);
    return platform::kNoError;
  }
  if (uint16_t err = ReadWord(file, RalIndexOffset(n + 1u), word); err != platform::kNoError) {
    return err;
  }
  place.End = RalPosition(word);
  return platform::kNoError;
}

// The length leaves out the colour byte: a record from 100 to 106 has 5 text bytes. A failed read
// leaves text as it was.
uint16_t ReadRalText(platform::File& file, uint32_t position, size_t length, RalText& text) {
  std::vector<uint8_t> record(length + 1);
  if (uint16_t err = file.ReadAt(position, record); err != platform::kNoError) return err;
  text.Colour = record[0];
  text.Text.assign(record.begin() + 1, record.end());
  return platform::kNoError;
}

}  // namespace kit
