// Reading and laying out .RAL files.
#include "tools/rafile/ral_texts.h"

#include "platform/dos_error.h"
#include "platform/record_codec.h"

namespace rafile {

namespace {

// The highest position at which a text may start. The last text may run on beyond it, as only
// starts go into the index.
constexpr size_t kLastPosition = 0xFF00;

std::string ReadFailure(const platform::File& file, uint16_t err) {
  return "cannot read " + file.Path() + " (DOS error " + std::to_string(err) + ")";
}

}  // namespace

// Checks the index against the file's size before it reads a text. After a failure texts may hold
// those read so far.
bool ParseRal(platform::File& file, std::vector<RalText>& texts, std::string& error) {
  texts.clear();
  uint64_t size = 0;
  uint16_t count = 0;
  if (uint16_t err = file.Size(size); err != platform::kNoError) {
    error = ReadFailure(file, err);
    return false;
  }
  if (size < 2) {
    error = "too short for a .RAL file (" + std::to_string(size) + " bytes)";
    return false;
  }
  if (uint16_t err = kit::ReadRalCount(file, count); err != platform::kNoError) {
    error = ReadFailure(file, err);
    return false;
  }
  // The index ends where the entry after the last one would begin.
  uint64_t indexEnd = kit::RalIndexOffset(count + 1u);
  if (indexEnd > size) {
    error = "the index of " + std::to_string(count) + " texts runs past the end of the file";
    return false;
  }
  // Wider than count on purpose: a 16-bit n could never pass 65535, and the loop would not end at
  // that count.
  for (uint32_t n = 1; n <= count; ++n) {
    kit::RalTextPlace place;
    if (uint16_t err = kit::ReadRalPlace(file, static_cast<uint16_t>(n), count, place);
        err != platform::kNoError) {
      error = ReadFailure(file, err);
      return false;
    }
    // A text must start after the index and hold at least its colour byte. This also keeps the
    // length below from wrapping: position 100 and end 106 give 5 bytes of text after the colour.
    if (place.Position < indexEnd || place.End > size || place.End <= place.Position) {
      error = "text " + std::to_string(n) + " points outside the file";
      return false;
    }
    RalText& text = texts.emplace_back();
    if (uint16_t err = kit::ReadRalText(file, place.Position, place.End - place.Position - 1, text);
        err != platform::kNoError) {
      error = ReadFailure(file, err);
      return false;
    }
  }
  return true;
}

bool BuildRal(const std::vector<RalText>& texts, std::string& file, std::string& error) {
  if (texts.size() > 0xFFFF) {
    error = "too many texts";
    return false;
  }
  // Reserves the count and the index as zero bytes; the loop then appends each text and fills in
  // its index entry.
  file.assign(kit::RalIndexOffset(static_cast<uint32_t>(texts.size()) + 1), '\0');
  // Asks for the file's bytes anew on each call, because appending a text may move them.
  auto putWord = [&](uint64_t offset, uint16_t value) {
    platform::RecordWriter({reinterpret_cast<uint8_t*>(file.data()), file.size()})
        .U16(offset, value);
  };
  putWord(0, static_cast<uint16_t>(texts.size()));
  for (size_t n = 1; n <= texts.size(); ++n) {
    const RalText& text = texts[n - 1];
    // Checked before each text, so the narrowing to 16 bits below loses nothing.
    if (file.size() > kLastPosition) {
      error = "the texts do not fit in a .RAL file";
      return false;
    }
    if (text.Text.size() > 255) {
      error = "text " + std::to_string(n) + " is longer than 255 characters";
      return false;
    }
    // The size before appending is the text's position. A text "Yes" takes 4 bytes with its
    // colour, so the next one starts 4 further on.
    putWord(kit::RalIndexOffset(static_cast<uint32_t>(n)),
            kit::RalIndexWord(static_cast<uint16_t>(file.size())));
    file += static_cast<char>(text.Colour);
    file += text.Text;
  }
  return true;
}

}  // namespace rafile
