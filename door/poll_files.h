// The poll's data files in the data directory: the settings record
// "Plebisc.df", the question records "Plebisc.vb" and one voter file
// "Plebisc.U<n>" per question. Layouts are fixed to the byte; every failure
// of the two record files stops the door through the run-time error trap.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "kit/bbs/record_fields.h"
#include "platform/file.h"

namespace door {

inline constexpr size_t kSettingsRecordSize = 107;
inline constexpr size_t kQuestionRecordSize = 2613;
inline constexpr int kMaxQuestions = 99;
inline constexpr int kMaxAnswers = 15;

// Record flags keep the byte as stored: writers store 0 or 1, readers take
// any non-zero value as yes (the sysop browser compares with 1).
struct SettingsRecord {
  int16_t MinSecurity = 0;
  uint8_t OneVoteAllowed = 0;
  uint8_t UserAnswersAllowed = 0;
  uint8_t MultiLineAllowed = 0;
  uint8_t QuestionCount = 0;
  std::string LastMessage;  // String[78]
  uint8_t DaysToKeep = 0;
  std::string LocalSysopName;  // String[20]
  bool operator==(const SettingsRecord&) const = default;
};

using AnswerText = std::array<std::string, 3>;  // String[50] each

struct QuestionRecord {
  std::array<std::string, 3> QuestionText;  // String[75] each
  std::array<AnswerText, kMaxAnswers> Answers;
  std::array<uint16_t, kMaxAnswers> Votes{};
  std::string Creator;  // String[35]
  int32_t CreationDay = 0;
  std::string CreationDate;  // String[9], "24 Dez 95"
  uint8_t AnswerCount = 0;
  uint16_t TotalVotes = 0;
  uint16_t Reserved = 0;
  uint8_t OneVoteOnly = 0;
  uint8_t Deleted = 0;
  uint8_t UserAnswers = 0;
  uint8_t Named = 0;
  uint8_t MultiLine = 0;
  bool operator==(const QuestionRecord&) const = default;
};

using SettingsBytes = std::array<uint8_t, kSettingsRecordSize>;
using QuestionBytes = std::array<uint8_t, kQuestionRecordSize>;

// The records' fields (name, offset, type) in one list each; encoding,
// decoding and field listings all come from it.
void Fields(kit::FieldIo& io, SettingsRecord& s);
void Fields(kit::FieldIo& io, QuestionRecord& q);

SettingsBytes EncodeSettings(const SettingsRecord& settings);
SettingsRecord DecodeSettings(std::span<const uint8_t> bytes);
QuestionBytes EncodeQuestion(const QuestionRecord& question);
QuestionRecord DecodeQuestion(std::span<const uint8_t> bytes);

// The in-memory copies and the open record files.
struct PollFilesState {
  platform::File SettingsFile;
  platform::File QuestionFile;
};

extern SettingsRecord Settings;
extern QuestionRecord Question;
extern PollFilesState PollFiles;

inline constexpr std::string_view kSettingsFile = "Plebisc.df";
inline constexpr std::string_view kQuestionFile = "Plebisc.vb";
std::string VoterFile(int n);  // "Plebisc.U" + n

std::string SettingsFileName();    // DataDir + "Plebisc.df"
std::string QuestionFileName();    // DataDir + "Plebisc.vb"
std::string VoterFileName(int n);  // DataDir + "Plebisc.U" + n

// Holds a lock on an open poll file for one scope, on the file its name
// stands for now: a pack on another node puts a new file in place of the one
// opened here, and a lock on the old one would guard nothing, so the file is
// opened again by its name until the lock is held on the named file. A lock
// that cannot be had stops the door as a DOS sharing violation would
// (error 5). Every locked operation on the poll's files takes its locks so.
class PollLock {
 public:
  PollLock(platform::File& file, platform::LockKind kind,
           std::source_location where = std::source_location::current());
  ~PollLock();
  PollLock(const PollLock&) = delete;
  PollLock& operator=(const PollLock&) = delete;

 private:
  platform::File& file_;
};

// Opens both record files and reads the settings.
void OpenDataFiles();
// Creates (or truncates) the settings file; the settings follow with
// WriteSettings once asked.
void CreateSettingsFile();
// Creates (or truncates) the question file as an empty file.
void CreateQuestionFile();
void WriteSettings();
void ReadQuestion(int n);
void WriteQuestion(int n);
void CloseDataFiles();

void CreateVoterFile(int n);
// True when a line of voter file n names the caller; only a to z are
// folded to upper case, a missing file means nobody has voted.
bool HasVoted(int n, std::string_view name);
void RecordVoter(int n, std::string_view name);
void DeleteVoterFiles();
void DeleteVoterFile(int n);

// Changes that several nodes may make at once. Each one takes an exclusive
// lock on the file it changes, re-reads the record there, applies only its
// own change and writes it back before unlocking; the readers above hold a
// shared lock while they read. A lock that cannot be had stops the door as a
// DOS sharing violation would (error 5).

// The question count as the settings file holds it now (other nodes may
// have added questions since the start); sets Settings.QuestionCount.
int RefreshQuestionCount();
// One vote for answer `answer` of question n. Question becomes the record
// as written; false (nothing written) when the answer does not exist.
bool AddVote(int n, int answer);
// The own answer in the next free slot of question n, with one vote.
// Question becomes the record as written. Returns the slot, or 0 (nothing
// written) when the question has 15 answers by now.
int AddOwnAnswer(int n, const AnswerText& answer);
// Question as the next question of the poll: the count is raised in the
// settings file and Settings, and a one-vote question gets its empty voter
// file. Returns the new question's number, or 0 (nothing written) when 99
// questions exist by now.
int AppendQuestion();
// The message for the next caller into the settings record, keeping the
// count and whatever else the file holds now.
void WriteLastMessage(std::string_view message);
// The one-vote check and the recording of the voter under one lock on voter
// file n: records the name and returns true, or returns false when the name
// is already there.
bool RecordFirstVote(int n, std::string_view name);
// The own answer on a one-vote question: under the lock on voter file n,
// refused (-1) when the name is already there; otherwise AddOwnAnswer and,
// when it stored the answer, the name recorded. Returns AddOwnAnswer's slot.
int AddOwnAnswerOnce(int n, const AnswerText& answer, std::string_view name);

// The sysop's edit of question n: applied to the record as the file holds
// it now, under the exclusive lock, so votes cast meanwhile on another node
// are kept. Question becomes the record as written.
void ChangeQuestion(int n, const std::function<void(QuestionRecord&)>& change);

}  // namespace door
