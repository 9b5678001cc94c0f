// "pollfile bulletin --html": the results as one web page for the BBS's
// web site, readable on a phone and with a screen reader.
#pragma once

#include <string>

#include "door/texts.h"
#include "tools/pollfile/poll_snapshot.h"

namespace pollfile {

// A self-contained page in UTF-8 (no scripts, no files beside it): per
// question the results screen's heading, question and attribution, and a
// table of its answers with the votes and shares as text and the screen's
// bars as decoration, in the texts' language. question 0 gives every
// question, else that one.
std::string HtmlBulletin(const PollSnapshot& poll, int question, const door::DoorTexts& texts);

}  // namespace pollfile
