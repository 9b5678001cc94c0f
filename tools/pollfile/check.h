// "pollfile check": whether the poll's files agree with each other and
// with the rules every stored poll keeps, and the repair of what can be
// mended without losing a question or a vote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/pollfile/poll_snapshot.h"

namespace pollfile {

struct Fault {
  std::string Text;  // one line
  bool Repairable = false;
};

// "1 question", "3 questions": the count with its noun.
std::string Plural(int n, std::string_view one, std::string_view many);

std::vector<Fault> FindFaults(const PollSnapshot& poll);

// The verdict's last line: sound, or how many faults and how many of them
// --repair mends.
std::string Verdict(const PollSnapshot& poll, const std::vector<Fault>& faults);

// Under the door's exclusive locks: repairs what FindFaults calls
// repairable. changes gets one line per change made; false with a one-line
// error when the files could not be read, locked or written.
[[nodiscard]] bool Repair(std::vector<std::string>& changes, std::string& error);

}  // namespace pollfile
