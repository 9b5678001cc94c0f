// Display files: prepared screens in the version that suits the caller's
// terminal, found in the BBS's and the door's directories, shown through
// the text device with the "more" prompt and hot keys.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file.h"

namespace kit {

inline constexpr uint8_t kDisplayShown = 0;
inline constexpr uint8_t kDisplayNotFound = 1;
inline constexpr uint8_t kDisplayStopped = 2;

// A display file by its base name (the kit adds the extension that suits
// the caller), broken off by one of hotKeys, paged unless paged is 0. The
// result is the display's: 0 shown to the end, 1 no file found. BBS calls
// only.
uint8_t ShowDisplayFile(std::string_view name, std::string_view hotKeys, uint8_t paged);

// What the ShowDisplayFile service runs. name is a base name (the kit adds
// the extension), or, with "\", "/" or ".", the file itself. Result: 0 shown
// to the end, 1 no file, 2 stopped at the "more" prompt, else the hot key
// that broke off an outermost display.
uint8_t DisplayFile(const std::string& name, const std::string& hotKeys, uint8_t paged);

// The file the search settles on, open for reading; not open when the
// search found none.
platform::File FindDisplayFile(const std::string& name);

}  // namespace kit
