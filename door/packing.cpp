// Packing the question file. Under the locks of a change, with the old
// settings, question file and voter files saved in the journal first:
//   1. the copy "PL1UTBD.$$$" gets the kept questions and is flushed (with
//      nothing marked it is left there and the poll is not touched);
//   2. a rename puts it in place of "Plebisc.vb";
//   3. the settings get the new QuestionCount;
//   4. the kept questions' voter files move to their new numbers in rising
//      order (a kept question only moves down, so no file still needed is
//      overwritten), then the dropped questions' voter files are deleted.
// A kill at any step is rolled back whole by the next start.
#include "door/packing.h"

#include <vector>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/poll_journal.h"
#include "platform/file.h"
#include "platform/program_exit.h"

namespace door {

std::string PackFileName() {
  return Session.DataDir + "PL1UTBD.$$$";
}

namespace {

struct SortedQuestions {
  std::vector<QuestionBytes> Kept;
  std::vector<int> KeptNumbers;  // old number of each kept question
  int Dropped = 0;
};

SortedQuestions ReadAndSort(int count) {
  SortedQuestions sorted;
  for (int n = 1; n <= count; ++n) {
    QuestionBytes bytes;
    platform::CheckIo(PollFiles.QuestionFile.ReadAt(uint64_t(n - 1) * kQuestionRecordSize, bytes));
    // Dropped only when marked as the browser shows a mark (1): a damaged
    // flag byte shows as not marked there, so the question must stay.
    if (DecodeQuestion(bytes).Deleted != 1) {
      sorted.Kept.push_back(bytes);
      sorted.KeptNumbers.push_back(n);
    } else {
      ++sorted.Dropped;
    }
  }
  return sorted;
}

// The copy, locked like the file it is to replace; it stays open.
platform::File WritePackFile(const SortedQuestions& sorted) {
  platform::File pack;
  platform::CheckIo(pack.CreateNew(PackFileName()));
  platform::CheckIo(pack.Lock(platform::LockKind::Exclusive));
  for (const QuestionBytes& bytes : sorted.Kept) platform::CheckIo(pack.Append(bytes));
  PollStepDone();
  platform::CheckIo(pack.Sync());
  PollStepDone();
  return pack;
}

// The lock moves with the copy, so the new question file is never free for
// another node before the pack ends; the change's lock on the question
// file is then the copy's.
void ReplaceQuestionFile(platform::File& pack) {
  platform::CheckIo(pack.RenameTo(QuestionFileName()));
  PollStepDone();
  platform::CheckIo(PollFiles.QuestionFile.Close());
  PollFiles.QuestionFile = std::move(pack);
}

void WriteQuestionCount(int count) {
  Settings.QuestionCount = static_cast<uint8_t>(count);
  // Written here rather than by WriteSettings, whose own lock would end
  // the one the pack holds.
  platform::CheckIo(PollFiles.SettingsFile.WriteAt(0, EncodeSettings(Settings)));
  PollStepDone();
}

void RemoveVoterFile(int n) {
  if (!platform::FileExists(VoterFileName(n))) return;
  platform::CheckIo(platform::DeleteFile(VoterFileName(n)));
  PollStepDone();
}

void MoveVoterFiles(const std::vector<int>& keptNumbers, int oldCount) {
  for (size_t i = 0; i < keptNumbers.size(); ++i) {
    int from = keptNumbers[i], to = static_cast<int>(i) + 1;
    if (from == to) continue;
    if (platform::FileExists(VoterFileName(from))) {
      platform::CheckIo(platform::RenameFile(VoterFileName(from), VoterFileName(to)));
      PollStepDone();
    } else {
      RemoveVoterFile(to);  // the dropped question's voters that stood here
    }
  }
  for (int n = static_cast<int>(keptNumbers.size()) + 1; n <= oldCount; ++n) RemoveVoterFile(n);
}

}  // namespace

PackResult PackMarkedQuestions() {
  ChangeLocks locks(platform::LockKind::Exclusive);
  SettingsBytes settings;
  platform::CheckIo(PollFiles.SettingsFile.ReadAt(0, settings));
  Settings = DecodeSettings(settings);
  int oldCount = Settings.QuestionCount;
  SortedQuestions sorted = ReadAndSort(oldCount);
  PackResult result{static_cast<int>(sorted.Kept.size()), sorted.Dropped};
  if (result.Dropped == 0) {
    platform::File pack = WritePackFile(sorted);
    platform::CheckIo(pack.Close());
    return result;
  }
  PollChange change(Session.DataDir);
  change.KeepWhole(kSettingsFile);
  change.KeepWhole(kQuestionFile);
  for (int n = 1; n <= oldCount; ++n) change.KeepWhole(VoterFile(n));
  change.Begin();
  platform::File pack = WritePackFile(sorted);
  ReplaceQuestionFile(pack);
  WriteQuestionCount(result.Kept);
  MoveVoterFiles(sorted.KeptNumbers, oldCount);
  change.Commit();
  return result;
}

}  // namespace door
