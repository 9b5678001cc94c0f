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
#include <vector>

#include "door/poll_journal.h"
#include "door/poll_layout.h"
#include "kit/bbs/record_fields.h"
#include "platform/file.h"

namespace door {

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

// The data directory, with its separator (empty: the current directory):
// the poll's files and the door's own are named in it. Set once by whoever
// opens the poll, the door's start or a sysop's tool.
void UseDataDirectory(std::string dir);
const std::string& DataDirectory();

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
  // The file's size as the lock found it, not asked again.
  uint64_t Size() const { return size_; }

 private:
  platform::File& file_;
  uint64_t size_ = 0;
};

// The loop of PollLock without the stop: kNoError with the lock held on the
// file the name stands for, else the DOS error (for the sysop's tools,
// which report it themselves). size, when given, gets the file's size from
// the look at its name under the lock.
[[nodiscard]] uint16_t LockNamedFile(platform::File& file, platform::LockKind kind,
                                     uint64_t* size = nullptr);

// The settings record, and question record n (from 1), read from or
// written to an open record file: kNoError, else the DOS error, a record
// read unchanged (the door stops on it, the sysop's tools report it).
[[nodiscard]] uint16_t ReadSettingsFrom(platform::File& file, SettingsRecord& settings);
[[nodiscard]] uint16_t ReadQuestionFrom(platform::File& file, int n, QuestionRecord& question);
[[nodiscard]] uint16_t WriteSettingsTo(platform::File& file, const SettingsRecord& settings);
[[nodiscard]] uint16_t WriteQuestionTo(platform::File& file, int n, const QuestionRecord& question);

// Opens both record files and reads the settings; a settings file already
// open for reading and writing is taken on instead of opened again.
void OpenDataFiles(platform::File settingsFile = {});
// Creates (or truncates) the settings file; the settings follow with
// WriteSettings once asked.
void CreateSettingsFile();
// Creates (or truncates) the question file as an empty file.
void CreateQuestionFile();
void WriteSettings();
// Question n into Question; false (Question unchanged) when the poll has no
// question n now, as after a pack on another node. Settings.QuestionCount
// becomes the count the settings file holds now.
[[nodiscard]] bool ReadQuestion(int n);
// Question again as the files hold it now, found by what makes it the
// question (its texts, creator and date) at n or, after a pack on another
// node renumbered the questions, at its new number. Returns that number,
// or 0 (Question unchanged) when the question is gone.
[[nodiscard]] int ReadShownQuestion(int n);
void CloseDataFiles();

// True when a line of voter file n names the caller; only a to z are
// folded to upper case, a missing file means nobody has voted.
bool HasVoted(int n, std::string_view name);
void DeleteVoterFiles();
void DeleteVoterFile(int n);

// Changes that several nodes may make at once. Each one holds the locks of
// ChangeLocks, re-reads the records there, applies only its own change,
// through the journal, so that a kill leaves the poll as before or as after
// it (poll_journal.h); readers hold shared locks while they read.

// The locks of a change: the settings file (shared, or exclusive for a
// change that writes it), then the question file exclusively; another
// node's interrupted change is rolled back first. The journal stays open
// for the change (PollChange) while the locks are held.
class ChangeLocks {
 public:
  explicit ChangeLocks(platform::LockKind settingsKind);
  ChangeJournal& Journal() { return journal_; }

 private:
  // Flushed (a mark left to flush) and closed after the locks are let go,
  // not while they are held.
  ChangeJournal journal_;
  PollLock settings_;
  PollLock questions_;
};

// Rolls back the change a kill interrupted (poll_journal.h) under the
// locks of a change, and says what it did; nothing when none was pending.
// A damaged journal is moved aside, and the line saying so goes to
// standard error as well.
std::vector<std::string> RecoverPollChange(const std::string& dataDir);
// The sysop hears of a damaged journal among the lines of a recovery: on
// standard error at once, and in the BBS log, now or (when the recovery ran
// before the BBS call began) at the call's start (Session.JournalNotice).
void TellOfDamagedJournal(const std::vector<std::string>& done);

// The question count as the settings file holds it now (other nodes may
// have added questions since the start); sets Settings.QuestionCount.
int RefreshQuestionCount();

// The answer number that adds an own answer.
inline constexpr int kOwnAnswerChoice = 99;

// Who casts a vote decides whether the voter file is asked and written.
enum class Voter {
  Caller,     // the main menu's vote: a one-vote question takes one vote a caller
  ForcedRun,  // the forced run: one vote a caller on every question
  Creator,    // the creator's first vote on a new question: no check
};

struct Ballot {
  int QuestionNo = 0;
  int Answer = 0;        // 1 to AnswerCount, or kOwnAnswerChoice
  AnswerText OwnAnswer;  // for kOwnAnswerChoice
};

enum class VoteOutcome {
  Stored,
  AlreadyVoted,  // the voter file names the caller already
  QuestionGone,  // the number stands for another question now, or none
  QuestionFull,  // the other nodes filled the fifteenth answer meanwhile
};

// The one way a vote is stored: the vote (or the own answer with its one
// vote) on the question the caller was shown, and the caller recorded as
// its voter where the vote needs it, both or neither, under one set of
// locks. The question is found by what makes it the question (texts,
// creator, date), so a vote follows it across a pack on another node that
// renumbered it; storedAt gets the number it has now. Counters stop at
// 65535. On Stored, Question is the record as written (an own answer is
// its last answer); on QuestionFull, the record as it is now.
VoteOutcome StoreVote(const QuestionRecord& shown, const Ballot& ballot, Voter voter,
                      std::string_view name, int* storedAt = nullptr);

// Question as the next question of the poll: the count is raised in the
// settings file and Settings, and a one-vote question gets its empty voter
// file. Returns the new question's number, or 0 (nothing written) when 99
// questions exist by now.
int AppendQuestion();
// The message for the next caller into the settings record, keeping the
// count and whatever else the file holds now.
void WriteLastMessage(std::string_view message);

// The sysop's edit of question n: applied to the record as the file holds
// it now, so votes cast meanwhile on another node are kept. Question
// becomes the record as written.
void ChangeQuestion(int n, const std::function<void(QuestionRecord&)>& change);

}  // namespace door
