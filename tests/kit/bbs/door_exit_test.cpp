// The exit routine of a started call: the run-time error's log line, the
// drop file back with the status line page the BBS or the sysop chose,
// the activity file erased, and a drop file that cannot be written back.
#include "kit/terminal/door_exit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "bbs_files_fixture.h"
#include "kit/bbs/exit_info.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/program_exit.h"
#include "tests/platform/lock_waiter.h"

namespace kit {
namespace {

using bbs_test::Bytes;
using bbs_test::Pattern;
using bbs_test::PutStr;
using bbs_test::PutU16;

class DoorExitTest : public bbs_test::BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    drop_ = Pattern(kExitInfoSize);
    PutU16(drop_, 1293, 30);  // TimeLeft
    drop_[2263] = 3;          // StatusLineMode: the BBS's page
    WriteFile(Node("EXITINFO.BBS"), drop_);
    LoadRecord(DoorState.ExitInfo, std::span<const uint8_t>(drop_));
    DoorState.ExitInfoLoaded = true;
    DoorState.ChosenStatusPage = 3;
    DoorState.ExitInfo.StatusLineMode = 10;  // the door's blank page
    DoorState.KitActive = true;
    DoorState.LocalCall = true;
    DoorState.ConfigLoaded = true;
    DoorState.ConfigRec.MultiLine = true;
    DoorState.ConfigRec.ShortLogLines = true;
    DoorState.ConfigRec.LogFileName = Ra("RA.LOG");
    DoorState.StartDirRaw = std::filesystem::current_path().string();
    WriteText(Ra("USERDOES.1"), "Plebiscan\r\n");
    platform::AddExitProc(DoorExitRoutine);
  }
  std::string Log() const { return ReadText(Ra("RA.LOG")); }
  Bytes drop_;
};

TEST_F(DoorExitTest, AnOrdinaryEndHandsTheCallBack) {
  EXPECT_EXIT(platform::EndProgram(1), testing::ExitedWithCode(1), "");
  Bytes expected = drop_;
  PutStr(expected, 1307, "13:07");  // CreationTime
  EXPECT_EQ(ReadFile(Node("EXITINFO.BBS")), expected);
  EXPECT_FALSE(std::filesystem::exists(Ra("USERDOES.1")));
  EXPECT_EQ(Log(), "");  // no run-time error, no line
}

TEST_F(DoorExitTest, TheSysopsPageGoesBackNotTheBlankOne) {
  DoorState.ChosenStatusPage = 5;
  EXPECT_EXIT(platform::EndProgram(0), testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(Node("EXITINFO.BBS"))[2263], 5);
}

TEST_F(DoorExitTest, ARunTimeErrorIsLoggedWithItsLocation) {
  EXPECT_EXIT(platform::RunError(201), testing::ExitedWithCode(201), "Runtime error 201 at ");
  std::string log = Log();
  EXPECT_TRUE(std::regex_match(log, std::regex("> [0-9]{2}:[0-9]{2}:[0-9]{2}  Runtime error 201 at "
                                               "[0-9A-F]{4}:[0-9A-F]{4} within door, back to the "
                                               "BBS\\.\r\n")))
      << log;
}

// The BBS must still get its node back in order: log, sysop, speaker,
// directory; the exit code is the drop file's 0, the activity file stays.
// A write that fails half-way is no success either.
TEST_F(DoorExitTest, ADropFileThatCannotBeWrittenIsReportedAndTheEndGoesOn) {
  const struct {
    const char* name;
    const char* file;
    void (*limit)();
  } cases[] = {
      {"missing", "GONE.BBS", [] {}},
      {"past the file size limit", "EXITINFO.BBS",
       [] {
         signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the program
         rlimit limit{1000, 1000};
         setrlimit(RLIMIT_FSIZE, &limit);
       }},
  };
  std::filesystem::path start = std::filesystem::current_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Ra("RA.LOG"));
    DoorState.ExitInfoPath = Node(c.file);
    EXPECT_EXIT(
        {
          c.limit();
          std::filesystem::current_path(Root);
          platform::EndProgram(1);
        },
        testing::ExitedWithCode(0), "plebisc: Error while opening: .*\\.BBS \\(Write\\)");
    EXPECT_EQ(Log(), "> 13:07:42  Error while opening: " + Node(c.file) + " (Write)\r\n");
    EXPECT_TRUE(std::filesystem::exists(Ra("USERDOES.1")));
    EXPECT_EQ(std::filesystem::current_path(), start);
  }
}

// The BBS (or another door) may hold the drop file a moment: the write-back
// waits for it as a DOS sharing mode would.
TEST_F(DoorExitTest, TheWriteBackWaitsForAnotherProcessesLock) {
  EXPECT_EXIT(
      {
        platform::UseRealClock();
        int ready[2];
        if (pipe(ready) != 0) _exit(3);
        pid_t holder = fork();
        if (holder == 0) {
          platform::File held;
          if (held.Open(Node("EXITINFO.BBS"), platform::Access::ReadWrite,
                        platform::Share::DenyAll) != platform::kNoError) {
            _exit(3);
          }
          (void)!write(ready[1], "x", 1);
          tests::AwaitALockWaiter();  // then let go
          _exit(0);
        }
        char byte;
        if (read(ready[0], &byte, 1) != 1) _exit(3);
        platform::EndProgram(1);
      },
      testing::ExitedWithCode(1), "");
  // Written back, with the real clock's time as its CreationTime.
  Bytes written = ReadFile(Node("EXITINFO.BBS"));
  ASSERT_EQ(written.size(), drop_.size());
  Bytes expected = drop_;
  PutStr(expected, 1307, std::string(written.begin() + 1308, written.begin() + 1313));
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written[1307], 5);
  EXPECT_FALSE(std::filesystem::exists(Ra("USERDOES.1")));
  EXPECT_EQ(Log(), "");
}

TEST_F(DoorExitTest, WithoutAStartedCallOnlyTheSpeakerAndTheDirectory) {
  DoorState.KitActive = false;
  EXPECT_EXIT(platform::EndProgram(0), testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(Node("EXITINFO.BBS")), drop_);
  EXPECT_TRUE(std::filesystem::exists(Ra("USERDOES.1")));
}

}  // namespace
}  // namespace kit
