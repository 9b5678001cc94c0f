// Today's date and the time as the kit shows them, and dates of the drop
// file's MM-DD-YY form in the BBS's date formats.
#pragma once

#include <string>
#include <string_view>

namespace kit {

std::string TodayText();  // MM-DD-YY
std::string ClockText(bool withSeconds, bool withHundredths);
// Format 1 DD-MM-YY, 2 MM-DD-YY, 3 YY-MM-DD, 4 DD-Mon-YY (the language's
// month name); 0 takes the caller's format. "Invalid  " for no date.
std::string FormatDate(std::string_view date, int format);

}  // namespace kit
