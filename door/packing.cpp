// Packing the question file. Under the locks of a change, with the old
// settings and question file saved in the journal and every rename of a
// voter file noted there first:
//   1. the copy "PL1UTBD.$$$" gets the kept questions (with nothing marked
//      it is left there and the poll is not touched);
//   2. a rename puts it in place of "Plebisc.vb";
//   3. the settings get the new QuestionCount;
//   4. the dropped questions' voter files move aside to "Plebisc.D<n>",
//      then the kept questions' voter files move to their new numbers in
//      rising order (a kept question only moves down, onto a name that a
//      dropped file or an earlier move has freed);
//   5. the commit flushes the settings, the new question file and the
//      directory, and marks the journal done; the files moved aside are
//      removed, and so are lock queues nobody holds (a node killed while
//      it waited for one of the replaced files left it).
// A kill at any step before the commit is rolled back whole by the next
// start; the journal holds the renames, not the voter files' bytes.
#include "door/packing.h"

#include <vector>

#include "door/poll_files.h"
#include "door/poll_journal.h"
#include "platform/file.h"
#include "platform/program_exit.h"

namespace door {

std::string PackFileName() {
  return DataDirectory() + "PL1UTBD.$$$";
}

namespace {

struct SortedQuestions {
  std::vector<QuestionBytes> Kept;
  std::vector<int> KeptNumbers;     // old number of each kept question
  std::vector<int> DroppedNumbers;  // old number of each dropped question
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
      sorted.DroppedNumbers.push_back(n);
    }
  }
  return sorted;
}

// The copy, locked like the file it is to replace; it stays open. It is
// not flushed here: the commit flushes it as the question file, and until
// then the journal holds the old question file whole.
platform::File WritePackFile(const SortedQuestions& sorted) {
  platform::File pack;
  platform::CheckIo(pack.CreateNew(PackFileName()));
  platform::CheckIo(LockNamedFile(pack, platform::LockKind::Exclusive));
  std::vector<uint8_t> records;
  records.reserve(sorted.Kept.size() * kQuestionRecordSize);
  for (const QuestionBytes& bytes : sorted.Kept) {
    records.insert(records.end(), bytes.begin(), bytes.end());
  }
  platform::CheckIo(pack.Append(records));
  return pack;
}

// The lock moves with the copy, so the new question file is never free for
// another node before the pack ends; the change's lock on the question
// file is then the copy's.
void ReplaceQuestionFile(platform::File& pack) {
  platform::CheckIo(pack.RenameTo(QuestionFileName()));
  platform::CheckIo(PollFiles.QuestionFile.Close());
  PollFiles.QuestionFile = std::move(pack);
}

void WriteQuestionCount(int count) {
  Settings.QuestionCount = static_cast<uint8_t>(count);
  // Written here rather than by WriteSettings, whose own lock would end
  // the one the pack holds.
  platform::CheckIo(PollFiles.SettingsFile.WriteAt(0, EncodeSettings(Settings)));
}

// One rename of a voter file, in the order the pack makes them.
struct VoterMove {
  std::string From, To;
  bool Aside = false;  // a dropped question's file, removed after the commit
};

std::vector<VoterMove> VoterMoves(const SortedQuestions& sorted) {
  std::vector<VoterMove> moves;
  for (int n : sorted.DroppedNumbers) {
    if (platform::FileExists(VoterFileName(n))) {
      moves.push_back({VoterFile(n), DroppedVoterFile(n), true});
    }
  }
  for (size_t i = 0; i < sorted.KeptNumbers.size(); ++i) {
    int from = sorted.KeptNumbers[i], to = static_cast<int>(i) + 1;
    if (from != to && platform::FileExists(VoterFileName(from))) {
      moves.push_back({VoterFile(from), VoterFile(to)});
    }
  }
  return moves;
}

// Files moved aside by a pack that a kill stopped after its commit.
void RemoveDroppedVoterFiles() {
  for (int n = 1; n <= kMaxQuestions; ++n) {
    std::string name = DataDirectory() + DroppedVoterFile(n);
    if (platform::FileExists(name)) platform::CheckIo(platform::DeleteFile(name));
  }
}

}  // namespace

PackResult PackMarkedQuestions() {
  ChangeLocks locks(platform::LockKind::Exclusive);
  SettingsBytes settings;
  platform::CheckIo(PollFiles.SettingsFile.ReadAt(0, settings));
  Settings = DecodeSettings(settings);
  int oldCount = Settings.QuestionCount;
  SortedQuestions sorted = ReadAndSort(oldCount);
  PackResult result{static_cast<int>(sorted.Kept.size()),
                    static_cast<int>(sorted.DroppedNumbers.size())};
  // What a pack killed after its commit left moved aside goes now; the
  // names must be free before they are used again.
  RemoveDroppedVoterFiles();
  if (result.Dropped == 0) {
    platform::File pack = WritePackFile(sorted);
    platform::CheckIo(pack.Close());
    return result;
  }
  std::vector<VoterMove> moves = VoterMoves(sorted);
  PollChange change(DataDirectory(), locks.Journal());
  change.KeepWhole(PollFiles.SettingsFile, kSettingsFile);
  // The question file's File gets the copy put in its place, which the
  // commit flushes.
  change.KeepWhole(PollFiles.QuestionFile, kQuestionFile);
  for (const VoterMove& move : moves) change.KeepRename(move.From, move.To);
  change.RenamesOverKeptFile();
  change.Begin();
  platform::File pack = WritePackFile(sorted);
  ReplaceQuestionFile(pack);
  WriteQuestionCount(result.Kept);
  for (const VoterMove& move : moves) {
    platform::CheckIo(platform::RenameFile(DataDirectory() + move.From, DataDirectory() + move.To));
  }
  change.Commit();
  for (const VoterMove& move : moves) {
    if (move.Aside) platform::CheckIo(platform::DeleteFile(DataDirectory() + move.To));
  }
  // The files replaced or removed here are never locked again: lock
  // queues that nodes killed while waiting for them left go now.
  platform::RemoveStaleLockQueues();
  return result;
}

}  // namespace door
