// Byte layouts and file operations of the poll's data files.
#include "door/poll_files.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "door/door_session.h"
#include "door/poll_journal.h"
#include "kit/bbs/record_fields.h"
#include "kit/terminal/services.h"
#include "platform/dos_error.h"
#include "platform/program_exit.h"

namespace door {

SettingsRecord Settings;
QuestionRecord Question;
PollFilesState PollFiles;

namespace {

std::string DataDir;  // written by UseDataDirectory only

// The name as a voter file holds it: the check compares what was stored.
bool FileHoldsName(platform::File& file, std::string_view name) {
  std::string wanted = kit::UpCaseAsciiText(kit::LineText(name));
  platform::LineReader lines(file);
  std::string line;
  while (lines.Next(line)) {
    if (line.size() > 36) line.resize(36);
    if (kit::UpCaseAsciiText(line) == wanted) return true;
  }
  return false;
}

// Voter file n open; false when it is missing (nobody has voted).
bool OpenVoterFile(platform::File& file, int n, platform::Access access) {
  uint16_t error = file.Open(VoterFileName(n), access);
  if (error == platform::kFileNotFound || error == platform::kPathNotFound) return false;
  platform::CheckIo(error);
  return true;
}

// One line with the name at the end of a voter file.
void AppendVoter(platform::File& file, std::string_view name) {
  std::string line = kit::LineText(name) + "\r\n";
  uint64_t size;
  platform::CheckIo(file.Size(size));
  platform::CheckIo(
      file.WriteAt(size, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size())));
}

// A vote counter stops at its largest value instead of wrapping to 0.
uint16_t CountedOnce(uint16_t count) {
  return count == UINT16_MAX ? count : static_cast<uint16_t>(count + 1);
}

// Whether the record is still the question the caller was shown: after a
// pack or the sysop's edit on another node the number may stand for
// another question.
bool SameQuestion(const QuestionRecord& stored, const QuestionRecord& shown) {
  return stored.QuestionText == shown.QuestionText && stored.Creator == shown.Creator &&
         stored.CreationDate == shown.CreationDate && stored.CreationDay == shown.CreationDay;
}

uint64_t RecordOffset(int n) {
  return uint64_t(n - 1) * kQuestionRecordSize;
}

SettingsRecord ReadSettingsRecord() {
  SettingsRecord settings;
  platform::CheckIo(ReadSettingsFrom(PollFiles.SettingsFile, settings));
  return settings;
}

QuestionRecord ReadQuestionRecord(int n) {
  QuestionRecord question;
  platform::CheckIo(ReadQuestionFrom(PollFiles.QuestionFile, n, question));
  return question;
}

void WriteQuestionRecord(int n, const QuestionRecord& question) {
  platform::CheckIo(WriteQuestionTo(PollFiles.QuestionFile, n, question));
}

// The number of the question shown, under locks already held: n, or where
// a pack on another node has moved it since; 0 when it is gone (packed
// away, or changed by the sysop's edit). found becomes its record.
int FindShownQuestion(const QuestionRecord& shown, int n, int count, QuestionRecord& found) {
  if (n >= 1 && n <= count) {
    found = ReadQuestionRecord(n);
    if (SameQuestion(found, shown)) return n;
  }
  for (int m = 1; m <= count; ++m) {
    if (m == n) continue;
    found = ReadQuestionRecord(m);
    if (SameQuestion(found, shown)) return m;
  }
  return 0;
}

}  // namespace

void Fields(kit::FieldIo& io, SettingsRecord& s) {
  io.I16("MinSecurity", 0, s.MinSecurity);
  io.U8("OneVoteAllowed", 2, s.OneVoteAllowed);
  io.U8("UserAnswersAllowed", 3, s.UserAnswersAllowed);
  io.U8("MultiLineAllowed", 4, s.MultiLineAllowed);
  io.U8("QuestionCount", 5, s.QuestionCount);
  io.Str("LastMessage", 6, 78, s.LastMessage);
  io.U8("DaysToKeep", 85, s.DaysToKeep);
  io.Str("LocalSysopName", 86, 20, s.LocalSysopName);
}

namespace {

// The names of the question's repeated fields, numbered from 1.
struct QuestionFieldNames {
  std::array<std::string, 3> QuestionText;
  std::array<std::array<std::string, 3>, kMaxAnswers> Answers;
  std::array<std::string, kMaxAnswers> Votes;
};

const QuestionFieldNames& Names() {
  static const QuestionFieldNames names = [] {
    auto index = [](size_t i) {
      return std::string("[").append(std::to_string(i + 1)).append("]");
    };
    QuestionFieldNames n;
    for (size_t i = 0; i < 3; ++i) n.QuestionText[i] = std::string("QuestionText").append(index(i));
    for (size_t a = 0; a < kMaxAnswers; ++a) {
      for (size_t j = 0; j < 3; ++j) {
        n.Answers[a][j] = std::string("Answers").append(index(a)).append(index(j));
      }
      n.Votes[a] = std::string("Votes").append(index(a));
    }
    return n;
  }();
  return names;
}

}  // namespace

void Fields(kit::FieldIo& io, QuestionRecord& q) {
  const QuestionFieldNames& names = Names();
  for (size_t i = 0; i < 3; ++i) io.Str(names.QuestionText[i], 76 * i, 75, q.QuestionText[i]);
  for (size_t a = 0; a < kMaxAnswers; ++a) {
    for (size_t j = 0; j < 3; ++j) {
      io.Str(names.Answers[a][j], 228 + 153 * a + 51 * j, 50, q.Answers[a][j]);
    }
  }
  for (size_t a = 0; a < kMaxAnswers; ++a) io.U16(names.Votes[a], 2523 + 2 * a, q.Votes[a]);
  io.Str("Creator", 2553, 35, q.Creator);
  io.I32("CreationDay", 2589, q.CreationDay);
  io.Str("CreationDate", 2593, 9, q.CreationDate);
  io.U8("AnswerCount", 2603, q.AnswerCount);
  io.U16("TotalVotes", 2604, q.TotalVotes);
  io.U16("Reserved", 2606, q.Reserved);
  io.U8("OneVoteOnly", 2608, q.OneVoteOnly);
  io.U8("Deleted", 2609, q.Deleted);
  io.U8("UserAnswers", 2610, q.UserAnswers);
  io.U8("Named", 2611, q.Named);
  io.U8("MultiLine", 2612, q.MultiLine);
}

namespace {

// The record's bytes from its field list, every byte no field fills 0.
template <typename Record, size_t Size>
std::array<uint8_t, Size> Encode(Record record) {
  std::array<uint8_t, Size> bytes{};
  kit::FieldIo io = kit::FieldIo::Encoder(bytes);
  Fields(io, record);
  return bytes;
}

// A short buffer leaves the fields past its end as a new record has them.
template <typename Record>
Record Decode(std::span<const uint8_t> bytes) {
  Record record;
  kit::FieldIo io = kit::FieldIo::Decoder(bytes, bytes.size());
  Fields(io, record);
  return record;
}

}  // namespace

SettingsBytes EncodeSettings(const SettingsRecord& settings) {
  return Encode<SettingsRecord, kSettingsRecordSize>(settings);
}

SettingsRecord DecodeSettings(std::span<const uint8_t> bytes) {
  return Decode<SettingsRecord>(bytes);
}

QuestionBytes EncodeQuestion(const QuestionRecord& question) {
  return Encode<QuestionRecord, kQuestionRecordSize>(question);
}

QuestionRecord DecodeQuestion(std::span<const uint8_t> bytes) {
  return Decode<QuestionRecord>(bytes);
}

void UseDataDirectory(std::string dir) {
  DataDir = std::move(dir);
}

const std::string& DataDirectory() {
  return DataDir;
}

std::string SettingsFileName() {
  return DataDir + std::string(kSettingsFile);
}

std::string QuestionFileName() {
  return DataDir + std::string(kQuestionFile);
}

std::string VoterFileName(int n) {
  return DataDir + VoterFile(n);
}

uint16_t LockNamedFile(platform::File& file, platform::LockKind kind, uint64_t* size) {
  while (true) {
    if (uint16_t err = file.Lock(kind); err != platform::kNoError) return err;
    if (!file.Replaced(size)) return platform::kNoError;
    if (uint16_t err = file.Unlock(); err != platform::kNoError) return err;
    if (uint16_t err = file.Reopen(); err != platform::kNoError) return err;
  }
}

uint16_t ReadSettingsFrom(platform::File& file, SettingsRecord& settings) {
  SettingsBytes bytes;
  if (uint16_t err = file.ReadAt(0, bytes); err != platform::kNoError) return err;
  settings = DecodeSettings(bytes);
  return platform::kNoError;
}

uint16_t ReadQuestionFrom(platform::File& file, int n, QuestionRecord& question) {
  QuestionBytes bytes;
  if (uint16_t err = file.ReadAt(RecordOffset(n), bytes); err != platform::kNoError) return err;
  question = DecodeQuestion(bytes);
  return platform::kNoError;
}

uint16_t WriteSettingsTo(platform::File& file, const SettingsRecord& settings) {
  return file.WriteAt(0, EncodeSettings(settings));
}

uint16_t WriteQuestionTo(platform::File& file, int n, const QuestionRecord& question) {
  return file.WriteAt(RecordOffset(n), EncodeQuestion(question));
}

PollLock::PollLock(platform::File& file, platform::LockKind kind, std::source_location where)
    : file_(file) {
  platform::CheckIo(LockNamedFile(file_, kind, &size_), where);
}

PollLock::~PollLock() {
  // An unlock cannot fail on an open descriptor, and the lock goes with
  // the descriptor at the latest.
  (void)file_.Unlock();
}

void OpenDataFiles(platform::File settingsFile) {
  if (settingsFile.IsOpen()) {
    PollFiles.SettingsFile = std::move(settingsFile);
  } else {
    platform::CheckIo(PollFiles.SettingsFile.Open(SettingsFileName(), platform::Access::ReadWrite));
  }
  {
    // Opened under the settings file's lock, which keeps out the changes
    // that add or pack questions, so that the length the open sees goes
    // with the count read.
    PollLock lock(PollFiles.SettingsFile, platform::LockKind::Shared);
    Settings = ReadSettingsRecord();
    platform::CheckIo(PollFiles.QuestionFile.Open(QuestionFileName(), platform::Access::ReadWrite));
  }
  // A question file shorter than the count of questions would be misread
  // later; stop now as reading past its end would.
  if (PollFiles.QuestionFile.OpenedSize() <
      uint64_t{Settings.QuestionCount} * kQuestionRecordSize) {
    platform::RunError(platform::kDiskReadError);
  }
}

void CreateSettingsFile() {
  platform::CheckIo(PollFiles.SettingsFile.Create(SettingsFileName()));
}

void CreateQuestionFile() {
  platform::CheckIo(PollFiles.QuestionFile.Create(QuestionFileName()));
}

void WriteSettings() {
  PollLock lock(PollFiles.SettingsFile, platform::LockKind::Exclusive);
  platform::CheckIo(WriteSettingsTo(PollFiles.SettingsFile, Settings));
}

bool ReadQuestion(int n) {
  PollLock settingsLock(PollFiles.SettingsFile, platform::LockKind::Shared);
  PollLock questionLock(PollFiles.QuestionFile, platform::LockKind::Shared);
  Settings.QuestionCount = ReadSettingsRecord().QuestionCount;
  if (n < 1 || n > Settings.QuestionCount) return false;
  Question = ReadQuestionRecord(n);
  return true;
}

int ReadShownQuestion(int n) {
  PollLock settingsLock(PollFiles.SettingsFile, platform::LockKind::Shared);
  PollLock questionLock(PollFiles.QuestionFile, platform::LockKind::Shared);
  Settings.QuestionCount = ReadSettingsRecord().QuestionCount;
  QuestionRecord found;
  n = FindShownQuestion(Question, n, Settings.QuestionCount, found);
  if (n != 0) Question = found;
  return n;
}

ChangeLocks::ChangeLocks(platform::LockKind settingsKind)
    : settings_(PollFiles.SettingsFile, settingsKind),
      questions_(PollFiles.QuestionFile, platform::LockKind::Exclusive) {
  TellOfDamagedJournal(RollBackInterruptedChange(DataDir, journal_.File));
}

std::vector<std::string> RecoverPollChange(const std::string& dataDir) {
  if (InspectJournal(dataDir).State == JournalState::None && !EarlierUnfinishedJournal(dataDir)) {
    return {};
  }
  // The locks every change holds, in the order changes take them, on the
  // record files that exist.
  platform::File settings, questions;
  std::optional<PollLock> settingsLock, questionsLock;
  if (settings.Open(dataDir + std::string(kSettingsFile), platform::Access::ReadWrite) ==
      platform::kNoError) {
    settingsLock.emplace(settings, platform::LockKind::Exclusive);
  }
  if (questions.Open(dataDir + std::string(kQuestionFile), platform::Access::ReadWrite) ==
      platform::kNoError) {
    questionsLock.emplace(questions, platform::LockKind::Exclusive);
  }
  std::vector<std::string> done;
  if (std::string line = RemoveEarlierUnfinishedJournal(dataDir); !line.empty()) {
    done.push_back(line);
  }
  platform::File journal;
  for (std::string& line : RollBackInterruptedChange(dataDir, journal)) {
    done.push_back(std::move(line));
  }
  return done;
}

void TellOfDamagedJournal(const std::vector<std::string>& done) {
  for (const std::string& line : done) {
    if (!line.starts_with(kDamagedJournalLine)) continue;
    std::fprintf(stderr, "%s\n", line.c_str());
    kit::WriteLog(line);
    Session.JournalNotice = line;
  }
}

int RefreshQuestionCount() {
  PollLock lock(PollFiles.SettingsFile, platform::LockKind::Shared);
  Settings.QuestionCount = ReadSettingsRecord().QuestionCount;
  return Settings.QuestionCount;
}

VoteOutcome StoreVote(const QuestionRecord& shown, const Ballot& ballot, Voter voter,
                      std::string_view name, int* storedAt) {
  ChangeLocks locks(platform::LockKind::Shared);
  Settings.QuestionCount = ReadSettingsRecord().QuestionCount;
  QuestionRecord fresh;
  const int n = FindShownQuestion(shown, ballot.QuestionNo, Settings.QuestionCount, fresh);
  if (n == 0) return VoteOutcome::QuestionGone;
  if (storedAt != nullptr) *storedAt = n;

  // The forced run asks only who has not voted, a one-vote question takes
  // one vote a caller, and an own answer, a forced vote or the creator's
  // vote always names its voter.
  const bool own = ballot.Answer == kOwnAnswerChoice;
  const bool onlyOnce = voter == Voter::ForcedRun || (voter == Voter::Caller && fresh.OneVoteOnly);
  const bool recorded = onlyOnce || own || voter != Voter::Caller;

  if (own) {
    if (fresh.AnswerCount >= kMaxAnswers) {
      Question = fresh;  // the caller's next prompt offers no own answer
      return VoteOutcome::QuestionFull;
    }
    int slot = fresh.AnswerCount + 1;
    fresh.Answers[slot - 1] = ballot.OwnAnswer;
    fresh.Votes[slot - 1] = 1;
    fresh.AnswerCount = static_cast<uint8_t>(slot);
  } else {
    if (ballot.Answer < 1 || ballot.Answer > fresh.AnswerCount || ballot.Answer > kMaxAnswers) {
      return VoteOutcome::QuestionGone;
    }
    fresh.Votes[ballot.Answer - 1] = CountedOnce(fresh.Votes[ballot.Answer - 1]);
  }
  fresh.TotalVotes = CountedOnce(fresh.TotalVotes);

  PollChange change(DataDir, locks.Journal());
  change.Keep(PollFiles.QuestionFile, kQuestionFile, RecordOffset(n), kQuestionRecordSize);
  platform::File voters;
  std::optional<PollLock> votersLock;
  if (recorded) {
    if (OpenVoterFile(voters, n, platform::Access::ReadWrite)) {
      votersLock.emplace(voters, platform::LockKind::Exclusive);
      if (onlyOnce && FileHoldsName(voters, name)) return VoteOutcome::AlreadyVoted;
    }
    change.KeepSize(voters, VoterFile(n));
  }
  change.Begin();
  WriteQuestionRecord(n, fresh);
  if (recorded) {
    // A missing voter file is made within the change, so that a kill takes
    // it away again.
    if (!voters.IsOpen()) {
      platform::CheckIo(voters.Create(VoterFileName(n)));
      votersLock.emplace(voters, platform::LockKind::Exclusive);
    }
    AppendVoter(voters, name);
  }
  change.CommitAndFlushMarkLater();
  Question = fresh;
  return VoteOutcome::Stored;
}

int AppendQuestion() {
  ChangeLocks locks(platform::LockKind::Exclusive);
  SettingsRecord fresh = ReadSettingsRecord();
  Settings.QuestionCount = fresh.QuestionCount;
  if (fresh.QuestionCount >= kMaxQuestions) return 0;
  int n = fresh.QuestionCount + 1;
  fresh.QuestionCount = static_cast<uint8_t>(n);

  PollChange change(DataDir, locks.Journal());
  change.Keep(PollFiles.QuestionFile, kQuestionFile, RecordOffset(n), kQuestionRecordSize);
  // A voter file left under the new number is kept whole, to be emptied.
  platform::File voters;
  if (Question.OneVoteOnly) {
    (void)OpenVoterFile(voters, n, platform::Access::ReadWrite);
    change.KeepWhole(voters, VoterFile(n));
  }
  change.Keep(PollFiles.SettingsFile, kSettingsFile, 0, kSettingsRecordSize);
  change.Begin();
  WriteQuestionRecord(n, Question);
  // Emptied before the question can be seen, so no vote on it is lost.
  if (Question.OneVoteOnly) platform::CheckIo(voters.Create(VoterFileName(n)));
  platform::CheckIo(WriteSettingsTo(PollFiles.SettingsFile, fresh));
  change.CommitAndFlushMarkLater();
  Settings.QuestionCount = fresh.QuestionCount;
  return n;
}

void WriteLastMessage(std::string_view message) {
  PollLock lock(PollFiles.SettingsFile, platform::LockKind::Exclusive);
  SettingsRecord fresh = ReadSettingsRecord();
  fresh.LastMessage = message.substr(0, 78);
  platform::CheckIo(WriteSettingsTo(PollFiles.SettingsFile, fresh));
  Settings.LastMessage = fresh.LastMessage;
  Settings.QuestionCount = fresh.QuestionCount;
}

void ChangeQuestion(int n, const std::function<void(QuestionRecord&)>& change) {
  ChangeLocks locks(platform::LockKind::Shared);
  QuestionRecord fresh = ReadQuestionRecord(n);
  change(fresh);
  WriteQuestionRecord(n, fresh);
  Question = fresh;
}

void CloseDataFiles() {
  platform::CheckIo(PollFiles.SettingsFile.Close());
  platform::CheckIo(PollFiles.QuestionFile.Close());
}

bool HasVoted(int n, std::string_view name) {
  platform::File file;
  if (!OpenVoterFile(file, n, platform::Access::Read)) return false;
  PollLock lock(file, platform::LockKind::Shared);
  return FileHoldsName(file, name);
}

void DeleteVoterFiles() {
  for (int n = 1; n <= kMaxQuestions; ++n) DeleteVoterFile(n);
}

void DeleteVoterFile(int n) {
  // There may be none; one that stayed would hold an old question's voters.
  uint16_t error = platform::DeleteFile(VoterFileName(n));
  if (error != platform::kFileNotFound && error != platform::kPathNotFound) {
    platform::CheckIo(error);
  }
}

}  // namespace door
