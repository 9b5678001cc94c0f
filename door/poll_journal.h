// The rollback journal that makes a change to the poll all or nothing across
// Plebisc.df, Plebisc.vb and the voter files, whatever moment kills the door.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace door {

// DataDir + "Plebisc.jnl", the journal of the change under way.
std::string JournalFileName(const std::string& dataDir);
// DataDir + "Plebisc.jnx": where a damaged journal is moved aside.
std::string DamagedJournalFileName(const std::string& dataDir);

// What the journal in a data directory says.
enum class JournalState { None, Interrupted, Damaged };
struct JournalReport {
  JournalState State = JournalState::None;
  std::string Damage;  // for Damaged: what is wrong with it
};
JournalReport InspectJournal(const std::string& dataDir);

// True when dataDir (with its trailing "/") holds the journal of an
// interrupted change, or a damaged journal.
bool PollChangeInterrupted(const std::string& dataDir);
// Completes or rolls back that change under the door's exclusive locks; returns one line per
// thing done (empty when nothing was pending).
std::vector<std::string> RecoverPollChange(const std::string& dataDir);

// Rolls back an interrupted change for a caller that holds the exclusive
// locks already: every change does so first, so no change is ever made over
// another node's half-made one. A damaged journal is moved aside and the
// poll left as it is. The journal is read through journal, which is left
// open on it (not open where there is none) for the change to write.
std::vector<std::string> RollBackInterruptedChange(const std::string& dataDir,
                                                   platform::File& journal);

// An earlier release wrote its journal as "Plebisc.jn$" first: one left
// there by a kill had not begun its change, and is removed (under the
// locks of a change); the line says so, empty when there was none.
bool EarlierUnfinishedJournal(const std::string& dataDir);
std::string RemoveEarlierUnfinishedJournal(const std::string& dataDir);

// The start of the line RollBackInterruptedChange gives for a damaged
// journal, which the door also writes to the BBS log and standard error.
inline constexpr std::string_view kDamagedJournalLine = "Plebisc.jnl: damaged journal";

// One thing a change saves in the journal: the old content of one place in
// a file, or a rename it makes.
enum class JournalOp : uint8_t { Bytes = 0, Rename = 1 };
struct JournalEntry {
  JournalOp Op = JournalOp::Bytes;
  std::string FileName;  // in the data directory; a rename's old name
  bool Existed = false;
  uint64_t OldSize = 0;
  uint64_t Offset = 0;
  std::string Bytes;    // from Offset on, as far as the file held them
  std::string NewName;  // a rename's new name, which no file had
};

// The journal as a change holds it, open from the change's locks on
// (RollBackInterruptedChange opens it). The mark of a change committed with
// PollChange::CommitAndFlushMarkLater is flushed as this goes, which its
// holder lets happen once the change's locks are let go.
struct ChangeJournal {
  ChangeJournal() = default;
  ~ChangeJournal();
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;
  platform::File File;
  bool MarkToFlush = false;
};

// One change to the poll, made while the caller holds the exclusive lock on
// the question file (which keeps other nodes' changes and recoveries out).
// Before the first write the old content of every place the change will
// write, and every rename it will make, is written to the journal, marked
// as a change under way and flushed; Commit flushes the changed files and
// marks the journal as done, the moment the change is made. A change left
// without Commit is rolled back by the next RecoverPollChange.
//
// The change reads, writes and flushes through files its caller holds
// open, so that nothing is opened by name while the lock is held: the
// journal as RollBackInterruptedChange left it (made here where there is
// none yet), and each file kept, which must stay open (or, kept as
// missing, be made through the same File) until Commit.
class PollChange {
 public:
  PollChange(std::string dataDir, ChangeJournal& journal)
      : dataDir_(std::move(dataDir)), journal_(journal) {}

  // Saves the bytes from offset on, as far as the file holds them, and the
  // file's size; a file not open is saved as missing. fileName is its name
  // in the data directory.
  void Keep(platform::File& file, std::string_view fileName, uint64_t offset, uint64_t length);
  // Saves the whole file (or that it is missing).
  void KeepWhole(platform::File& file, std::string_view fileName);
  // Saves only the file's size (or that it is missing), for appending.
  void KeepSize(platform::File& file, std::string_view fileName);
  // Notes a rename the change will make, to a name no file has.
  void KeepRename(std::string_view from, std::string_view to);
  // The change renames a file whose old bytes are kept (a copy put in
  // place of the file): the commit flushes the directory.
  void RenamesOverKeptFile() { renames_ = true; }
  // Writes and flushes the journal; the change may begin.
  void Begin();
  // Flushes every file kept (and the directory where the change made a
  // file or renamed one), then marks the journal done and flushes it.
  void Commit();
  // As Commit, but the mark is flushed once the locks are let go: the
  // change is whole on the disk already, and until the mark is there a
  // power cut rolls it back whole, or the next change's journal, flushed
  // before that change writes anything, takes the mark's place. For a
  // change that does nothing more under its locks.
  void CommitAndFlushMarkLater();

 private:
  // Flushes the files kept and writes the mark.
  void FlushKeptFilesAndWriteMark();

  std::string dataDir_;
  ChangeJournal& journal_;
  std::vector<JournalEntry> saved_;
  std::vector<platform::File*> files_;  // of each entry, nullptr for a rename
  bool renames_ = false;
};

}  // namespace door
