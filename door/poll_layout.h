// The poll's files as they lie in the data directory: their names, their
// record sizes and how much each can hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace door {

inline constexpr size_t kSettingsRecordSize = 107;
inline constexpr size_t kQuestionRecordSize = 2613;
inline constexpr int kMaxQuestions = 99;
inline constexpr int kMaxAnswers = 15;

inline constexpr std::string_view kSettingsFile = "Plebisc.df";
inline constexpr std::string_view kQuestionFile = "Plebisc.vb";
std::string VoterFile(int n);  // "Plebisc.U" + n
// "Plebisc.D" + n: a dropped question's voter file, moved out of the way
// while a pack renumbers the others and removed once the pack is done.
std::string DroppedVoterFile(int n);

// A voter file names a voter (at most 35 characters and CR LF) at most once
// a vote its question counts.
inline constexpr uint64_t kMaxVoterFileSize = uint64_t{65535} * 37;

// The most bytes the named file of the poll can hold, or nullopt when the
// name is none of the files a change to the poll touches (the name is
// compared ignoring case, as the file layer looks names up).
std::optional<uint64_t> PollFileBound(std::string_view name);

}  // namespace door
