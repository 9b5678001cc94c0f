// The file layer's changes to the disk as a test sees them: each creation,
// write, truncation, flush, rename and removal (not the locks) counted as one step, written
// down in order, and the process killed right after a chosen one as a power
// cut would (in a death test's child).
#pragma once

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"

namespace tests {

struct FileStepsState {
  int Done = 0;    // steps since CountFileSteps
  int KillAt = 0;  // the step after which the process dies, or 0
  void (*After)(int step) = nullptr;
  bool Recording = false;
  bool RecordingUnlocks = false;      // "unlock Plebisc.vb" too, not counted as a step
  std::vector<std::string> Recorded;  // "flush Plebisc.jnl", "rename A B", ...
};

inline FileStepsState FileSteps;

inline std::string_view BaseName(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

inline void OnFileStep(platform::FileOp op, std::string_view path, std::string_view to) {
  FileStepsState& s = FileSteps;
  if (op == platform::FileOp::Unlocked && s.RecordingUnlocks) {
    s.Recorded.push_back("unlock " + std::string(BaseName(path)));
  }
  if (op == platform::FileOp::LockAsked || op == platform::FileOp::Locked ||
      op == platform::FileOp::Unlocked) {
    return;
  }
  static constexpr const char* kNames[] = {"create",          "write",  "truncate", "flush",
                                           "flush directory", "rename", "remove"};
  if (s.Recording) {
    std::string line = kNames[static_cast<int>(op)];
    if (op != platform::FileOp::FlushDirectory) line.append(" ").append(BaseName(path));
    if (!to.empty()) line.append(" ").append(BaseName(to));
    s.Recorded.push_back(line);
  }
  ++s.Done;
  if (s.After != nullptr) s.After(s.Done);
  if (s.Done == s.KillAt) std::raise(SIGKILL);
}

// Counts from 0 again, and kills the process after step killAt (0: never).
inline void CountFileSteps(int killAt = 0) {
  FileSteps = FileStepsState{};
  FileSteps.KillAt = killAt;
  platform::FileOps.Done = OnFileStep;
}

// Writes the steps down from now on, as well.
inline void RecordFileSteps() {
  CountFileSteps();
  FileSteps.Recording = true;
}

}  // namespace tests
