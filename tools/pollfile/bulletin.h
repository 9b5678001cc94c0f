// "pollfile bulletin": the current results as a display file for the BBS,
// each question drawn as the door's results screen draws it, under the
// door's title bar, one screen page after another.
#pragma once

#include <string>
#include <string_view>

#include "door/texts.h"
#include "kit/terminal/terminal_emulation.h"
#include "tools/pollfile/poll_snapshot.h"

namespace pollfile {

// A page is what a BBS shows of a display file before it asks "more": 23
// rows of a 24-row screen, the last row left for its prompt.
inline constexpr int kPageRows = 23;

// The display file's bytes (CP437) in the form of the emulation: ANSI,
// AVATAR or plain text, in the texts' language. question 0 draws every
// question, else that one. Each question starts a page under the door's
// title bar; a question too long for one page goes on on the next, under
// the title bar again. No page clears the screen: the pages scroll in one
// below the other, each filled to its 23 rows, so that a caller who pages
// through the file at a BBS's "more" prompt is shown every page, one
// screenful at a time, and no page is cleared away before it could be read.
std::string DrawBulletin(const PollSnapshot& poll, int question, kit::Emulation form,
                         const door::DoorTexts& texts);

// Text a caller typed as the bulletins show it: a control byte would act on
// the terminal that shows the file, so it shows as a blank.
std::string TypedAsShown(std::string_view text);

}  // namespace pollfile
