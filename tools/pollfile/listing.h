// What "pollfile show" and "pollfile export" print: the settings and every
// question for the sysop, and one row per answer for spreadsheets and web
// pages. Texts are UTF-8.
#pragma once

#include <string>

#include "tools/pollfile/poll_snapshot.h"

namespace pollfile {

std::string ShowText(const PollSnapshot& poll);
std::string ShowJson(const PollSnapshot& poll);

// Columns: question number, question text, answer number, answer text,
// votes and the share in percent as the results screen computes it.
// The CSV's header row names the columns in English, or in German for
// --language de.
std::string ExportCsv(const PollSnapshot& poll, bool germanHeader);
std::string ExportJson(const PollSnapshot& poll);

}  // namespace pollfile
