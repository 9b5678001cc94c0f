// A test's scratch directory holding a poll: files written and read whole,
// the poll's files as they stand, to compare before and after a change, and
// a kill in the middle of one.
#pragma once

#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "door/poll_files.h"
#include "door/poll_journal.h"
#include "platform/file.h"
#include "tests/file_steps.h"
#include "tests/scratch_dir.h"

namespace door {

using StoredPoll = std::map<std::string, std::optional<std::string>>;

class PollDir : public tests::ScratchDir {
 public:
  using ScratchDir::ScratchDir;
  // The lock queues that nodes killed by the test left for its files go
  // with the files, as the next pack would take them away.
  ~PollDir() { platform::RemoveStaleLockQueues(); }

  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream(Path() / name, std::ios::binary) << bytes;
  }
  // The whole file, or nullopt when it is missing.
  std::optional<std::string> Read(const std::string& name) const {
    std::string content;
    if (platform::ReadWholeFile((Path() / name).string(), content) != 0) return std::nullopt;
    return content;
  }
  // The settings, the questions and voter files 1 to voterFiles.
  StoredPoll Poll(int voterFiles) const {
    StoredPoll files;
    for (std::string name : {"Plebisc.df", "Plebisc.vb"}) files[name] = Read(name);
    for (int n = 1; n <= voterFiles; ++n) files[VoterFile(n)] = Read(VoterFile(n));
    return files;
  }
};

// From now on the process is killed, as a power cut would, right after the
// step-th change the file layer makes to the disk (a death test's child).
inline void KillAfterStep(int step) {
  tests::CountFileSteps(step);
}

}  // namespace door
