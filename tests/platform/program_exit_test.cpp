// The exit chain: exit procedures run once, newest first, whatever ends the
// program; an end inside an exit procedure ends at once; the run-time error
// trap reports its number and location and exits with the number.
#include "platform/program_exit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

// Exit procedures write a letter to stderr, which the death test reads.
void Say(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, std::char_traits<char>::length(text));
  (void)ignored;
}

int Runs = 0;
void ProcA() {
  ++Runs;
  Say("A");
}
void ProcB() {
  ++Runs;
  Say("B");
}
void ProcEndsAgain() {
  Say("E");
  EndProgram(7);
}
void ProcRunError() {
  Say("R");
  RunError(101);
}
void RestoreHook() {
  Say("H");
}
void ProcEndsTwiceIfRunTwice() {
  Say(Runs++ == 0 ? "once" : "twice");
  EndProgram(4);
}

class ProgramExitDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProgramExit();
    Runs = 0;
  }
};

TEST_F(ProgramExitDeathTest, ExitProceduresRunNewestFirstThenRestoreHooks) {
  AddRestoreHook(RestoreHook);
  AddExitProc(ProcA);
  AddExitProc(ProcB);
  EXPECT_EXIT(EndProgram(5), testing::ExitedWithCode(5), "^BAH$");
}

TEST_F(ProgramExitDeathTest, EndInsideAnExitProcedureSkipsTheRestAndTakesItsCode) {
  AddRestoreHook(RestoreHook);
  AddExitProc(ProcA);
  AddExitProc(ProcEndsAgain);
  EXPECT_EXIT(EndProgram(0), testing::ExitedWithCode(7), "^EH$");
}

TEST_F(ProgramExitDeathTest, AnEndFromAnExitProcedureDoesNotRestartTheChain) {
  AddExitProc(ProcEndsTwiceIfRunTwice);
  AddExitProc(ProcEndsTwiceIfRunTwice);
  EXPECT_EXIT(EndProgram(0), testing::ExitedWithCode(4), "^once$");
}

TEST_F(ProgramExitDeathTest, RunErrorPrintsNumberAndLocationAndExitsWithTheNumber) {
  AddExitProc(ProcA);
  EXPECT_EXIT(RunError(2), testing::ExitedWithCode(2),
              "^ARuntime error 2 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n$");
}

TEST_F(ProgramExitDeathTest, RunErrorInsideAnExitProcedureIsReported) {
  AddExitProc(ProcRunError);
  EXPECT_EXIT(EndProgram(0), testing::ExitedWithCode(101), "^RRuntime error 101 at ");
}

TEST_F(ProgramExitDeathTest, LocationNamesTheSourceFileAndLine) {
  std::source_location here = std::source_location::current();
  char expected[64];
  std::snprintf(expected, sizeof expected, "Runtime error 100 at %04X:%04X\\.",
                ErrorSegmentOf(here), static_cast<unsigned>(here.line()));
  EXPECT_EXIT(RunError(100, here), testing::ExitedWithCode(100), expected);
}

}  // namespace
}  // namespace platform
