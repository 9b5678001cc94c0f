// The file layer: names found ignoring case, DOS error numbers for every
// kind of failure, and sharing modes as locks between two opens.
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/event_loop.h"
#include "platform/termination_signals.h"
#include "tests/scratch_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileTest : public testing::Test {
 protected:
  void SetUp() override { UseVirtualClock(DateTime{}); }
  void TearDown() override { UseRealClock(); }
  void MakeFile(const std::string& name, std::string_view content) {
    std::ofstream(dir_ + name, std::ios::binary) << content;
  }
  tests::ScratchDir scratch_{"plebiscan-file"};
  const std::string dir_ = scratch_.Slash();
};

TEST_F(FileTest, NamesAreFoundIgnoringCase) {
  fs::create_directory(dir_ + "Sub");
  MakeFile("Sub/PLEBISC.VB", "x");
  EXPECT_EQ(ResolvePath(dir_ + "sub\\plebisc.vb"), dir_ + "Sub/PLEBISC.VB");
  EXPECT_TRUE(FileExists(dir_ + "SUB/Plebisc.Vb"));
  // A missing name keeps the spelling the code uses.
  EXPECT_EQ(ResolvePath(dir_ + "SUB/Plebisc.U7"), dir_ + "Sub/Plebisc.U7");
}

TEST_F(FileTest, FileReadableTestsTheWholeName) {
  std::string name = dir_ + std::string(80 - dir_.size(), 'f');
  MakeFile(name.substr(dir_.size()), "x");
  EXPECT_TRUE(FileReadable(name));
  EXPECT_FALSE(FileReadable(name + std::string(20, 'g')));
  MakeFile(name.substr(dir_.size()) + std::string(20, 'g'), "x");
  EXPECT_TRUE(FileReadable(name + std::string(20, 'g')));
  EXPECT_FALSE(FileReadable(dir_ + "missing"));
  EXPECT_FALSE(FileReadable(dir_));
}

// The name as spelt is tried first; only when it is missing does the
// directory's listing give another spelling, and a file is made only when
// there is none.
TEST_F(FileTest, AMissingSpellingReachesTheFileOfAnother) {
  fs::create_directory(dir_ + "Sub");
  fs::create_directory(dir_ + "Sub/Deep");
  MakeFile("Sub/Deep/PLEBISC.VB", "abc");
  MakeFile("Sub/Both", "upper");
  MakeFile("Sub/both", "lower");
  auto names = [&](const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_ + dir)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  };

  File file;
  std::string content;
  ASSERT_EQ(ReadWholeFile(dir_ + "sub/DEEP/plebisc.vb", content), kNoError);
  EXPECT_EQ(content, "abc");
  // Where two spellings exist the one asked for wins, in any directory.
  ASSERT_EQ(ReadWholeFile(dir_ + "SUB/both", content), kNoError);
  EXPECT_EQ(content, "lower");
  ASSERT_EQ(ReadWholeFile(dir_ + "sub/Both", content), kNoError);
  EXPECT_EQ(content, "upper");
  EXPECT_EQ(ResolvePath(dir_ + "sub/deep/"), dir_ + "Sub/Deep/");

  // Made anew, appended to and deleted: the one file of the other spelling.
  ASSERT_EQ(file.Create(dir_ + "Sub/Deep/Plebisc.vb"), kNoError);
  ASSERT_EQ(file.Append("new"), kNoError);
  ASSERT_EQ(file.Close(), kNoError);
  ASSERT_EQ(file.OpenAppend(dir_ + "Sub/Deep/plebisc.VB"), kNoError);
  ASSERT_EQ(file.Append("er"), kNoError);
  ASSERT_EQ(file.Close(), kNoError);
  EXPECT_EQ(names("Sub/Deep"), std::vector<std::string>{"PLEBISC.VB"});
  ASSERT_EQ(ReadWholeFile(dir_ + "Sub/Deep/PLEBISC.VB", content), kNoError);
  EXPECT_EQ(content, "newer");
  EXPECT_TRUE(FileExists(dir_ + "sub/deep/plebisc.vb"));
  EXPECT_TRUE(DirectoryExists(dir_ + "SUB/DEEP"));
  EXPECT_FALSE(DirectoryExists(dir_ + "SUB/DEEP/plebisc.vb"));
  EXPECT_EQ(DeleteFile(dir_ + "sub/deep/plebisc.vb"), kNoError);
  EXPECT_TRUE(names("Sub/Deep").empty());
  EXPECT_FALSE(FileExists(dir_ + "sub/deep/plebisc.vb"));

  // A missing file in a misspelt directory is a missing file; in a missing
  // directory a missing path.
  EXPECT_EQ(file.Open(dir_ + "SUB/DEEP/gone.dat", Access::Read), kFileNotFound);
  EXPECT_EQ(file.Open(dir_ + "sub/nodir/gone.dat", Access::Read), kPathNotFound);
  EXPECT_EQ(DeleteFile(dir_ + "SUB/gone.dat"), kFileNotFound);
  // A new file in a misspelt directory goes into the directory there is.
  ASSERT_EQ(file.Create(dir_ + "sub/DEEP/Plebisc.U1"), kNoError);
  ASSERT_EQ(file.Close(), kNoError);
  EXPECT_EQ(names("Sub/Deep"), std::vector<std::string>{"Plebisc.U1"});
}

// A misspelt directory is worked out once; when it is renamed later, its
// files are found where it is now.
TEST_F(FileTest, AMisspeltDirectoryIsFoundWhereverItIsNow) {
  fs::create_directories(dir_ + "RA/TXT");
  MakeFile("RA/TXT/ONE.ASC", "1");
  MakeFile("RA/TXT/TWO.ASC", "2");
  std::string content;
  for (const char* name : {"ra/txt/one.asc", "ra/txt/TWO.ASC", "Ra/Txt/One.Asc"}) {
    EXPECT_EQ(ReadWholeFile(dir_ + name, content), kNoError) << name;
  }
  EXPECT_EQ(content, "1");
  fs::rename(dir_ + "RA/TXT", dir_ + "RA/Txt.old");
  fs::create_directory(dir_ + "RA/text");
  EXPECT_EQ(ReadWholeFile(dir_ + "ra/txt/one.asc", content), kPathNotFound);
  fs::rename(dir_ + "RA/Txt.old", dir_ + "RA/tXt");
  ASSERT_EQ(ReadWholeFile(dir_ + "ra/txt/TWO.ASC", content), kNoError);
  EXPECT_EQ(content, "2");
  EXPECT_EQ(ResolvePath(dir_ + "ra/TXT/one.asc"), dir_ + "RA/tXt/ONE.ASC");
  // A directory that now exists as spelt is the one.
  fs::create_directory(dir_ + "RA/txt");
  MakeFile("RA/txt/one.asc", "new");
  ASSERT_EQ(ReadWholeFile(dir_ + "RA/txt/ONE.ASC", content), kNoError);
  EXPECT_EQ(content, "new");
}

// A directory is read once for the names missing as spelt, not once for
// each; what another program changes there afterwards is seen all the same,
// whether the listing was read a while after the directory's last change
// or in the same moment.
TEST_F(FileTest, WhatChangesInADirectoryAfterItWasReadIsSeen) {
  for (bool settled : {true, false}) {
    SCOPED_TRACE(settled ? "read a while after the last change" : "read at once");
    scratch_.Clear();
    fs::create_directory(dir_ + "Nodes");
    if (settled) {
      // Until the clock the file system stamps changes with has moved on.
      struct stat st;
      ASSERT_EQ(stat((dir_ + "Nodes").c_str(), &st), 0);
      timespec now{};
      do {
        sched_yield();
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
      } while (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec <= st.st_ctim.tv_nsec);
    }
    File file;
    std::string content;
    EXPECT_EQ(file.Open(dir_ + "Nodes/NODE1.RA", Access::Read), kFileNotFound);
    EXPECT_FALSE(FileExists(dir_ + "nodes/Node1.Ra"));
    MakeFile("Nodes/node1.ra", "message");
    ASSERT_EQ(ReadWholeFile(dir_ + "Nodes/NODE1.RA", content), kNoError);
    EXPECT_EQ(content, "message");
    fs::rename(dir_ + "Nodes/node1.ra", dir_ + "Nodes/Node1.Old");
    EXPECT_EQ(file.Open(dir_ + "Nodes/NODE1.RA", Access::Read), kFileNotFound);
    EXPECT_TRUE(FileExists(dir_ + "NODES/node1.old"));
    fs::remove(dir_ + "Nodes/Node1.Old");
    EXPECT_FALSE(FileExists(dir_ + "NODES/node1.old"));
    // A directory put in the place of another of that name is read anew.
    fs::rename(dir_ + "Nodes", dir_ + "Gone");
    fs::create_directory(dir_ + "Nodes");
    MakeFile("Nodes/Node1.ra", "again");
    ASSERT_EQ(ReadWholeFile(dir_ + "Nodes/NODE1.RA", content), kNoError);
    EXPECT_EQ(content, "again");
  }
}

TEST_F(FileTest, CreateKeepsTheCodesSpellingAndOpenFindsItInAnyCase) {
  File file;
  ASSERT_EQ(file.Create(dir_ + "Plebisc.log"), kNoError);
  ASSERT_EQ(file.Append("a line\r\n"), kNoError);
  ASSERT_EQ(file.Close(), kNoError);
  EXPECT_TRUE(fs::exists(dir_ + "Plebisc.log"));
  ASSERT_EQ(file.Open(dir_ + "PLEBISC.LOG", Access::Read), kNoError);
  uint64_t size;
  EXPECT_EQ(file.Size(size), kNoError);
  EXPECT_EQ(size, 8u);
}

TEST_F(FileTest, FailuresCarryDosErrorNumbers) {
  MakeFile("short.dat", "abc");
  fs::create_directory(dir_ + "adir");
  File file;
  EXPECT_EQ(file.Open(dir_ + "missing.dat", Access::Read), kFileNotFound);
  EXPECT_EQ(file.Open(dir_ + "nodir/missing.dat", Access::Read), kPathNotFound);
  EXPECT_EQ(file.Create(dir_ + "nodir/new.dat"), kPathNotFound);
  EXPECT_EQ(file.Open(dir_ + "adir", Access::Read), kAccessDenied);
  EXPECT_EQ(file.Open(dir_ + "short.dat/x", Access::Read), kPathNotFound);

  ASSERT_EQ(file.Open(dir_ + "short.dat", Access::Read), kNoError);
  uint8_t four[4];
  EXPECT_EQ(file.ReadAt(0, four), kDiskReadError);  // only three bytes there
  EXPECT_EQ(file.ReadAt(3, std::span(four, 1)), kDiskReadError);
  EXPECT_EQ(file.ReadAt(0, std::span(four, 3)), kNoError);
  EXPECT_EQ(file.Close(), kNoError);
  EXPECT_EQ(file.ReadAt(0, std::span(four, 1)), kFileNotOpen);
  EXPECT_EQ(file.WriteAt(0, std::span(four, 1)), kFileNotOpen);

  EXPECT_EQ(DeleteFile(dir_ + "missing.dat"), kFileNotFound);
  EXPECT_EQ(RenameFile(dir_ + "missing.dat", dir_ + "x.dat"), kFileNotFound);
}

// Opens as the door opens its shared files: reading with write denied, or
// writing with all denied.
struct ShareCase {
  const char* Name;
  Access FirstAccess;
  Share FirstShare;
  Access SecondAccess;
  Share SecondShare;
  uint16_t SecondResult;
};

class FileShareTest : public FileTest, public testing::WithParamInterface<ShareCase> {};

TEST_P(FileShareTest, SecondOpenSeesTheFirst) {
  const ShareCase& c = GetParam();
  MakeFile("Plebisc.vb", "records");
  File first, second;
  ASSERT_EQ(first.Open(dir_ + "Plebisc.vb", c.FirstAccess, c.FirstShare), kNoError);
  int64_t before = NowMs();
  EXPECT_EQ(second.Open(dir_ + "PLEBISC.VB", c.SecondAccess, c.SecondShare), c.SecondResult)
      << c.Name;
  if (c.SecondResult == kAccessDenied) {
    EXPECT_GE(NowMs() - before, 5000) << "waits for the other node first";
  }
  EXPECT_EQ(first.Close(), kNoError);
  EXPECT_EQ(second.Open(dir_ + "Plebisc.vb", c.SecondAccess, c.SecondShare), kNoError);
}

const ShareCase kShareCases[] = {
    {"two readers", Access::Read, Share::DenyWrite, Access::Read, Share::DenyWrite, kNoError},
    {"writer keeps reader out", Access::ReadWrite, Share::DenyAll, Access::Read, Share::DenyWrite,
     kAccessDenied},
    {"reader keeps writer out", Access::Read, Share::DenyWrite, Access::ReadWrite, Share::DenyAll,
     kAccessDenied},
    {"two writers", Access::Write, Share::DenyAll, Access::ReadWrite, Share::DenyAll,
     kAccessDenied},
    {"compatibility ignores locks", Access::ReadWrite, Share::DenyAll, Access::Read,
     Share::Compatibility, kNoError},
};

INSTANTIATE_TEST_SUITE_P(Sharing, FileShareTest, testing::ValuesIn(kShareCases));

TEST_F(FileTest, RefusedCreateLeavesTheOtherNodesFileAlone) {
  MakeFile("Plebisc.vb", "records");
  File reader, writer;
  ASSERT_EQ(reader.Open(dir_ + "Plebisc.vb", Access::Read, Share::DenyWrite), kNoError);
  EXPECT_EQ(writer.Create(dir_ + "Plebisc.vb", Share::DenyAll), kAccessDenied);
  std::string content;
  EXPECT_EQ(ReadWholeFile(dir_ + "Plebisc.vb", content), kNoError);
  EXPECT_EQ(content, "records");
  EXPECT_EQ(reader.Close(), kNoError);
  ASSERT_EQ(writer.Create(dir_ + "Plebisc.vb", Share::DenyAll), kNoError);
  EXPECT_EQ(ReadWholeFile(dir_ + "Plebisc.vb", content), kNoError);
  EXPECT_EQ(content, "");
}

// Written over what was there, a shorter text leaves nothing of the longer
// one behind; a refused write leaves the other node's text alone.
TEST_F(FileTest, WriteWholeFileLeavesOnlyTheNewContent) {
  std::string content;
  ASSERT_EQ(WriteWholeFile(dir_ + "UserDoes.1", "Entering a door\r\n", Share::DenyAll), kNoError);
  ASSERT_EQ(WriteWholeFile(dir_ + "USERDOES.1", "Voting\r\n", Share::DenyAll), kNoError);
  EXPECT_EQ(ReadWholeFile(dir_ + "UserDoes.1", content), kNoError);
  EXPECT_EQ(content, "Voting\r\n");
  EXPECT_FALSE(fs::exists(dir_ + "USERDOES.1")) << "the existing spelling is written";
  ASSERT_EQ(WriteWholeFile(dir_ + "UserDoes.1", "Reading the results\r\n"), kNoError);
  EXPECT_EQ(ReadWholeFile(dir_ + "UserDoes.1", content), kNoError);
  EXPECT_EQ(content, "Reading the results\r\n");

  File reader;
  ASSERT_EQ(reader.Open(dir_ + "UserDoes.1", Access::Read, Share::DenyWrite), kNoError);
  EXPECT_EQ(WriteWholeFile(dir_ + "UserDoes.1", "x\r\n", Share::DenyAll), kAccessDenied);
  EXPECT_EQ(ReadWholeFile(dir_ + "UserDoes.1", content), kNoError);
  EXPECT_EQ(content, "Reading the results\r\n");
  EXPECT_EQ(WriteWholeFile(dir_ + "nodir/UserDoes.1", "x\r\n"), kPathNotFound);
}

// On the real clock a waiter blocks until the lock is free, and gives up at
// the same limit as on the virtual clock.
TEST_F(FileTest, ABlockedWaitForALockStopsAtTheLimit) {
  UseRealClock();
  MakeFile("Plebisc.vb", "records");
  File holder, waiter;
  ASSERT_EQ(holder.Open(dir_ + "Plebisc.vb", Access::ReadWrite, Share::DenyAll), kNoError);
  int64_t before = NowMs();
  EXPECT_EQ(waiter.Open(dir_ + "Plebisc.vb", Access::ReadWrite, Share::DenyAll), kAccessDenied);
  EXPECT_GE(NowMs() - before, 5000);
}

// The BBS's termination signal ends a node that waits for a lock through
// the exit chain, as it would end a wait for the caller.
TEST_F(FileTest, ATerminationSignalEndsAWaitForALock) {
  UseRealClock();
  MakeFile("Plebisc.vb", "records");
  File holder;
  ASSERT_EQ(holder.Open(dir_ + "Plebisc.vb", Access::ReadWrite, Share::DenyAll), kNoError);
  EXPECT_EXIT(
      {
        EndOnTerminationSignals();
        pid_t waiting = getpid();
        if (fork() == 0) {
          usleep(50 * 1000);
          kill(waiting, SIGTERM);
          _exit(0);
        }
        File waiter;
        (void)waiter.Open(dir_ + "Plebisc.vb", Access::ReadWrite, Share::DenyAll);
        _exit(2);
      },
      testing::ExitedWithCode(128 + SIGTERM), "");
}

// A node waiting for a lock is still served by the program's loop: the
// watchdogs (here a source due a little later) act during the wait.
TEST_F(FileTest, TheWatchdogsRunWhileANodeWaitsForALock) {
  UseRealClock();
  MakeFile("Plebisc.vb", "records");
  File holder;
  ASSERT_EQ(holder.Open(dir_ + "Plebisc.vb", Access::ReadWrite, Share::DenyAll), kNoError);
  static int64_t due;
  EXPECT_EXIT(
      {
        due = NowMs() + 150;
        AddWaitSource({.Due = [] { return due; }, .OnDue = [] { _exit(7); }});
        File waiter;
        (void)waiter.Open(dir_ + "Plebisc.vb", Access::ReadWrite, Share::DenyAll);
        _exit(2);
      },
      testing::ExitedWithCode(7), "");
}

// Nodes that lock the file again the moment they let go, holding the lock
// across writes and flushes as a change does; killed when they go out of
// scope.
class BusyNodes {
 public:
  BusyNodes(const std::string& path, int count, LockKind kind) {
    int started[2];
    if (pipe(started) != 0) return;
    for (int node = 0; node < count; ++node) {
      pid_t pid = fork();
      if (pid == 0) Run(path, started[1], kind);
      if (pid > 0) pids_.push_back(pid);
    }
    close(started[1]);
    char byte;
    for (size_t node = 0; node < pids_.size(); ++node) {
      if (read(started[0], &byte, 1) != 1) break;
    }
    close(started[0]);
  }
  ~BusyNodes() {
    for (pid_t pid : pids_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  BusyNodes(const BusyNodes&) = delete;
  BusyNodes& operator=(const BusyNodes&) = delete;
  size_t Count() const { return pids_.size(); }
  // True while every node is still locking (none stopped on an error).
  bool AllBusy() const {
    int status;
    for (pid_t pid : pids_) {
      if (waitpid(pid, &status, WNOHANG) != 0) return false;
    }
    return true;
  }

 private:
  // Writers write and flush under their lock; readers read under theirs,
  // each one's lock overlapping the others'.
  [[noreturn]] static void Run(const std::string& path, int started, LockKind kind) {
    uint8_t record[] = {'n', 'o', 'd', 'e'};
    File file;
    if (file.Open(path, Access::ReadWrite) != kNoError) _exit(1);
    for (bool first = true;; first = false) {
      if (file.Lock(kind) != kNoError) _exit(2);
      if (first && write(started, "x", 1) != 1) _exit(3);
      for (int i = 0; i < 3; ++i) {
        uint16_t err =
            kind == LockKind::Exclusive ? file.WriteAt(0, record) : file.ReadAt(0, record);
        if (err != kNoError || (kind == LockKind::Exclusive && file.Sync() != kNoError)) _exit(4);
        usleep(kFlushUs);  // a disk slower than this one
      }
      if (file.Unlock() != kNoError) _exit(5);
    }
  }
  static constexpr int kFlushUs = 500;
  std::vector<pid_t> pids_;
};

// The kernel serves whoever asks first once a lock is free, most often the
// node that just let go, and grants a shared lock beside shared ones while
// a writer waits; a writer must still get its turn every time.
TEST_F(FileTest, AWaiterIsNotStarvedByNodesThatLockAgainAtOnce) {
  UseRealClock();
  MakeFile("Plebisc.vb", "records");
  const struct {
    const char* name;
    LockKind others;
    int count;
  } cases[] = {{"writers", LockKind::Exclusive, 2}, {"overlapping readers", LockKind::Shared, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BusyNodes others(dir_ + "Plebisc.vb", c.count, c.others);
    ASSERT_EQ(others.Count(), size_t(c.count));
    File waiter;
    ASSERT_EQ(waiter.Open(dir_ + "Plebisc.vb", Access::ReadWrite), kNoError);
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(waiter.Lock(LockKind::Exclusive), kNoError) << "lock " << i;
      ASSERT_EQ(waiter.Unlock(), kNoError);
    }
    EXPECT_TRUE(others.AllBusy());
  }
}

// The blocked lock waits on the file and on its queue (the shared memory
// object the file layer names after the file's device and inode), as the
// kernel lists them.
int BlockedWaitsOn(const std::string& path) {
  struct stat file, queue;
  if (stat(path.c_str(), &file) != 0) return -1;
  std::string shm =
      "/dev/shm/plebiscan-queue-" + std::to_string(file.st_dev) + "-" + std::to_string(file.st_ino);
  bool queued = stat(shm.c_str(), &queue) == 0;
  auto id = [](const struct stat& st) {
    char text[64];
    std::snprintf(text, sizeof text, ":%lu ", static_cast<unsigned long>(st.st_ino));
    return std::string(text);
  };
  std::ifstream locks("/proc/locks");
  int blocked = 0;
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") == std::string::npos) continue;
    if (line.find(id(file)) != std::string::npos ||
        (queued && line.find(id(queue)) != std::string::npos)) {
      ++blocked;
    }
  }
  return blocked;
}

// Three nodes come one after the other while a fourth holds the lock: they
// get it in the order they came, not in the order the kernel wakes them.
TEST_F(FileTest, LockWaitersAreServedInTheOrderTheyCame) {
  UseRealClock();
  MakeFile("Plebisc.vb", "records");
  const std::string path = dir_ + "Plebisc.vb";
  const std::string order = dir_ + "order";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(order);
    File holder;
    ASSERT_EQ(holder.Open(path, Access::ReadWrite), kNoError);
    ASSERT_EQ(holder.Lock(LockKind::Exclusive), kNoError);
    std::vector<pid_t> nodes;
    for (char name : std::string("ABC")) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        File file, log;
        if (file.Open(path, Access::ReadWrite) != kNoError) _exit(1);
        if (file.Lock(LockKind::Exclusive) != kNoError) _exit(2);
        if (log.OpenAppend(order) != kNoError || log.Append(std::string(1, name)) != kNoError) {
          _exit(3);
        }
        _exit(file.Unlock() == kNoError ? 0 : 4);
      }
      nodes.push_back(pid);
      // Queued (its ticket taken) once it has been seen waiting in the
      // kernel's list of locks; a waiter leaves the list for a moment now
      // and then to look at the program's loop.
      bool queued = false;
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!queued && std::chrono::steady_clock::now() < until) {
        queued = BlockedWaitsOn(path) >= static_cast<int>(nodes.size());
        if (!queued) usleep(1000);
      }
      ASSERT_TRUE(queued) << name;
    }
    // Held a while longer, as a change on a slow disk holds it: the kernel
    // has woken and put back its waiters many times by now.
    usleep(200 * 1000);
    ASSERT_EQ(holder.Unlock(), kNoError);
    for (pid_t pid : nodes) {
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::string got;
    ASSERT_EQ(ReadWholeFile(order, got), kNoError);
    EXPECT_EQ(got, "ABC");
  }
}

// The queue object of a file, as the file layer names it.
std::string QueueObject(const std::string& path) {
  struct stat file;
  if (stat(path.c_str(), &file) != 0) return "";
  return "/dev/shm/plebiscan-queue-" + std::to_string(file.st_dev) + "-" +
         std::to_string(file.st_ino);
}

// A node that waits in the file's queue until it is killed.
pid_t QueuedNode(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    File file;
    if (file.Open(path, Access::ReadWrite) != kNoError) _exit(1);
    (void)file.Lock(LockKind::Exclusive);
    _exit(2);
  }
  for (int i = 0; i < 3000 && BlockedWaitsOn(path) < 1; ++i) usleep(1000);
  return pid;
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Whether the queue object is gone, or goes within a second: a test that
// runs meanwhile may be holding it for a moment as it takes it away itself.
bool QueueGoes(const std::string& queue) {
  for (int i = 0; i < 1000 && fs::exists(queue); ++i) usleep(1000);
  return !fs::exists(queue);
}

// Nodes killed while they waited leave their queue behind: the next node
// to use the file takes it away with its own, and where the file is gone
// (a pack dropped it) RemoveStaleLockQueues does; a queue in use stays.
// (Tests that run meanwhile may take a queue left here away as well.)
TEST_F(FileTest, AQueueLeftByAKilledNodeDoesNotStay) {
  UseRealClock();
  const std::string path = dir_ + "Plebisc.U1";
  for (bool fileStays : {true, false}) {
    SCOPED_TRACE(fileStays ? "the file stays" : "the file is gone");
    MakeFile("Plebisc.U1", "Anna\r\n");
    const std::string queue = QueueObject(path);
    File holder;
    ASSERT_EQ(holder.Open(path, Access::ReadWrite), kNoError);
    ASSERT_EQ(holder.Lock(LockKind::Exclusive), kNoError);
    Kill(QueuedNode(path));
    pid_t waiting = QueuedNode(path);  // queued behind the killed one
    RemoveStaleLockQueues();
    EXPECT_TRUE(fs::exists(queue));  // in use
    Kill(waiting);
    ASSERT_EQ(holder.Unlock(), kNoError);
    ASSERT_EQ(holder.Close(), kNoError);
    if (fileStays) {
      File next;
      ASSERT_EQ(next.Open(path, Access::ReadWrite), kNoError);
      ASSERT_EQ(next.Lock(LockKind::Exclusive), kNoError);
      ASSERT_EQ(next.Unlock(), kNoError);
      ASSERT_EQ(next.Close(), kNoError);
    } else {
      fs::remove(path);
      RemoveStaleLockQueues();
    }
    EXPECT_TRUE(QueueGoes(queue));
  }
}

TEST_F(FileTest, LineReaderTakesEveryLineEnd) {
  MakeFile("text.txt", "one\r\ntwo\nthree");
  File file;
  ASSERT_EQ(file.Open(dir_ + "text.txt", Access::Read), kNoError);
  LineReader reader(file);
  std::string line;
  std::vector<std::string> lines;
  while (reader.Next(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(reader.Error(), kNoError);
}

TEST_F(FileTest, RenameReplacesTheTarget) {
  MakeFile("PL1UTBD.$$$", "new");
  MakeFile("Plebisc.vb", "old");
  EXPECT_EQ(RenameFile(dir_ + "pl1utbd.$$$", dir_ + "PLEBISC.VB"), kNoError);
  std::string content;
  EXPECT_EQ(ReadWholeFile(dir_ + "Plebisc.vb", content), kNoError);
  EXPECT_EQ(content, "new");
  EXPECT_FALSE(FileExists(dir_ + "PL1UTBD.$$$"));
}

// A link in the poll's own directory would take the door's writes to its
// target: it is refused there, the target left as it was, and followed
// only elsewhere or where the sysop allows links. A temporary file is made
// afresh in a link's place.
TEST_F(FileTest, LinksInTheOwnDirectoryAreNotFollowed) {
  fs::create_directory(dir_ + "own");
  fs::create_directory(dir_ + "bbs");
  const struct {
    const char* name;
    const char* dir;
    bool followLinks;
    uint16_t (*open)(File&, const std::string&);
    uint16_t result;
    const char* target;  // the link's target afterwards
    bool replacesLink;   // a plain file stands in the link's place
  } cases[] = {
      {"append in the own directory", "own/", false,
       [](File& f, const std::string& p) { return f.OpenAppend(p); }, kAccessDenied, "kept", false},
      {"create in the own directory", "own/", false,
       [](File& f, const std::string& p) { return f.Create(p); }, kAccessDenied, "kept", false},
      {"open in the own directory", "own/", false,
       [](File& f, const std::string& p) { return f.Open(p, Access::ReadWrite); }, kAccessDenied,
       "kept", false},
      {"a temporary file in the own directory", "own/", false,
       [](File& f, const std::string& p) { return f.CreateNew(p); }, kNoError, "kept", true},
      {"a temporary file elsewhere", "bbs/", false,
       [](File& f, const std::string& p) { return f.CreateNew(p); }, kNoError, "kept", true},
      {"append elsewhere", "bbs/", false,
       [](File& f, const std::string& p) { return f.OpenAppend(p); }, kNoError, "kept+", false},
      {"append where the sysop allows links", "own/", true,
       [](File& f, const std::string& p) { return f.OpenAppend(p); }, kNoError, "kept+", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.followLinks) setenv("PLEBISCAN_FOLLOW_LINKS", "yes", 1);
    SetOwnDirectory(dir_ + "own\\");
    unsetenv("PLEBISCAN_FOLLOW_LINKS");
    MakeFile("target", "kept");
    std::string link = dir_ + c.dir + "Plebisc.log";
    fs::remove(link);
    fs::create_symlink(dir_ + "target", link);
    File file;
    EXPECT_EQ(c.open(file, link), c.result);
    if (file.IsOpen()) {
      EXPECT_EQ(file.Append("+"), kNoError);
    }
    EXPECT_EQ(file.Close(), kNoError);
    std::string content;
    EXPECT_EQ(ReadWholeFile(dir_ + "target", content), kNoError);
    EXPECT_EQ(content, c.target);
    EXPECT_EQ(fs::is_symlink(link), !c.replacesLink);
    if (c.replacesLink) {
      EXPECT_EQ(fs::file_size(link), 1u);
    }
  }
  ClearOwnDirectory();
}

}  // namespace
}  // namespace platform
