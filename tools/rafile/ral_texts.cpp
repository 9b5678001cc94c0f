// Reading and laying out .RAL files.
#include "tools/rafile/ral_texts.h"

#include "kit/bbs/language_ra.h"
#include "platform/record_codec.h"

namespace rafile {

namespace {

uint16_t WordAt(const std::string& file, size_t offset) {
  return platform::RecordReader({reinterpret_cast<const uint8_t*>(file.data()), file.size()})
      .U16(offset);
}

// The index word for a position: the smallest w with w - (w div 256) = p.
uint16_t IndexWordFor(uint16_t position) {
  uint16_t word = position;
  while (kit::RalPosition(word) != position) {
    word = static_cast<uint16_t>(position + (word >> 8));
  }
  return word;
}

constexpr size_t kLastPosition = 0xFF00;

}  // namespace

bool ParseRal(const std::string& file, std::vector<RalText>& texts, std::string& error) {
  texts.clear();
  if (file.size() < 2) {
    error = "too short for a .RAL file (" + std::to_string(file.size()) + " bytes)";
    return false;
  }
  size_t count = WordAt(file, 0);
  size_t indexEnd = 2 + 2 * count;
  if (indexEnd > file.size()) {
    error = "the index of " + std::to_string(count) + " texts runs past the end of the file";
    return false;
  }
  for (size_t n = 1; n <= count; ++n) {
    size_t position = kit::RalPosition(WordAt(file, 2 * n));
    size_t end = n < count ? kit::RalPosition(WordAt(file, 2 * n + 2)) : file.size();
    if (position < indexEnd || end > file.size() || end <= position) {
      error = "text " + std::to_string(n) + " points outside the file";
      return false;
    }
    texts.push_back(
        {static_cast<uint8_t>(file[position]), file.substr(position + 1, end - position - 1)});
  }
  return true;
}

bool BuildRal(const std::vector<RalText>& texts, std::string& file, std::string& error) {
  if (texts.size() > 0xFFFF) {
    error = "too many texts";
    return false;
  }
  file.assign(2 + 2 * texts.size(), '\0');
  auto putWord = [&](size_t offset, uint16_t value) {
    platform::RecordWriter({reinterpret_cast<uint8_t*>(file.data()), file.size()})
        .U16(offset, value);
  };
  putWord(0, static_cast<uint16_t>(texts.size()));
  for (size_t n = 1; n <= texts.size(); ++n) {
    const RalText& text = texts[n - 1];
    if (file.size() > kLastPosition) {
      error = "the texts do not fit in a .RAL file";
      return false;
    }
    if (text.Text.size() > 255) {
      error = "text " + std::to_string(n) + " is longer than 255 characters";
      return false;
    }
    putWord(2 * n, IndexWordFor(static_cast<uint16_t>(file.size())));
    file += static_cast<char>(text.Colour);
    file += text.Text;
  }
  return true;
}

}  // namespace rafile
