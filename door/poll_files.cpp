// Byte layouts and file operations of the poll's data files.
#include "door/poll_files.h"

#include "door/door_session.h"
#include "platform/dos_error.h"
#include "platform/program_exit.h"
#include "platform/record_codec.h"

namespace door {

SettingsRecord Settings;
QuestionRecord Question;
PollFilesState PollFiles;

namespace {

// SettingsRecord, 107 bytes.
namespace settings_field {
constexpr size_t MinSecurity = 0;         // int16
constexpr size_t OneVoteAllowed = 2;      // bool
constexpr size_t UserAnswersAllowed = 3;  // bool
constexpr size_t MultiLineAllowed = 4;    // bool
constexpr size_t QuestionCount = 5;       // uint8
constexpr size_t LastMessage = 6;         // String[78]
constexpr size_t DaysToKeep = 85;         // uint8
constexpr size_t LocalSysopName = 86;     // String[20]
}  // namespace settings_field

// QuestionRecord, 2613 bytes.
namespace question_field {
constexpr size_t QuestionText = 0;  // 3 x String[75]
constexpr size_t QuestionLine = 76;
constexpr size_t Answers = 228;  // 15 x (3 x String[50])
constexpr size_t AnswerStride = 153;
constexpr size_t AnswerLine = 51;
constexpr size_t Votes = 2523;         // 15 x uint16
constexpr size_t Creator = 2553;       // String[35]
constexpr size_t CreationDay = 2589;   // int32
constexpr size_t CreationDate = 2593;  // String[9]
constexpr size_t AnswerCount = 2603;   // uint8
constexpr size_t TotalVotes = 2604;    // uint16
constexpr size_t Reserved = 2606;      // uint16
constexpr size_t OneVoteOnly = 2608;   // bool
constexpr size_t Deleted = 2609;       // bool
constexpr size_t UserAnswers = 2610;   // bool
constexpr size_t Named = 2611;         // bool
constexpr size_t MultiLine = 2612;     // bool
}  // namespace question_field

bool FileHoldsName(platform::File& file, std::string_view name) {
  std::string wanted = UpperAsciiOnly(name);
  platform::LineReader lines(file);
  std::string line;
  while (lines.Next(line)) {
    if (line.size() > 36) line.resize(36);
    if (UpperAsciiOnly(line) == wanted) return true;
  }
  return false;
}

// Voter file n open for reading and appending under an exclusive lock,
// created empty when it is missing.
class LockedVoterFile {
 public:
  explicit LockedVoterFile(int n) {
    std::string name = VoterFileName(n);
    if (file_.Open(name, platform::Access::ReadWrite) != platform::kNoError) {
      platform::File created;
      platform::CheckIo(created.OpenAppend(name));
      platform::CheckIo(created.Close());
      platform::CheckIo(file_.Open(name, platform::Access::ReadWrite));
    }
    platform::CheckIo(file_.Lock(platform::LockKind::Exclusive));
  }
  ~LockedVoterFile() { file_.Unlock(); }
  LockedVoterFile(const LockedVoterFile&) = delete;
  LockedVoterFile& operator=(const LockedVoterFile&) = delete;

  bool Holds(std::string_view name) { return FileHoldsName(file_, name); }

  void Add(std::string_view name) {
    std::string line(name);
    line += "\r\n";
    uint64_t size;
    platform::CheckIo(file_.Size(size));
    platform::CheckIo(
        file_.WriteAt(size, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size())));
  }

 private:
  platform::File file_;
};

SettingsRecord ReadSettingsRecord() {
  SettingsBytes bytes;
  platform::CheckIo(PollFiles.SettingsFile.ReadAt(0, bytes));
  return DecodeSettings(bytes);
}

QuestionRecord ReadQuestionRecord(int n) {
  QuestionBytes bytes;
  platform::CheckIo(PollFiles.QuestionFile.ReadAt(uint64_t(n - 1) * kQuestionRecordSize, bytes));
  return DecodeQuestion(bytes);
}

void WriteQuestionRecord(int n, const QuestionRecord& question) {
  platform::CheckIo(PollFiles.QuestionFile.WriteAt(uint64_t(n - 1) * kQuestionRecordSize,
                                                   EncodeQuestion(question)));
}

void RequireOpen(const platform::File& file) {
  if (!file.IsOpen()) platform::RunError(platform::kFileNotOpen);
}

}  // namespace

SettingsBytes EncodeSettings(const SettingsRecord& s) {
  namespace f = settings_field;
  SettingsBytes bytes{};
  platform::RecordWriter w(bytes);
  w.I16(f::MinSecurity, s.MinSecurity);
  w.U8(f::OneVoteAllowed, s.OneVoteAllowed);
  w.U8(f::UserAnswersAllowed, s.UserAnswersAllowed);
  w.U8(f::MultiLineAllowed, s.MultiLineAllowed);
  w.U8(f::QuestionCount, s.QuestionCount);
  w.Str(f::LastMessage, 78, s.LastMessage);
  w.U8(f::DaysToKeep, s.DaysToKeep);
  w.Str(f::LocalSysopName, 20, s.LocalSysopName);
  return bytes;
}

SettingsRecord DecodeSettings(std::span<const uint8_t> bytes) {
  namespace f = settings_field;
  platform::RecordReader r(bytes);
  SettingsRecord s;
  s.MinSecurity = r.I16(f::MinSecurity);
  s.OneVoteAllowed = r.U8(f::OneVoteAllowed);
  s.UserAnswersAllowed = r.U8(f::UserAnswersAllowed);
  s.MultiLineAllowed = r.U8(f::MultiLineAllowed);
  s.QuestionCount = r.U8(f::QuestionCount);
  s.LastMessage = r.Str(f::LastMessage, 78);
  s.DaysToKeep = r.U8(f::DaysToKeep);
  s.LocalSysopName = r.Str(f::LocalSysopName, 20);
  return s;
}

QuestionBytes EncodeQuestion(const QuestionRecord& q) {
  namespace f = question_field;
  QuestionBytes bytes{};
  platform::RecordWriter w(bytes);
  for (size_t i = 0; i < 3; ++i)
    w.Str(f::QuestionText + f::QuestionLine * i, 75, q.QuestionText[i]);
  for (size_t a = 0; a < kMaxAnswers; ++a) {
    for (size_t j = 0; j < 3; ++j) {
      w.Str(f::Answers + f::AnswerStride * a + f::AnswerLine * j, 50, q.Answers[a][j]);
    }
    w.U16(f::Votes + 2 * a, q.Votes[a]);
  }
  w.Str(f::Creator, 35, q.Creator);
  w.I32(f::CreationDay, q.CreationDay);
  w.Str(f::CreationDate, 9, q.CreationDate);
  w.U8(f::AnswerCount, q.AnswerCount);
  w.U16(f::TotalVotes, q.TotalVotes);
  w.U16(f::Reserved, q.Reserved);
  w.U8(f::OneVoteOnly, q.OneVoteOnly);
  w.U8(f::Deleted, q.Deleted);
  w.U8(f::UserAnswers, q.UserAnswers);
  w.U8(f::Named, q.Named);
  w.U8(f::MultiLine, q.MultiLine);
  return bytes;
}

QuestionRecord DecodeQuestion(std::span<const uint8_t> bytes) {
  namespace f = question_field;
  platform::RecordReader r(bytes);
  QuestionRecord q;
  for (size_t i = 0; i < 3; ++i)
    q.QuestionText[i] = r.Str(f::QuestionText + f::QuestionLine * i, 75);
  for (size_t a = 0; a < kMaxAnswers; ++a) {
    for (size_t j = 0; j < 3; ++j) {
      q.Answers[a][j] = r.Str(f::Answers + f::AnswerStride * a + f::AnswerLine * j, 50);
    }
    q.Votes[a] = r.U16(f::Votes + 2 * a);
  }
  q.Creator = r.Str(f::Creator, 35);
  q.CreationDay = r.I32(f::CreationDay);
  q.CreationDate = r.Str(f::CreationDate, 9);
  q.AnswerCount = r.U8(f::AnswerCount);
  q.TotalVotes = r.U16(f::TotalVotes);
  q.Reserved = r.U16(f::Reserved);
  q.OneVoteOnly = r.U8(f::OneVoteOnly);
  q.Deleted = r.U8(f::Deleted);
  q.UserAnswers = r.U8(f::UserAnswers);
  q.Named = r.U8(f::Named);
  q.MultiLine = r.U8(f::MultiLine);
  return q;
}

std::string VoterFile(int n) {
  return "Plebisc.U" + std::to_string(n);
}

std::string SettingsFileName() {
  return Session.DataDir + std::string(kSettingsFile);
}

std::string QuestionFileName() {
  return Session.DataDir + std::string(kQuestionFile);
}

std::string VoterFileName(int n) {
  return Session.DataDir + VoterFile(n);
}

PollLock::PollLock(platform::File& file, platform::LockKind kind, std::source_location where)
    : file_(file) {
  while (true) {
    platform::CheckIo(file_.Lock(kind), where);
    if (!file_.Replaced()) return;
    platform::CheckIo(file_.Unlock(), where);
    platform::CheckIo(file_.Reopen(), where);
  }
}

PollLock::~PollLock() {
  file_.Unlock();
}

void OpenDataFiles() {
  platform::CheckIo(PollFiles.SettingsFile.Open(SettingsFileName(), platform::Access::ReadWrite));
  platform::CheckIo(PollFiles.QuestionFile.Open(QuestionFileName(), platform::Access::ReadWrite));
  {
    PollLock lock(PollFiles.SettingsFile, platform::LockKind::Shared);
    Settings = ReadSettingsRecord();
  }
  // A question file shorter than the count of questions would be misread
  // later; stop now as reading past its end would.
  uint64_t size;
  platform::CheckIo(PollFiles.QuestionFile.Size(size));
  if (size < uint64_t{Settings.QuestionCount} * kQuestionRecordSize) {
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
  RequireOpen(PollFiles.SettingsFile);
  PollLock lock(PollFiles.SettingsFile, platform::LockKind::Exclusive);
  platform::CheckIo(PollFiles.SettingsFile.WriteAt(0, EncodeSettings(Settings)));
}

void ReadQuestion(int n) {
  RequireOpen(PollFiles.QuestionFile);
  PollLock lock(PollFiles.QuestionFile, platform::LockKind::Shared);
  Question = ReadQuestionRecord(n);
}

void WriteQuestion(int n) {
  RequireOpen(PollFiles.QuestionFile);
  PollLock lock(PollFiles.QuestionFile, platform::LockKind::Exclusive);
  WriteQuestionRecord(n, Question);
}

int RefreshQuestionCount() {
  RequireOpen(PollFiles.SettingsFile);
  PollLock lock(PollFiles.SettingsFile, platform::LockKind::Shared);
  Settings.QuestionCount = ReadSettingsRecord().QuestionCount;
  return Settings.QuestionCount;
}

bool AddVote(int n, int answer) {
  RequireOpen(PollFiles.QuestionFile);
  PollLock lock(PollFiles.QuestionFile, platform::LockKind::Exclusive);
  QuestionRecord fresh = ReadQuestionRecord(n);
  bool exists = answer >= 1 && answer <= fresh.AnswerCount && answer <= kMaxAnswers;
  if (exists) {
    ++fresh.Votes[answer - 1];
    ++fresh.TotalVotes;
    WriteQuestionRecord(n, fresh);
  }
  Question = fresh;
  return exists;
}

int AddOwnAnswer(int n, const AnswerText& answer) {
  RequireOpen(PollFiles.QuestionFile);
  PollLock lock(PollFiles.QuestionFile, platform::LockKind::Exclusive);
  QuestionRecord fresh = ReadQuestionRecord(n);
  int slot = 0;
  if (fresh.AnswerCount < kMaxAnswers) {
    slot = fresh.AnswerCount + 1;
    fresh.Answers[slot - 1] = answer;
    fresh.Votes[slot - 1] = 1;
    fresh.AnswerCount = static_cast<uint8_t>(slot);
    ++fresh.TotalVotes;
    WriteQuestionRecord(n, fresh);
  }
  Question = fresh;
  return slot;
}

int AppendQuestion() {
  RequireOpen(PollFiles.SettingsFile);
  RequireOpen(PollFiles.QuestionFile);
  PollLock settingsLock(PollFiles.SettingsFile, platform::LockKind::Exclusive);
  SettingsRecord fresh = ReadSettingsRecord();
  Settings.QuestionCount = fresh.QuestionCount;
  if (fresh.QuestionCount >= kMaxQuestions) return 0;
  int n = fresh.QuestionCount + 1;
  {
    // The record first: a count never covers a record not yet written.
    PollLock questionLock(PollFiles.QuestionFile, platform::LockKind::Exclusive);
    WriteQuestionRecord(n, Question);
  }
  // Emptied before the question can be seen, so no vote on it is lost.
  if (Question.OneVoteOnly) CreateVoterFile(n);
  fresh.QuestionCount = static_cast<uint8_t>(n);
  platform::CheckIo(PollFiles.SettingsFile.WriteAt(0, EncodeSettings(fresh)));
  Settings.QuestionCount = fresh.QuestionCount;
  return n;
}

void WriteLastMessage(std::string_view message) {
  RequireOpen(PollFiles.SettingsFile);
  PollLock lock(PollFiles.SettingsFile, platform::LockKind::Exclusive);
  SettingsRecord fresh = ReadSettingsRecord();
  fresh.LastMessage = message.substr(0, 78);
  platform::CheckIo(PollFiles.SettingsFile.WriteAt(0, EncodeSettings(fresh)));
  Settings.LastMessage = fresh.LastMessage;
  Settings.QuestionCount = fresh.QuestionCount;
}

bool RecordFirstVote(int n, std::string_view name) {
  LockedVoterFile voters(n);
  if (voters.Holds(name)) return false;
  voters.Add(name);
  return true;
}

int AddOwnAnswerOnce(int n, const AnswerText& answer, std::string_view name) {
  LockedVoterFile voters(n);
  if (voters.Holds(name)) return -1;
  int slot = AddOwnAnswer(n, answer);
  if (slot > 0) voters.Add(name);
  return slot;
}

void ChangeQuestion(int n, const std::function<void(QuestionRecord&)>& change) {
  RequireOpen(PollFiles.QuestionFile);
  PollLock lock(PollFiles.QuestionFile, platform::LockKind::Exclusive);
  QuestionRecord fresh = ReadQuestionRecord(n);
  change(fresh);
  WriteQuestionRecord(n, fresh);
  Question = fresh;
}

void CloseDataFiles() {
  platform::CheckIo(PollFiles.SettingsFile.Close());
  platform::CheckIo(PollFiles.QuestionFile.Close());
}

void CreateVoterFile(int n) {
  platform::File file;
  platform::CheckIo(file.Create(VoterFileName(n)));
  platform::CheckIo(file.Close());
}

std::string UpperAsciiOnly(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

bool HasVoted(int n, std::string_view name) {
  platform::File file;
  uint16_t error = file.Open(VoterFileName(n), platform::Access::Read, platform::Share::DenyWrite);
  if (error == platform::kFileNotFound || error == platform::kPathNotFound) return false;
  platform::CheckIo(error);
  return FileHoldsName(file, name);
}

void RecordVoter(int n, std::string_view name) {
  platform::File file;
  platform::CheckIo(file.OpenAppend(VoterFileName(n), platform::Share::DenyAll));
  std::string line(name);
  line += "\r\n";
  platform::CheckIo(file.Append(line));
  platform::CheckIo(file.Close());
}

void DeleteVoterFiles() {
  for (int n = 1; n <= kMaxQuestions; ++n) DeleteVoterFile(n);
}

void DeleteVoterFile(int n) {
  if (platform::FileExists(VoterFileName(n))) platform::DeleteFile(VoterFileName(n));
}

}  // namespace door
