// The terminal view on a pseudo-terminal, read back through a terminal
// emulator: what the sysop really sees, the frame differences, the cursor,
// a too-small terminal and the terminal given back at the end.
#include "platform/terminal_view.h"
#include "platform/console_writer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "tests/e2e/pc_terminal.h"
#include "tests/platform/pty_pair.h"

namespace platform {
namespace {

// Writes cells straight into the screen model from a zero-based position; the cursor stays where
// it was and nothing wraps.
void Put(int column, int row, std::string_view cp437, uint8_t attr) {
  for (char c : cp437) PutCell(column++, row, Cell{static_cast<uint8_t>(c), attr});
}

class TerminalViewTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProgramExit();
    ResetLocalScreen();
  }
  // Closes the view while pty_ is still open, since members are destroyed only after TearDown.
  void TearDown() override {
    CloseTerminalView();
    ResetLocalScreen();
  }
  // Draws and lets the emulator read everything written so far.
  std::string Present() {
    // Output() drains the pty until it has been silent for 50 ms, so each call returns only the
    // bytes since the last one. term_ lives for the whole test and builds its picture up from
    // successive frames, as a real terminal does.
    PresentScreen();
    std::string bytes = pty_.Output();
    term_.Feed(bytes);
    return bytes;
  }
  PtyPair pty_;
  e2e::PcTerminal term_{false};
};

TEST_F(TerminalViewTest, ShowsCp437AndPcColours) {
  ASSERT_TRUE(OpenTerminalView(pty_.Terminal));
  // The literal is split because the e after \xe1 would otherwise be read as another hex digit.
  Put(0, 0,
      "Gr\x81\xe1"
      "e \xc9\xcd\xbb \x01\x7f\xb0",
      0x1E);
  Put(10, 5, "X", 0x8C);  // blinking light red
  Put(11, 5, "Y", 0x70);  // black on grey
  Put(12, 5, "Z", 0x08);  // dark grey
  GotoXY(5, 3);
  Present();
  // The emulator counts columns and rows from 1 and PutCell from 0, so the cell put at 10, 5 is
  // read at 11, 6.
  EXPECT_TRUE(term_.Row(1).starts_with("Grüße ╔═╗ ☺⌂░ ")) << term_.Row(1);
  EXPECT_EQ(term_.Cell(1, 1).Attr(), 0x1E);
  EXPECT_EQ(term_.Cell(11, 6).Attr(), 0x8C);
  EXPECT_EQ(term_.Cell(12, 6).Attr(), 0x70);
  EXPECT_EQ(term_.Cell(13, 6).Attr(), 0x08);
  EXPECT_EQ(term_.Cell(1, 2).Attr(), 0x07);
  EXPECT_EQ(term_.CursorColumn(), 5);
  EXPECT_EQ(term_.CursorRow(), 3);
  EXPECT_TRUE(term_.CursorVisible());
}

TEST_F(TerminalViewTest, EveryCp437GlyphIsOneCell) {
  ASSERT_TRUE(OpenTerminalView(pty_.Terminal));
  // 64 glyphs to a row fill four rows: byte 65 goes to column 1, row 1 and is read back as Cell(2,
  // 2).
  for (int b = 0; b < 256; ++b) PutCell(b % 64, b / 64, Cell{static_cast<uint8_t>(b), 7});
  Present();
  for (int b = 1; b < 256; ++b) {
    EXPECT_NE(term_.Cell(b % 64 + 1, b / 64 + 1).Text, " ") << "byte " << b;
    // The loop's own increment then goes on to 33, so byte 32 is never checked.
    if (b == 31) b = 32;  // the blank
    if (b == 254) break;  // 255 is the no-break space
  }
  // The first column right of the 64 filled ones must stay blank; a glyph taking two cells could
  // push the row into it.
  EXPECT_EQ(term_.Cell(65, 1).Text, " ");
}

TEST_F(TerminalViewTest, SendsOnlyWhatChanged) {
  ASSERT_TRUE(OpenTerminalView(pty_.Terminal));
  ConsoleWrite("Hallo Welt");
  Present();
  EXPECT_EQ(Present(), "");  // nothing changed, nothing sent
  PutCell(40, 12, Cell{'!', 0x0E});
  std::string frame = Present();
  // One changed cell needs little more than a cursor move, a colour and the character, while a
  // full redraw would send 2000 cells.
  EXPECT_LT(frame.size(), 48u) << frame;
  EXPECT_EQ(term_.Cell(41, 13).Text, "!");
  EXPECT_TRUE(term_.Row(1).starts_with("Hallo Welt "));
}

TEST_F(TerminalViewTest, BottomRightCellDoesNotScroll) {
  ASSERT_TRUE(OpenTerminalView(pty_.Terminal));
  Put(0, 0, "top", 7);
  // On a terminal that wraps by itself, a character in the last cell can scroll the screen, which
  // would push "top" out of row 1.
  Put(79, 24, "#", 7);
  Present();
  EXPECT_TRUE(term_.Row(1).starts_with("top "));
  EXPECT_EQ(term_.Cell(80, 25).Text, "#");
}

TEST_F(TerminalViewTest, CursorFollowsTheModel) {
  ASSERT_TRUE(OpenTerminalView(pty_.Terminal));
  Present();
  SetCursorVisible(false);
  Present();
  EXPECT_FALSE(term_.CursorVisible());
  ConsoleWrite("abc");  // drawing keeps it hidden
  Present();
  EXPECT_FALSE(term_.CursorVisible());
  SetCursorVisible(true);
  Present();
  EXPECT_TRUE(term_.CursorVisible());
  EXPECT_EQ(term_.CursorColumn(), 4);
}

TEST_F(TerminalViewTest, LinuxConsoleFormShowsTheSameColours) {
  // The values cover plain, bright and blinking text and coloured backgrounds; 0xF1, for example,
  // is blinking blue on grey. Each form gets a fresh emulator, so no colour carries over.
  for (int attr : {0x07, 0x0F, 0x1E, 0x4A, 0x8C, 0x70, 0x08, 0xF1}) {
    LocalScreen screen;
    screen.Cells[0] = Cell{'x', static_cast<uint8_t>(attr)};
    for (bool linuxConsole : {false, true}) {
      e2e::PcTerminal term(false);
      term.Feed(RenderFrame(screen, nullptr, linuxConsole));
      EXPECT_EQ(term.Cell(1, 1).Attr(), attr) << "linux " << linuxConsole;
    }
  }
}

TEST_F(TerminalViewTest, TooSmallTerminalGetsAMessageUntilEnlarged) {
  // Resized before opening, so the view meets the small size from the start.
  pty_.Resize(60, 20);
  ASSERT_TRUE(OpenTerminalView(pty_.Terminal));
  ConsoleWrite("Hauptmen\x81");
  std::string bytes = Present();
  EXPECT_NE(bytes.find("at least 80 x 25"), std::string::npos);
  EXPECT_NE(bytes.find("60 x 20"), std::string::npos);
  EXPECT_EQ(bytes.find("Hauptmen"), std::string::npos);
  pty_.Resize(100, 30);
  // The pty is not the controlling terminal of the test process, so resizing it sends no signal
  // here; the test raises it itself.
  std::raise(SIGWINCH);
  Present();
  EXPECT_TRUE(term_.Row(1).starts_with("Hauptmenü ")) << term_.Row(1);
  EXPECT_EQ(term_.Text().find("80 x 25"), std::string::npos);  // the message is gone
}

TEST_F(TerminalViewTest, AlternateScreenAndModesAreGivenBack) {
  ASSERT_TRUE(OpenTerminalView(pty_.Terminal));
  // Hidden first, so that the ?25h expected below has a cursor to bring back. Present() then
  // drains the pty, which leaves only the bytes of closing for the second read.
  SetCursorVisible(false);
  std::string entered = Present();
  CloseTerminalView();
  std::string left = pty_.Output();
  EXPECT_NE(entered.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(left.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(left.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(left.find("\x1b[?7h"), std::string::npos);
}

TEST_F(TerminalViewTest, BellRingsTheTerminal) {
  ASSERT_TRUE(OpenTerminalView(pty_.Terminal));
  Present();
  ConsoleWrite('\a');
  Present();
  EXPECT_EQ(term_.Bells(), 1);
}

TEST_F(TerminalViewTest, HeadlessWithoutATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(OpenTerminalView(fds[1]));
  EXPECT_FALSE(TerminalViewActive());
  // Without a view these two calls have no terminal to write to; the test only asks that they
  // return.
  PresentScreen();
  RingTerminalBell();
  close(fds[0]);
  close(fds[1]);
}

using TerminalViewDeathTest = TerminalViewTest;

TEST_F(TerminalViewDeathTest, ProgramEndAndSignalsLeaveTheAlternateScreen) {
  EXPECT_EXIT(
      {
        OpenTerminalView(pty_.Terminal);
        PresentScreen();
        ConsoleWrite("Auf Wiedersehen");  // written after the last wait
        EndProgram(0);
      },
      testing::ExitedWithCode(0), "");
  // The last screen stays on the main screen once the door has ended.
  std::string out = pty_.Output();
  // The search for the text starts at the leave sequence, so a copy drawn on the alternate screen
  // before it does not count. The assertion comes first because a search from npos finds nothing.
  size_t left = out.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(out.find("Auf Wiedersehen", left), std::string::npos);
  EXPECT_EXIT(
      {
        OpenTerminalView(pty_.Terminal);
        OpenLocalKeyboard(pty_.Terminal);
        std::raise(SIGHUP);
      },
      testing::KilledBySignal(SIGHUP), "");
  // The first child's output was already read above, so this leave sequence can only come from the
  // child killed by SIGHUP.
  EXPECT_NE(pty_.Output().find("\x1b[?1049l"), std::string::npos);
}

}  // namespace
}  // namespace platform
