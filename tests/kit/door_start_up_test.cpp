// The kit's start and the exit routine of a door whose call never started.
#include "kit/terminal/door_start_up.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/door_exit.h"
#include "kit/terminal/services.h"
#include "platform/file.h"
#include "platform/speaker.h"

namespace kit {
namespace {

// Checks what InitDoorKit leaves in the global DoorState, and what DoorExitRoutine does on state
// set by hand, with no start before it. DoorState and the working directory belong to the whole
// process, so the fixture resets the one and restores the other around each test. Two of the tests
// end in an exit and run in child processes, so their changes do not reach the next test.
class DoorStartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKitState();
    start_ = std::filesystem::current_path();
  }
  void TearDown() override {
    std::filesystem::current_path(start_);
    ResetKitState();
  }
  std::filesystem::path start_;
};

// InitDoorKit takes over signals and the terminal for the whole process, so
// it runs in a child that reports what it found.
TEST_F(DoorStartUpTest, NotesDirectoriesAndStartValues) {
  // Node 7, port 2 and a handler at 59 are planted first, so finding 1, 0 and null afterwards
  // shows that InitDoorKit itself sets them.
  EXPECT_EXIT(
      {
        DoorState.NodeNumber = 7;
        DoorState.ComPort = 2;
        DoorState.SysopKeyTable[59] = [] {};
        InitDoorKit();
        std::string cwd = start_.string();
        const std::string& home = DoorState.HomeDir;
        bool ok = DoorState.StartDirRaw == cwd && DoorState.StartDir == cwd + "/" &&
                  DoorState.ExitInfoPath == cwd + "/EXITINFO.BBS" && !home.empty() &&
                  home.back() == '/' && std::filesystem::exists(home) &&
                  DoorState.NodeNumber == 1 && DoorState.ComPort == 0 &&
                  DoorState.SysopKeyTable[59] == nullptr && DoorState.SysopKeysEnabled;
        std::fprintf(stderr, "%s home=%s start=%s\n", ok ? "ok" : "wrong", home.c_str(),
                     DoorState.StartDir.c_str());
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "^ok ");
}

TEST_F(DoorStartUpTest, ExitRoutineSilencesAndReturnsToTheStartDirectory) {
  DoorState.StartDirRaw = start_.string();
  // Moves away first, so the last check holds only if the routine goes back.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  platform::Sound(1500);
  DoorExitRoutine();
  EXPECT_EQ(platform::Speaker.Frequency, 0u);
  EXPECT_EQ(std::filesystem::current_path(), start_);
}

TEST_F(DoorStartUpTest, AStartDirectoryThatIsGoneIsARunTimeError) {
  // The child must exit with 3; a DoorExitRoutine that returned would fail the test too.
  EXPECT_EXIT(
      {
        DoorState.StartDirRaw = "/nonexistent/plebiscan/start";
        DoorExitRoutine();
      },
      testing::ExitedWithCode(3), "Runtime error 3 at ");
}

}  // namespace
}  // namespace kit
