// "pollfile bulletin": the current results as a display file for the BBS,
// each question drawn as the door's results screen draws it, under the
// door's title bar, one screen page after another.
#pragma once

#include <string>

#include "door/texts.h"
#include "kit/terminal/terminal_emulation.h"
#include "tools/pollfile/poll_snapshot.h"

namespace pollfile {

// A page fills the 24 rows every caller's screen has, leaving the row
// below it for the BBS's own prompt.
inline constexpr int kPageRows = 24;

// The display file's bytes (CP437) in the form of the emulation: ANSI,
// AVATAR or plain text, in the texts' language. question 0 draws every
// question, else that one. Each page starts with a clear screen; a question
// too long for one page goes on on the next, under the title bar again.
std::string DrawBulletin(const PollSnapshot& poll, int question, kit::Emulation form,
                         const door::DoorTexts& texts);

}  // namespace pollfile
