// vote_bench: what a vote costs the nodes of one poll, with the door's own
// poll-file layer on this file system. Prints, from one run: the exclusive
// hold of one vote, one pwrite + fsync of the same size on the same file
// system and their ratio, the flushes of a vote, votes per second with 1,
// 16 and 64 nodes (processes) voting at once with the p99 and maximum wait
// for the lock, and a pack of 99 questions of 60,000 voters each (its time,
// its journal's size and the packing process's peak memory).
//
//   vote_bench [--slow-disk MS] [--dir DIR] [--seconds S] [--no-pack]
//
// --slow-disk delays every flush by MS milliseconds (as an SD card or a
// network file system would), to show how the waits grow; --dir puts the
// poll in DIR (default: a new directory under the system's temporary one).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/packing.h"
#include "door/poll_files.h"
#include "door/poll_journal.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace {

namespace fs = std::filesystem;

constexpr double kHoldTargetRatio = 3;
constexpr double kWaitTargetFactor = 2;  // p99 wait at most nodes x hold, twice
constexpr double kPackMemoryTargetMb = 16;
constexpr int kPackQuestions = 99;
constexpr int kPackVoters = 60000;

int slowDiskMs = 0;

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double Ms(int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

// What the file layer reports during a vote: flushes counted (and made
// slow), the question file's lock timed.
struct Observed {
  int Flushes = 0;
  int64_t AskedNs = 0;
  int64_t LockedNs = 0;
  int64_t UnlockedNs = 0;
};
Observed observed;

void Observe(platform::FileOp op, std::string_view path, std::string_view) {
  if (op == platform::FileOp::Flush || op == platform::FileOp::FlushDirectory) {
    ++observed.Flushes;
    if (slowDiskMs > 0) usleep(static_cast<useconds_t>(slowDiskMs) * 1000);
  }
  if (!path.ends_with("Plebisc.vb")) return;
  if (op == platform::FileOp::LockAsked) observed.AskedNs = NowNs();
  if (op == platform::FileOp::Locked) observed.LockedNs = NowNs();
  if (op == platform::FileOp::Unlocked) observed.UnlockedNs = NowNs();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

template <typename Bytes>
std::string Text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

door::QuestionRecord Question(int n, bool marked) {
  door::QuestionRecord q;
  q.QuestionText[0] = "Frage " + std::to_string(n);
  q.Answers[0][0] = "Ja";
  q.Answers[1][0] = "Nein";
  q.AnswerCount = 2;
  q.Creator = "Bench";
  q.CreationDate = "24 Dez 26";
  q.CreationDay = 24;
  q.OneVoteOnly = 1;
  q.Deleted = marked ? 1 : 0;
  return q;
}

// A poll of one question that takes many votes a caller.
void WriteVotePoll(const std::string& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  door::SettingsRecord settings;
  settings.QuestionCount = 1;
  WriteFile(dir + "/Plebisc.df", Text(door::EncodeSettings(settings)));
  door::QuestionRecord q = Question(1, false);
  q.OneVoteOnly = 0;
  WriteFile(dir + "/Plebisc.vb", Text(door::EncodeQuestion(q)));
}

void UsePoll(const std::string& dir) {
  door::UseDataDirectory(dir + "/");
  door::OpenDataFiles();
}

// One vote of a caller on question 1; the time the question file's lock
// was held (from had to let go), and waited for.
struct VoteTimes {
  int64_t HoldNs = 0;
  int64_t WaitNs = 0;
};

VoteTimes Vote() {
  door::QuestionRecord shown = Question(1, false);
  shown.OneVoteOnly = 0;
  observed.AskedNs = observed.LockedNs = observed.UnlockedNs = 0;
  door::VoteOutcome outcome = door::StoreVote(shown, {1, 1, {}}, door::Voter::Caller, "Bench");
  if (outcome != door::VoteOutcome::Stored) std::exit(3);
  return {observed.UnlockedNs - observed.LockedNs, observed.LockedNs - observed.AskedNs};
}

int64_t Median(std::vector<int64_t> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

int64_t Percentile(std::vector<int64_t>& sorted, double p) {
  if (sorted.empty()) return 0;
  size_t at = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(at, sorted.size() - 1)];
}

// One pwrite + fsync of a record's size on a file of the same directory,
// made between the votes so that both see the disk as loaded alike.
class WriteAndFlush {
 public:
  explicit WriteAndFlush(const std::string& dir) : path_(dir + "/flush.bin") {
    if (file_.Create(path_) != platform::kNoError) std::exit(2);
  }
  ~WriteAndFlush() {
    (void)file_.Close();
    fs::remove(path_);
  }
  int64_t Once() {
    platform::FileOps.Done = nullptr;
    int64_t start = NowNs();
    if (file_.WriteAt(0, record_) != platform::kNoError || file_.Sync() != platform::kNoError) {
      std::exit(2);
    }
    if (slowDiskMs > 0) usleep(static_cast<useconds_t>(slowDiskMs) * 1000);
    int64_t took = NowNs() - start;
    platform::FileOps.Done = Observe;
    return took;
  }

 private:
  std::string path_;
  platform::File file_;
  std::vector<uint8_t> record_ = std::vector<uint8_t>(door::kQuestionRecordSize, 'x');
};

struct RoomResult {
  double VotesPerSecond = 0;
  int64_t P99WaitNs = 0;
  int64_t MaxWaitNs = 0;
  int Failed = 0;  // nodes that stopped, as with run-time error 5
};

// nodes processes vote on one question for the given time; each writes
// the waits of its votes into a file of its own.
RoomResult Room(const std::string& dir, int nodes, double seconds) {
  WriteVotePoll(dir);
  int64_t start = NowNs();
  int64_t until = start + static_cast<int64_t>(seconds * 1e9);
  std::vector<pid_t> pids;
  for (int node = 0; node < nodes; ++node) {
    pid_t pid = fork();
    if (pid == 0) {
      UsePoll(dir);
      std::vector<int64_t> waits;
      while (NowNs() < until) waits.push_back(Vote().WaitNs);
      std::ofstream out(dir + "/waits." + std::to_string(node), std::ios::binary);
      out.write(reinterpret_cast<const char*>(waits.data()),
                static_cast<std::streamsize>(waits.size() * sizeof(int64_t)));
      out.close();
      _exit(0);
    }
    pids.push_back(pid);
  }
  RoomResult result;
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++result.Failed;
  }
  std::vector<int64_t> waits;
  for (int node = 0; node < nodes; ++node) {
    std::ifstream in(dir + "/waits." + std::to_string(node), std::ios::binary);
    int64_t wait;
    while (in.read(reinterpret_cast<char*>(&wait), sizeof wait)) waits.push_back(wait);
  }
  // Votes begun before the end finish after it: all of them over all the time.
  double took = static_cast<double>(NowNs() - start) / 1e9;
  std::sort(waits.begin(), waits.end());
  result.VotesPerSecond = static_cast<double>(waits.size()) / took;
  result.P99WaitNs = Percentile(waits, 0.99);
  result.MaxWaitNs = waits.empty() ? 0 : waits.back();
  return result;
}

// 99 questions, the first marked, each with 60,000 voters of 35 characters.
void WritePackPoll(const std::string& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  door::SettingsRecord settings;
  settings.QuestionCount = kPackQuestions;
  WriteFile(dir + "/Plebisc.df", Text(door::EncodeSettings(settings)));
  std::string vb;
  for (int n = 1; n <= kPackQuestions; ++n) vb += Text(door::EncodeQuestion(Question(n, n == 1)));
  WriteFile(dir + "/Plebisc.vb", vb);
  std::string voters;
  for (int v = 0; v < kPackVoters; ++v) {
    char name[40];
    std::snprintf(name, sizeof name, "Waehlerin Nummer %018d\r\n", v);
    voters += name;
  }
  for (int n = 1; n <= kPackQuestions; ++n)
    WriteFile(dir + "/Plebisc.U" + std::to_string(n), voters);
}

// Packs in a process of its own, so that its peak memory is the pack's.
void Pack(const std::string& dir, double& seconds, uint64_t& journalBytes, double& peakMb) {
  WritePackPoll(dir);
  int times[2];
  if (pipe(times) != 0) std::exit(2);
  pid_t pid = fork();
  if (pid == 0) {
    UsePoll(dir);
    int64_t start = NowNs();
    door::PackMarkedQuestions();
    double took = static_cast<double>(NowNs() - start) / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double peak = static_cast<double>(usage.ru_maxrss) / 1024;
    if (write(times[1], &took, sizeof took) != sizeof took ||
        write(times[1], &peak, sizeof peak) != sizeof peak) {
      _exit(2);
    }
    _exit(0);
  }
  close(times[1]);
  if (read(times[0], &seconds, sizeof seconds) != sizeof seconds ||
      read(times[0], &peakMb, sizeof peakMb) != sizeof peakMb) {
    std::fprintf(stderr, "vote_bench: the pack failed\n");
    std::exit(2);
  }
  close(times[0]);
  waitpid(pid, nullptr, 0);
  std::error_code error;
  journalBytes = fs::file_size(dir + "/Plebisc.jnl", error);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  double seconds = 2;
  bool pack = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--slow-disk" && i + 1 < argc) {
      slowDiskMs = std::atoi(argv[++i]);
    } else if (arg == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--no-pack") {
      pack = false;
    } else {
      std::fprintf(stderr,
                   "usage: vote_bench [--slow-disk MS] [--dir DIR] [--seconds S] [--no-pack]\n");
      return 2;
    }
  }
  bool madeDir = dir.empty();
  if (madeDir) {
    std::string pattern = (fs::temp_directory_path() / "vote_bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    dir = pattern;
  }
  const std::string poll = dir + "/poll";
  platform::FileOps.Done = Observe;
  if (slowDiskMs > 0) std::printf("every flush delayed by %d ms\n", slowDiskMs);

  // One node alone: the hold of a vote and its flushes.
  WriteVotePoll(poll);
  UsePoll(poll);
  Vote();  // the first change makes the journal
  std::vector<int64_t> holds, flushTimes;
  int flushes = 0;
  {
    WriteAndFlush reference(dir);
    for (int i = 0; i < 200; ++i) {
      observed.Flushes = 0;
      holds.push_back(Vote().HoldNs);
      flushes = observed.Flushes;
      flushTimes.push_back(reference.Once());
    }
  }
  door::CloseDataFiles();
  int64_t hold = Median(holds);
  int64_t flush = Median(flushTimes);
  double ratio = static_cast<double>(hold) / static_cast<double>(flush);
  std::printf("exclusive hold of one vote:        %.3f ms (median of 200)\n", Ms(hold));
  std::printf("one pwrite + fsync (%zu bytes):  %.3f ms\n", door::kQuestionRecordSize, Ms(flush));
  std::printf("hold / (pwrite + fsync):           %.2f x (target: at most %.0f x)%s\n", ratio,
              kHoldTargetRatio, ratio <= kHoldTargetRatio ? "" : "  MISSED");
  std::printf("flushes per vote:                  %d\n", flushes);

  bool missed = ratio > kHoldTargetRatio;
  for (int nodes : {1, 16, 64}) {
    RoomResult room = Room(poll, nodes, seconds);
    std::printf("%2d nodes: %7.0f votes/s, lock wait p99 %8.2f ms, max %8.2f ms", nodes,
                room.VotesPerSecond, Ms(room.P99WaitNs), Ms(room.MaxWaitNs));
    if (nodes == 64) {
      double target = kWaitTargetFactor * nodes * Ms(hold);
      bool ok = Ms(room.P99WaitNs) <= target;
      missed = missed || !ok;
      std::printf(" (target p99: at most %.1f ms)%s", target, ok ? "" : "  MISSED");
    }
    if (room.Failed > 0) {
      missed = true;
      std::printf("  %d nodes stopped (run-time error 5)", room.Failed);
    }
    std::printf("\n");
  }

  if (pack) {
    double packSeconds = 0, peakMb = 0;
    uint64_t journal = 0;
    Pack(poll, packSeconds, journal, peakMb);
    bool memoryOk = peakMb <= kPackMemoryTargetMb;
    missed = missed || !memoryOk;
    std::printf(
        "pack of %d questions x %d voters: %.3f s, journal %llu bytes, peak memory %.1f MB "
        "(target: at most %.0f MB)%s\n",
        kPackQuestions, kPackVoters, packSeconds, static_cast<unsigned long long>(journal), peakMb,
        kPackMemoryTargetMb, memoryOk ? "" : "  MISSED");
  }
  if (madeDir) fs::remove_all(dir);
  // The nodes ended without closing their files, and their poll is gone:
  // no later user of those files takes their lock queues away.
  platform::RemoveStaleLockQueues();
  return missed ? 1 : 0;
}
