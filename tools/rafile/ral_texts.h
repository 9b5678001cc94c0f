// A .RAL language file as rafile edits it: the texts in order, each a
// colour byte and its bytes, read and laid out as kit/bbs/ral_file.h says.
#pragma once

#include <string>
#include <vector>

#include "kit/bbs/ral_file.h"
#include "platform/file.h"

namespace rafile {

using kit::RalText;

// Text n runs from its position to the next text's (the last one to the
// end of the file). False with error set when the file is not laid out so
// or cannot be read.
[[nodiscard]] bool ParseRal(platform::File& file, std::vector<RalText>& texts, std::string& error);

// The file for the texts, laid out in order after the index. False when
// they do not fit the index's reach (positions up to 0xFF00).
[[nodiscard]] bool BuildRal(const std::vector<RalText>& texts, std::string& file,
                            std::string& error);

}  // namespace rafile
