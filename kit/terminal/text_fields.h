// The ^F caller fields and the ^K system fields of the text codes.
#pragma once

#include <cstdint>
#include <string>

namespace kit {

// The value of the field with the letter (^F letters upper-cased); empty
// for a letter that is no field.
std::string CallerField(uint8_t letter);
std::string SystemField(uint8_t letter);

}  // namespace kit
