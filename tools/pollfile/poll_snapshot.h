// The poll as its files hold it at one moment: the settings, every whole
// question record and what the voter files hold, read under the door's own
// locks so that nodes may vote meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "door/poll_files.h"
#include "door/poll_journal.h"
#include "platform/file.h"

namespace pollfile {

struct VoterFile {
  bool Exists = false;
  int Names = 0;  // its lines that hold a name
};

struct PollSnapshot {
  door::SettingsRecord Settings;
  uint64_t QuestionFileSize = 0;
  std::vector<door::QuestionRecord> Records;                // the whole records, at most 99
  std::array<VoterFile, door::kMaxQuestions + 1> Voters{};  // [n] is voter file n
  // [n] is the voter file of a question a pack dropped, "Plebisc.D<n>",
  // which the pack moved aside and had yet to remove when it was stopped.
  std::array<VoterFile, door::kMaxQuestions + 1> Dropped{};
  door::JournalReport Journal;  // the journal of a change killed half-way, or a damaged one

  // The questions the settings count that the file holds.
  int QuestionCount() const;
};

// The door's file names (Plebisc.df, ...) are built in dir from now on.
void UseDataDir(std::string dir);

// Both record files open and locked as the door locks them: the settings
// file first, then the question file, each on the file its name stands
// for (a pack on another node may rename a new question file into place
// while the lock is awaited). The locks end when the files close.
struct PollLocks {
  // False with a one-line error when a file is missing or cannot be locked.
  bool Take(platform::LockKind kind, std::string& error);

  platform::File Settings;
  platform::File Questions;
};

// The records under locks already held. A settings file of the wrong size
// is an error; so, with wholeRecords, is a question file that is not a
// whole number of records or holds fewer than the settings count.
[[nodiscard]] bool ReadRecords(PollLocks& locks, bool wholeRecords, PollSnapshot& poll,
                               std::string& error);

// What the voter files 1 to 99 (and those a pack moved aside) hold and
// whether a change's journal is
// there, read while the record files' locks are held, so the voters agree
// with the votes read. With locked, each voter file is read under its
// shared lock as the door reads one (a change takes a voter file's lock
// only once it holds the question file's).
void ReadVoterFiles(bool locked, PollSnapshot& poll);

// All of it under shared locks: what show, export and bulletin read (with
// wholeRecords) and what check reads.
[[nodiscard]] bool ReadPoll(bool wholeRecords, PollSnapshot& poll, std::string& error);

}  // namespace pollfile
