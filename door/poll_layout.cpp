// Names and sizes of the poll's files.
#include "door/poll_layout.h"

#include <strings.h>

namespace door {

std::string VoterFile(int n) {
  return "Plebisc.U" + std::to_string(n);
}

std::string DroppedVoterFile(int n) {
  return "Plebisc.D" + std::to_string(n);
}

namespace {

bool SameName(std::string_view name, std::string_view wanted) {
  // The sizes are compared first because strncasecmp looks at wanted.size() characters only:
  // without that a longer name would match by its beginning.
  return name.size() == wanted.size() &&
         strncasecmp(name.data(), wanted.data(), wanted.size()) == 0;
}

// The question number after prefix: 1 to 99 in decimal without a leading
// zero, else 0.
int NumberAfter(std::string_view name, std::string_view prefix) {
  // Needs at least one character after the prefix, so digits[0] below exists.
  if (name.size() <= prefix.size() || !SameName(name.substr(0, prefix.size()), prefix)) return 0;
  std::string_view digits = name.substr(prefix.size());
  // "Plebisc.U7" gives 7, while "Plebisc.U07" and "Plebisc.U100" give 0 and so count as no voter
  // file.
  if (digits.size() > 2 || digits[0] == '0') return 0;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::optional<uint64_t> PollFileBound(std::string_view name) {
  if (SameName(name, kSettingsFile)) return kSettingsRecordSize;
  // 99 records of 2613 bytes, 258687 in all.
  if (SameName(name, kQuestionFile)) return uint64_t{kMaxQuestions} * kQuestionRecordSize;
  if (NumberAfter(name, "Plebisc.U") > 0 || NumberAfter(name, "Plebisc.D") > 0) {
    return kMaxVoterFileSize;
  }
  return std::nullopt;
}

}  // namespace door
