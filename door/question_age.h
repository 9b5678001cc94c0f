// How long a question has been kept, for the retention period of the
// settings (DaysToKeep): read from its date text, or from its day of the
// month when the text cannot be read.
#pragma once

#include "door/date_and_time.h"
#include "door/poll_files.h"

namespace door {

// Reads a date text as the door writes it ("24 Dez 95": two-digit day,
// German month abbreviation, two-digit year read as 1980..2079). False when
// the text is no such date.
[[nodiscard]] bool ParseCreationDate(std::string_view text, CalendarDate& date);

// Whole days from the question's creation to today; 0 for a question made
// today, in the future (clock set back) or of unknown age.
int QuestionAgeDays(const QuestionRecord& question, const CalendarDate& today);

// True when the retention period is set and the question has been kept for
// at least that many days.
bool RetentionExpired(const QuestionRecord& question, int daysToKeep, const CalendarDate& today);

}  // namespace door
