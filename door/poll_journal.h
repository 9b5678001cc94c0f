// The rollback journal that makes a change to the poll all or nothing across
// Plebisc.df, Plebisc.vb and the voter files, whatever moment kills the door.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace door {

// True when dataDir (with its trailing "/") holds the journal of an interrupted change.
bool PollChangeInterrupted(const std::string& dataDir);
// Completes or rolls back that change under the door's exclusive locks; returns one line per
// thing done (empty when nothing was pending).
std::vector<std::string> RecoverPollChange(const std::string& dataDir);

// Rolls back an interrupted change for a caller that holds the exclusive
// locks already: every change does so first, so no change is ever made over
// another node's half-made one.
std::vector<std::string> RollBackInterruptedChange(const std::string& dataDir);

// DataDir + "Plebisc.jnl", the journal of the change under way.
std::string JournalFileName(const std::string& dataDir);

// The old content of one place in a file, as the journal saves it.
struct JournalEntry {
  std::string FileName;  // in the data directory
  bool Existed = false;
  uint64_t OldSize = 0;
  uint64_t Offset = 0;
  std::string Bytes;  // from Offset on, as far as the file held them
};

// One change to the poll, made while the caller holds the exclusive lock on
// the question file (which keeps other nodes' changes and recoveries out).
// Before the first write the old content of every place the change will
// write is saved in the journal and flushed; Commit flushes the changed
// files and removes the journal, the moment the change is made. A change
// left without Commit is rolled back by the next RecoverPollChange.
class PollChange {
 public:
  explicit PollChange(std::string dataDir) : dataDir_(std::move(dataDir)) {}

  // Saves the bytes from offset on, as far as the file holds them, and the
  // file's size; a missing file is saved as missing.
  void Keep(std::string_view fileName, uint64_t offset, uint64_t length);
  // Saves the whole file (or that it is missing).
  void KeepWhole(std::string_view fileName);
  // Saves only the file's size (or that it is missing), for appending.
  void KeepSize(std::string_view fileName);
  // Writes and flushes the journal; the change may begin.
  void Begin();
  // Flushes every file kept and the directory, then removes the journal.
  void Commit();

 private:
  std::string dataDir_;
  std::vector<JournalEntry> saved_;
};

// Tests only: AfterStep, when set, is called after each write and each flush
// of a change (a test kills the process there, as a power cut would);
// StepsDone counts them.
struct PollStepsState {
  void (*AfterStep)(int step) = nullptr;
  int StepsDone = 0;
};

extern PollStepsState PollSteps;

void ResetPollSteps();
// Counts one write or flush of a change and calls the test's AfterStep.
void PollStepDone();

}  // namespace door
