// The sysop's terminal as the door opens it on standard input and output,
// headless without one, and handed to an external program and back.
#include "platform/local_terminal.h"
#include "platform/console_writer.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/terminal_view.h"
#include "tests/platform/pty_pair.h"

namespace platform {
namespace {

bool Raw(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return !(mode.c_lflag & ICANON);
}

// Each child puts the pty (or a pipe) on its standard input and output;
// its exit code names the first check that failed.
class LocalTerminalDeathTest : public testing::Test {
 protected:
  void SetUp() override { ResetProgramExit(); }
  PtyPair pty_;
};

TEST_F(LocalTerminalDeathTest, OpensOnATerminalAndHandsItToAProgramAndBack) {
  EXPECT_EXIT(
      {
        dup2(pty_.Terminal, STDIN_FILENO);
        dup2(pty_.Terminal, STDOUT_FILENO);
        if (!OpenLocalTerminal() || !HasLocalTerminal()) _exit(10);
        if (!Raw(STDIN_FILENO)) _exit(11);
        ConsoleWrite("Hallo");
        PresentScreen();
        SuspendLocalTerminal();
        if (Raw(STDIN_FILENO)) _exit(12);
        ResumeLocalTerminal();
        if (!Raw(STDIN_FILENO)) _exit(13);
        PresentScreen();
        EndProgram(0);
      },
      testing::ExitedWithCode(0), "");
  std::string out = pty_.Output();
  // Enter, leave for the program, enter again with the whole screen, leave.
  size_t enter = out.find("\x1b[?1049h");
  size_t suspend = out.find("\x1b[?1049l", enter);
  size_t resume = out.find("\x1b[?1049h", suspend);
  size_t redraw = out.find("Hallo", resume);
  size_t leave = out.find("\x1b[?1049l", redraw);
  EXPECT_NE(enter, std::string::npos);
  EXPECT_NE(suspend, std::string::npos);
  EXPECT_NE(resume, std::string::npos);
  EXPECT_NE(redraw, std::string::npos);
  EXPECT_NE(leave, std::string::npos);
  EXPECT_FALSE(Raw(pty_.Terminal));
}

TEST_F(LocalTerminalDeathTest, HeadlessWhenInputIsNoTerminal) {
  EXPECT_EXIT(
      {
        int fds[2];
        if (pipe(fds) != 0) _exit(9);
        dup2(fds[0], STDIN_FILENO);
        dup2(pty_.Terminal, STDOUT_FILENO);
        if (OpenLocalTerminal() || HasLocalTerminal()) _exit(10);
        if (TerminalViewActive() || LocalKeyboardFd() >= 0) _exit(11);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(pty_.Output(), "");  // nothing drawn on the terminal of stdout
}

// Output that is no terminal leaves the terminal of standard input as it
// was, and nothing goes to the output.
TEST_F(LocalTerminalDeathTest, HeadlessWhenOutputIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EXIT(
      {
        dup2(pty_.Terminal, STDIN_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        if (OpenLocalTerminal() || HasLocalTerminal()) _exit(10);
        if (TerminalViewActive() || LocalKeyboardFd() >= 0) _exit(11);
        if (Raw(STDIN_FILENO)) _exit(12);
        _exit(0);
      },
      testing::ExitedWithCode(0), "");
  close(fds[1]);
  char byte;
  EXPECT_EQ(read(fds[0], &byte, 1), 0);
  close(fds[0]);
}

}  // namespace
}  // namespace platform
