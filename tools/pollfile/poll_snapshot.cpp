// Reading the poll's files under the door's locks, every failure as a
// one-line error instead of the door's run-time error.
#include "tools/pollfile/poll_snapshot.h"

#include <algorithm>
#include <span>

#include "door/poll_journal.h"
#include "platform/dos_error.h"

namespace pollfile {

namespace {

// Builds lines such as "cannot open Plebisc.df (DOS error 5)".
std::string DosFailure(std::string_view what, const std::string& path, uint16_t err) {
  return std::string(what) + " " + path + " (DOS error " + std::to_string(err) + ")";
}

// A shared lock needs read access only; an exclusive one also opens for writing, since its holder
// goes on to change the poll. When the lock fails, the file is left to its owner to close.
bool OpenLocked(platform::File& file, const std::string& path, platform::LockKind kind,
                std::string& error) {
  platform::Access access =
      kind == platform::LockKind::Shared ? platform::Access::Read : platform::Access::ReadWrite;
  if (uint16_t err = file.Open(path, access); err != platform::kNoError) {
    error = DosFailure("cannot open", path, err);
    return false;
  }
  if (uint16_t err = door::LockNamedFile(file, kind); err != platform::kNoError) {
    error = DosFailure("cannot lock", path, err);
    return false;
  }
  return true;
}

// Counts lines, not different names: a name recorded twice counts twice, and blank lines count as
// none.
int CountNames(platform::File& file) {
  platform::LineReader lines(file);
  std::string line;
  int names = 0;
  while (lines.Next(line)) names += line.empty() ? 0 : 1;
  return names;
}

}  // namespace

// The smaller of the two counts: 5 in the settings with 3 records read gives 3, and so does 3 with
// 5. Loops from 1 to this number can therefore use Records[n - 1] without a check of their own.
int PollSnapshot::QuestionCount() const {
  return std::min<int>(Settings.QuestionCount, static_cast<int>(Records.size()));
}

void UseDataDir(std::string dir) {
  // File names are appended directly to the directory, so it must end in a slash. An empty one
  // stays empty; a slash there would mean the root directory.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  door::UseDataDirectory(dir);
  platform::SetOwnDirectory(dir);
}

bool PollLocks::Take(platform::LockKind kind, std::string& error) {
  // The question file is tried only once the settings file is locked. Keeping to this order
  // matters: two programs taking the locks in opposite orders could each hold one and wait for the
  // other. If the second fails, the first lock lasts until the PollLocks object goes.
  return OpenLocked(Settings, door::SettingsFileName(), kind, error) &&
         OpenLocked(Questions, door::QuestionFileName(), kind, error);
}

// Needs a successful Take. On false, poll may be partly filled and must not be used.
bool ReadRecords(PollLocks& locks, bool wholeRecords, PollSnapshot& poll, std::string& error) {
  const std::string& settingsPath = locks.Settings.Path();
  const std::string& questionsPath = locks.Questions.Path();
  uint64_t size = 0;
  if (uint16_t err = locks.Settings.Size(size); err != platform::kNoError) {
    error = DosFailure("cannot read", settingsPath, err);
    return false;
  }
  // Checked before reading, so that the error can name both sizes.
  if (size != door::kSettingsRecordSize) {
    error = settingsPath + ": " + std::to_string(size) + " bytes, but the settings record has " +
            std::to_string(door::kSettingsRecordSize);
    return false;
  }
  if (uint16_t err = door::ReadSettingsFrom(locks.Settings, poll.Settings);
      err != platform::kNoError) {
    error = DosFailure("cannot read", settingsPath, err);
    return false;
  }

  if (uint16_t err = locks.Questions.Size(poll.QuestionFileSize); err != platform::kNoError) {
    error = DosFailure("cannot read", questionsPath, err);
    return false;
  }
  // A poll has at most 99 questions: the records past them of an oversized
  // file are not read (pollfile check reports them).
  uint64_t whole =
      std::min<uint64_t>(poll.QuestionFileSize / door::kQuestionRecordSize, door::kMaxQuestions);
  // Two and a half records give whole = 2. With wholeRecords that is an error; without it the two
  // are read, and QuestionFileSize still shows the odd size.
  if (wholeRecords && poll.QuestionFileSize % door::kQuestionRecordSize != 0) {
    error = questionsPath + ": " + std::to_string(poll.QuestionFileSize) +
            " bytes is not a whole number of " + std::to_string(door::kQuestionRecordSize) +
            "-byte question records (pollfile check)";
    return false;
  }
  // Only too few records are an error. Surplus ones are read as well, and QuestionCount leaves
  // them out.
  if (wholeRecords && whole < poll.Settings.QuestionCount) {
    error = questionsPath + " holds " + std::to_string(whole) + " questions, but " + settingsPath +
            " counts " + std::to_string(poll.Settings.QuestionCount) + " (pollfile check)";
    return false;
  }
  poll.Records.clear();
  for (uint64_t k = 1; k <= whole; ++k) {
    // The reference holds only until the next emplace_back, which may move the records; it is not
    // used beyond this round. The door numbers questions from 1, so question k lands in Records[k
    // - 1].
    door::QuestionRecord& question = poll.Records.emplace_back();
    if (uint16_t err = door::ReadQuestionFrom(locks.Questions, static_cast<int>(k), question);
        err != platform::kNoError) {
      error = DosFailure("cannot read", questionsPath, err);
      return false;
    }
  }
  return true;
}

void ReadVoterFiles(bool locked, PollSnapshot& poll) {
  auto read = [&](const std::string& name, VoterFile& voters) {
    platform::File file;
    // Reset first, so nothing from an earlier read into the same snapshot remains.
    voters = VoterFile{};
    uint16_t err = file.Open(name, platform::Access::Read,
                             locked ? platform::Share::DenyWrite : platform::Share::Compatibility);
    if (err == platform::kFileNotFound || err == platform::kPathNotFound) return;
    // A file that is there but cannot be opened counts as existing with 0 names; no error is
    // reported for it.
    voters.Exists = true;
    if (err == platform::kNoError) voters.Names = CountNames(file);
  };
  // Goes through all the numbers, not just the counted questions, so voter files left without a
  // question are found too. Element 0 of both arrays stays unused.
  for (int n = 1; n <= door::kMaxQuestions; ++n) {
    read(door::VoterFileName(n), poll.Voters[n]);
    read(door::DataDirectory() + door::DroppedVoterFile(n), poll.Dropped[n]);
  }
  poll.Journal = door::InspectJournal(door::DataDirectory());
}

bool ReadPoll(bool wholeRecords, PollSnapshot& poll, std::string& error) {
  // Lives until the return, so the record files stay locked while ReadVoterFiles runs and no vote
  // can come between the two reads.
  PollLocks locks;
  if (!locks.Take(platform::LockKind::Shared, error) ||
      !ReadRecords(locks, wholeRecords, poll, error)) {
    return false;
  }
  ReadVoterFiles(true, poll);
  return true;
}

}  // namespace pollfile
