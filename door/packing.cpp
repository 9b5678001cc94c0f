// Packing the question file so that no kill can lose the poll. The order:
//   1. the copy "PL1UTBD.$$$" gets the kept questions, then the marked ones,
//      and is flushed to disk (with nothing marked it is left there and
//      the poll is not touched);
//   2. one atomic rename puts it in place of "Plebisc.vb": the poll still
//      counts every question, the kept ones first, the marked ones (still
//      marked) after them;
//   3. the settings get the new QuestionCount: the marked ones drop out;
//   4. the kept questions' voter files move to their new numbers in rising
//      order (a kept question only moves down, so no file still needed is
//      overwritten), then the dropped questions' voter files are deleted;
//   5. the question file is cut to the kept questions.
// Both record files stay exclusively locked, so no node votes meanwhile.
#include "door/packing.h"

#include <vector>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "platform/file.h"
#include "platform/program_exit.h"

namespace door {

PackingState Packing;

void ResetPacking() {
  Packing = PackingState{};
}

std::string PackFileName() {
  return Session.DataDir + "PL1UTBD.$$$";
}

namespace {

void StepDone() {
  ++Packing.StepsDone;
  if (Packing.AfterStep != nullptr) Packing.AfterStep(Packing.StepsDone);
}

// The directory that holds the data files, for flushing renames.
std::string DataDirectory() {
  std::string path = platform::ResolvePath(QuestionFileName());
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void ReadSettingsAgain() {
  SettingsBytes bytes;
  platform::CheckIo(PollFiles.SettingsFile.ReadAt(0, bytes));
  Settings = DecodeSettings(bytes);
}

struct SortedQuestions {
  std::vector<QuestionBytes> Kept, Dropped;
  std::vector<int> KeptNumbers;  // old number of each kept question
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
      sorted.Dropped.push_back(bytes);
    }
  }
  return sorted;
}

// The copy, locked like the file it is to replace; it stays open.
platform::File WritePackFile(const SortedQuestions& sorted) {
  platform::File pack;
  platform::CheckIo(pack.Create(PackFileName()));
  platform::CheckIo(pack.Lock(platform::LockKind::Exclusive));
  StepDone();
  for (const auto* part : {&sorted.Kept, &sorted.Dropped}) {
    for (const QuestionBytes& bytes : *part) platform::CheckIo(pack.Append(bytes));
  }
  platform::CheckIo(pack.Sync());
  StepDone();
  return pack;
}

// The lock moves with the copy, so the new question file is never free for
// another node before the pack ends.
void ReplaceQuestionFile(platform::File& pack) {
  platform::CheckIo(pack.RenameTo(QuestionFileName()));
  platform::CheckIo(platform::SyncDirectory(DataDirectory()));
  StepDone();
  platform::CheckIo(PollFiles.QuestionFile.Close());
  PollFiles.QuestionFile = std::move(pack);
}

void WriteQuestionCount(int count) {
  Settings.QuestionCount = static_cast<uint8_t>(count);
  // Written here rather than by WriteSettings, whose own lock would end
  // the one the pack holds.
  platform::CheckIo(PollFiles.SettingsFile.WriteAt(0, EncodeSettings(Settings)));
  platform::CheckIo(PollFiles.SettingsFile.Sync());
  StepDone();
}

void RemoveVoterFile(int n) {
  if (!platform::FileExists(VoterFileName(n))) return;
  platform::CheckIo(platform::DeleteFile(VoterFileName(n)));
  StepDone();
}

void MoveVoterFiles(const std::vector<int>& keptNumbers, int oldCount) {
  for (size_t i = 0; i < keptNumbers.size(); ++i) {
    int from = keptNumbers[i], to = static_cast<int>(i) + 1;
    if (from == to) continue;
    if (platform::FileExists(VoterFileName(from))) {
      platform::CheckIo(platform::RenameFile(VoterFileName(from), VoterFileName(to)));
      StepDone();
    } else {
      RemoveVoterFile(to);  // the dropped question's voters that stood here
    }
  }
  for (int n = static_cast<int>(keptNumbers.size()) + 1; n <= oldCount; ++n) RemoveVoterFile(n);
  platform::CheckIo(platform::SyncDirectory(DataDirectory()));
}

void CutQuestionFile(int count) {
  platform::CheckIo(PollFiles.QuestionFile.Truncate(uint64_t(count) * kQuestionRecordSize));
  platform::CheckIo(PollFiles.QuestionFile.Sync());
  StepDone();
}

}  // namespace

PackResult PackMarkedQuestions() {
  platform::CheckIo(PollFiles.SettingsFile.Lock(platform::LockKind::Exclusive));
  platform::CheckIo(PollFiles.QuestionFile.Lock(platform::LockKind::Exclusive));
  ReadSettingsAgain();
  int oldCount = Settings.QuestionCount;
  SortedQuestions sorted = ReadAndSort(oldCount);
  PackResult result{static_cast<int>(sorted.Kept.size()), static_cast<int>(sorted.Dropped.size())};
  platform::File pack = WritePackFile(sorted);
  if (result.Dropped == 0) {
    platform::CheckIo(pack.Close());
  } else {
    ReplaceQuestionFile(pack);
    WriteQuestionCount(result.Kept);
    MoveVoterFiles(sorted.KeptNumbers, oldCount);
    CutQuestionFile(result.Kept);
  }
  platform::CheckIo(PollFiles.QuestionFile.Unlock());
  platform::CheckIo(PollFiles.SettingsFile.Unlock());
  return result;
}

}  // namespace door
