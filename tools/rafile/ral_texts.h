// A .RAL language file as rafile edits it: the texts in order, each a
// colour byte and its bytes. The file is a count, an index of words (text
// n at w - (w div 256)) and the text records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rafile {

struct RalText {
  uint8_t Colour = 0;
  std::string Text;  // CP437 bytes
};

// Text n runs from its position to the next text's (the last one to the
// end of the file). False with error set when the file is not laid out so.
[[nodiscard]] bool ParseRal(const std::string& file, std::vector<RalText>& texts,
                            std::string& error);

// The file for the texts, laid out in order after the index. False when
// they do not fit the index's reach (positions up to 0xFF00).
[[nodiscard]] bool BuildRal(const std::vector<RalText>& texts, std::string& file,
                            std::string& error);

}  // namespace rafile
