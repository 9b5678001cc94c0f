// The activity log's lines as they reach the file.
#include "door/activity_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/process_state.h"
#include "platform/clock.h"
#include "platform/program_exit.h"
#include "tests/file_steps.h"
#include "tests/scratch_dir.h"

namespace door {
namespace {

// Every test gets its own scratch directory and a clock standing at 09:05:30 on 24 December 1995,
// so whole log lines can be compared, times included.
class ActivityLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    platform::UseVirtualClock(platform::DateTime{1995, 12, 24, 0, 9, 5, 30, 0});
    UseDataDirectory(dir_.string() + "/");
  }
  // The clock belongs to the whole process, so a virtual one left in place would reach the tests
  // that follow.
  void TearDown() override {
    ResetDoorSession();
    platform::UseRealClock();
  }
  // Read in binary so that the \r\n line ends are compared as written. A log that does not exist
  // gives an empty string.
  std::string Log() const {
    std::ifstream in(dir_ / "Plebisc.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  tests::ScratchDir scratch_{"plebiscan-log"};
  // Must stay below scratch_: members are initialized in the order they are declared, and this one
  // asks scratch_ for its path.
  const std::filesystem::path dir_ = scratch_.Path();
};

// A new log starts with a line telling of its creation and a blank line, and only then comes the
// session's header.
TEST_F(ActivityLogTest, FirstOpenCreatesTheLogWithItsFirstLine) {
  OpenActivityLog();
  EXPECT_EQ(Log(),
            "24 Dez 95 / 09:05:30 - Systemdateien erstellt\r\n"
            "\r\n"
            "---------- 24 Dez 95, Plebiscan v1.0b3\r\n");
}

TEST_F(ActivityLogTest, NodesStartingAtOnceIntroduceTheLogOnce) {
  platform::UseRealClock();  // lock waits between processes take real time
  constexpr int kNodes = 4;
  std::vector<pid_t> nodes;
  for (int i = 0; i < kNodes; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child opens the log on its own after the fork, so the nodes really compete for
      // creating it.
      OpenActivityLog();
      LogLine("Knoten");
      // Without this the child would go on with the loop, fork nodes of its own and run the rest
      // of the tests.
      _exit(0);
    }
    nodes.push_back(pid);
  }
  for (pid_t pid : nodes) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string log = Log();
  auto count = [&](std::string_view what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  // The blank line must follow the creation line directly; another node's line between the two
  // would fail here.
  EXPECT_TRUE(log.find(" - Systemdateien erstellt\r\n\r\n") != std::string::npos) << log;
  EXPECT_EQ(count("Systemdateien erstellt"), 1u) << log;
  // Creation is logged once, but each of the four nodes still writes its own header.
  EXPECT_EQ(count(", Plebiscan v1.0b3\r\n"), size_t{kNodes}) << log;
  EXPECT_EQ(count("Knoten\r\n"), size_t{kNodes}) << log;
}

TEST_F(ActivityLogTest, LinesArriveAtOnceAndInOrder) {
  // With a log already there, no creation line is expected, only the header after the old text.
  std::ofstream(dir_ / "Plebisc.log", std::ios::binary) << "alt\r\n";
  OpenActivityLog();
  LogTimed(" LOKALER-MODUS");
  // Compared while the log is still open: a line may not wait for the closing to reach the file.
  EXPECT_EQ(Log(), "alt\r\n---------- 24 Dez 95, Plebiscan v1.0b3\r\n> 09:05:30 LOKALER-MODUS\r\n");
  // 61000 ms is one minute and one second, which takes 09:05:30 to 09:06:31 in the closing line.
  platform::AdvanceClock(61000);
  CloseActivityLog();
  EXPECT_EQ(Log(),
            "alt\r\n---------- 24 Dez 95, Plebiscan v1.0b3\r\n> 09:05:30 LOKALER-MODUS\r\n"
            "> 09:06:31 Plebiscan beendet\r\n\r\n");
  // A line after the closing is dropped without an error and does not open the log again.
  LogTimed(" nach dem Schliessen");
  EXPECT_EQ(Log().find("Schliessen"), std::string::npos);
}

// Whenever the program may end, the session's header is either not yet in
// the log or followed by all of the start's lines, in order.
TEST_F(ActivityLogTest, TheHeaderAndTheStartsLinesArriveTogether) {
  std::ofstream(dir_ / "Plebisc.log", std::ios::binary) << "alt\r\n";
  // Static because the hook below captures nothing and can reach only such variables. They outlive
  // the test, hence the clear before use.
  static std::filesystem::path path;
  static std::vector<std::string> seen;  // the log after each step
  path = dir_ / "Plebisc.log";
  seen.clear();
  tests::CountFileSteps();
  // Runs after a file step and keeps the log as another process would find it at that moment.
  tests::FileSteps.After = [](int) {
    std::ifstream in(path, std::ios::binary);
    seen.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  OpenActivityLog(std::vector<std::string>{" LOKALER-MODUS", " Hans startete Plebiscan"});
  platform::FileOps = {};
  const std::string whole =
      "alt\r\n---------- 24 Dez 95, Plebiscan v1.0b3\r\n> 09:05:30 LOKALER-MODUS\r\n"
      "> 09:05:30 Hans startete Plebiscan\r\n";
  EXPECT_EQ(Log(), whole);
  // Just two states may ever be seen, the old text alone or everything. A header without its start
  // lines matches neither.
  for (const std::string& log : seen) EXPECT_TRUE(log == "alt\r\n" || log == whole) << log;
}

TEST_F(ActivityLogTest, NothingIsWrittenBeforeTheLogIsOpened) {
  LogTimed(" Stimmte fuer Antwort #1 auf die Frage #1");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Plebisc.log"));
}

TEST_F(ActivityLogTest, AMissingDirectoryStopsTheDoor) {
  UseDataDirectory((dir_ / "fehlt").string() + "/");
  // The statement runs in a child process, so the exit does not end the test program. The text is
  // looked for in what the child writes to stderr.
  EXPECT_EXIT(OpenActivityLog(), ::testing::ExitedWithCode(3), "Runtime error 3");
}

}  // namespace
}  // namespace door
