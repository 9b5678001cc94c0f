// The poll's rollback journal. A change saves the old bytes of every place
// it will write into "Plebisc.jn$", flushes it and renames it to
// "Plebisc.jnl" (so a journal that exists is always whole), makes its
// writes, flushes them and removes the journal. Recovery writes the saved
// bytes back, so an interrupted change leaves the poll as it was before.
//
// Journal layout (integers little-endian): "PLEBJNL1", a uint16 count of
// entries, each entry a uint8 name length and the file name, a uint8 that is
// 1 when the file existed, its old size (uint32), the offset (uint32) and
// length (uint32) of the saved bytes and the bytes; "END!" last.
#include "door/poll_journal.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "door/poll_files.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/program_exit.h"
#include "platform/record_codec.h"

namespace door {

PollStepsState PollSteps;

void ResetPollSteps() {
  PollSteps = PollStepsState{};
}

void PollStepDone() {
  ++PollSteps.StepsDone;
  if (PollSteps.AfterStep != nullptr) PollSteps.AfterStep(PollSteps.StepsDone);
}

namespace {

constexpr std::string_view kMagic = "PLEBJNL1";
constexpr std::string_view kEnd = "END!";

std::string UnfinishedJournalName(const std::string& dataDir) {
  return dataDir + "Plebisc.jn$";
}

// The directory that holds the data files, for flushing its entries.
std::string DirectoryOf(const std::string& dataDir) {
  std::string path = platform::ResolvePath(JournalFileName(dataDir));
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The bytes of a journal: what ParseJournal reads.
std::string EncodeJournal(const std::vector<JournalEntry>& entries) {
  size_t size = kMagic.size() + 2 + kEnd.size();
  for (const JournalEntry& e : entries) size += 1 + e.FileName.size() + 13 + e.Bytes.size();
  std::string journal(size, '\0');
  platform::RecordWriter w(std::span(reinterpret_cast<uint8_t*>(journal.data()), size));
  journal.replace(0, kMagic.size(), kMagic);
  size_t at = kMagic.size();
  w.U16(at, static_cast<uint16_t>(entries.size()));
  at += 2;
  for (const JournalEntry& e : entries) {
    w.Str(at, 255, e.FileName);
    at += 1 + e.FileName.size();
    w.Bool(at++, e.Existed);
    w.U32(at, static_cast<uint32_t>(e.OldSize));
    w.U32(at + 4, static_cast<uint32_t>(e.Offset));
    w.U32(at + 8, static_cast<uint32_t>(e.Bytes.size()));
    at += 12;
    journal.replace(at, e.Bytes.size(), e.Bytes);
    at += e.Bytes.size();
  }
  journal.replace(at, kEnd.size(), kEnd);
  return journal;
}

// The entries of a journal, or false when it is not whole.
bool ParseJournal(const std::string& text, std::vector<JournalEntry>& entries) {
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  platform::RecordReader r(bytes);
  if (!text.starts_with(kMagic)) return false;
  size_t at = kMagic.size();
  auto fits = [&](size_t length) { return length <= text.size() && at <= text.size() - length; };
  if (!fits(2)) return false;
  int count = r.U16(at);
  at += 2;
  for (int i = 0; i < count; ++i) {
    if (!fits(1)) return false;
    size_t nameLength = r.U8(at++);
    if (!fits(nameLength + 13)) return false;
    JournalEntry entry;
    entry.FileName = text.substr(at, nameLength);
    at += nameLength;
    entry.Existed = r.U8(at++) == 1;
    entry.OldSize = r.U32(at);
    entry.Offset = r.U32(at + 4);
    size_t length = r.U32(at + 8);
    at += 12;
    if (!fits(length)) return false;
    entry.Bytes = text.substr(at, length);
    at += length;
    // A saved name is a plain file name of the data directory.
    if (entry.FileName.empty() || entry.FileName.find_first_of("/\\") != std::string::npos) {
      return false;
    }
    entries.push_back(std::move(entry));
  }
  return text.substr(at) == kEnd;
}

// Puts one file back as the entry saved it.
std::string RollBack(const std::string& dataDir, const JournalEntry& entry) {
  std::string path = dataDir + entry.FileName;
  if (!entry.Existed) {
    if (!platform::FileExists(path)) return "";
    platform::CheckIo(platform::DeleteFile(path));
    return entry.FileName + ": removed (it did not exist before the change)";
  }
  platform::File file;
  if (file.Open(path, platform::Access::ReadWrite) != platform::kNoError) {
    platform::CheckIo(file.Create(path));
  }
  platform::CheckIo(file.WriteAt(
      entry.Offset,
      std::span(reinterpret_cast<const uint8_t*>(entry.Bytes.data()), entry.Bytes.size())));
  platform::CheckIo(file.Truncate(entry.OldSize));
  platform::CheckIo(file.Sync());
  std::string size = std::to_string(entry.OldSize);
  if (entry.Bytes.empty()) return entry.FileName + ": cut back to " + size + " bytes";
  return entry.FileName + ": " + std::to_string(entry.Bytes.size()) + " bytes at " +
         std::to_string(entry.Offset) + " written back, size " + size;
}

// Opens a record file and holds the door's exclusive lock on it, when it exists.
struct RecoveryLock {
  platform::File File;
  std::optional<PollLock> Lock;
  explicit RecoveryLock(const std::string& path) {
    if (File.Open(path, platform::Access::ReadWrite) != platform::kNoError) return;
    Lock.emplace(File, platform::LockKind::Exclusive);
  }
};

}  // namespace

std::string JournalFileName(const std::string& dataDir) {
  return dataDir + "Plebisc.jnl";
}

bool PollChangeInterrupted(const std::string& dataDir) {
  return platform::FileExists(JournalFileName(dataDir));
}

std::vector<std::string> RecoverPollChange(const std::string& dataDir) {
  if (!PollChangeInterrupted(dataDir) && !platform::FileExists(UnfinishedJournalName(dataDir))) {
    return {};
  }
  // The locks every change holds, in the order changes take them.
  RecoveryLock settings(dataDir + std::string(kSettingsFile));
  RecoveryLock questions(dataDir + std::string(kQuestionFile));
  return RollBackInterruptedChange(dataDir);
}

std::vector<std::string> RollBackInterruptedChange(const std::string& dataDir) {
  std::vector<std::string> done;
  if (platform::FileExists(UnfinishedJournalName(dataDir))) {
    // Killed while writing its journal: the change had not begun.
    platform::CheckIo(platform::DeleteFile(UnfinishedJournalName(dataDir)));
    done.push_back("Plebisc.jn$: unfinished journal removed, nothing had changed");
  }
  std::string text;
  if (platform::ReadWholeFile(JournalFileName(dataDir), text) != platform::kNoError) return done;
  std::vector<JournalEntry> entries;
  if (ParseJournal(text, entries)) {
    for (const JournalEntry& entry : entries) {
      std::string line = RollBack(dataDir, entry);
      if (!line.empty()) done.push_back(line);
    }
    platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir)));
    done.push_back("Plebisc.jnl: interrupted change rolled back");
  } else {
    done.push_back("Plebisc.jnl: damaged journal removed, nothing rolled back");
  }
  platform::CheckIo(platform::DeleteFile(JournalFileName(dataDir)));
  platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir)));
  return done;
}

void PollChange::Keep(std::string_view fileName, uint64_t offset, uint64_t length) {
  JournalEntry saved{std::string(fileName), false, 0, offset, ""};
  platform::File file;
  if (file.Open(dataDir_ + saved.FileName, platform::Access::Read) == platform::kNoError) {
    saved.Existed = true;
    platform::CheckIo(file.Size(saved.OldSize));
    if (offset < saved.OldSize) {
      saved.Bytes.resize(std::min(length, saved.OldSize - offset));
      platform::CheckIo(file.ReadAt(
          offset, std::span(reinterpret_cast<uint8_t*>(saved.Bytes.data()), saved.Bytes.size())));
    }
  }
  saved_.push_back(std::move(saved));
}

void PollChange::KeepWhole(std::string_view fileName) {
  Keep(fileName, 0, UINT32_MAX);
}

void PollChange::KeepSize(std::string_view fileName) {
  Keep(fileName, 0, 0);
}

void PollChange::Begin() {
  platform::File file;
  platform::CheckIo(file.CreateNew(UnfinishedJournalName(dataDir_)));
  platform::CheckIo(file.Append(EncodeJournal(saved_)));
  PollStepDone();
  platform::CheckIo(file.Sync());
  PollStepDone();
  platform::CheckIo(file.RenameTo(JournalFileName(dataDir_)));
  platform::CheckIo(file.Close());
  platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir_)));
  PollStepDone();
}

void PollChange::Commit() {
  for (size_t i = 0; i < saved_.size(); ++i) {
    const JournalEntry& saved = saved_[i];
    bool flushed = std::any_of(saved_.begin(), saved_.begin() + static_cast<ptrdiff_t>(i),
                               [&](const JournalEntry& e) { return e.FileName == saved.FileName; });
    if (flushed) continue;
    platform::File file;
    if (file.Open(dataDir_ + saved.FileName, platform::Access::Read) != platform::kNoError) {
      continue;  // removed by the change
    }
    platform::CheckIo(file.Sync());
    PollStepDone();
  }
  platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir_)));
  PollStepDone();
  platform::CheckIo(platform::DeleteFile(JournalFileName(dataDir_)));
  platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir_)));
  PollStepDone();
}

}  // namespace door
