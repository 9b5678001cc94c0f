// The terminal view: hand-written ECMA-48 output that xterm-family
// emulators and the Linux console share. Each frame is the difference
// between the screen model and the last frame drawn, sent in one write().
#include "platform/terminal_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/environment.h"
#include "platform/event_loop.h"
#include "platform/program_exit.h"
#include "platform/termination_signals.h"
#include "platform/utf8.h"

namespace platform {

namespace {

// Alternate screen, no automatic margins (so the bottom-right cell never
// scrolls), a blank page.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[H\x1b[2J";
// Colours reset, the page blanked (the Linux console has no alternate
// screen), margins and cursor back, main screen.
constexpr std::string_view kLeave = "\x1b[0m\x1b[H\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l";

struct TerminalViewState {
  int Fd = -1;
  bool Active = false;
  bool Suspended = false;
  bool LinuxConsole = false;  // TERM=linux: bright colours as bold
  int Columns = 0, Rows = 0;
  bool ShowingMessage = false;  // the terminal is too small
  bool ShownValid = false;      // Shown is what the terminal shows
  LocalScreen Shown;
};

TerminalViewState View;
volatile sig_atomic_t ResizePending = 0;

void OnResize(int) {
  ResizePending = 1;
}

bool WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(View.Fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {  // a non-blocking terminal: wait for room
      Wait(WaitFor{.Writable = View.Fd, .UntilMs = NowMs() + 1000, .Bare = true});
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Async-signal-safe: also called from the fatal-signal handler.
void LeaveTerminal() {
  if (View.Active && !View.Suspended) {
    ssize_t ignored = write(View.Fd, kLeave.data(), kLeave.size());
    (void)ignored;
  }
}

// False when the view's descriptor is no terminal.
bool QuerySize() {
  winsize ws{};
  bool terminal = ioctl(View.Fd, TIOCGWINSZ, &ws) == 0;
  if (terminal && ws.ws_col > 0 && ws.ws_row > 0) {
    View.Columns = ws.ws_col;
    View.Rows = ws.ws_row;
  } else {
    View.Columns = kScreenColumns;
    View.Rows = kScreenRows;
  }
  return terminal;
}

void ShowTooSmall() {
  char text[200];
  std::snprintf(text, sizeof text,
                "\x1b[0m\x1b[H\x1b[2J\x1b[?25l"
                "Plebiscan needs a terminal of\r\nat least 80 x 25 characters;\r\n"
                "this one has %d x %d.\r\nPlease make it larger.",
                View.Columns, View.Rows);
  WriteAll(text);
}

void AppendCursorTo(std::string& out, int column, int row) {
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, column + 1);
  out += text;
}

void AppendColour(std::string& out, uint8_t attr, bool linuxConsole) {
  int fg = attr & 15, bg = attr >> 4 & 7;
  bool blink = attr & 0x80;
  char text[48];
  if (linuxConsole) {
    std::snprintf(text, sizeof text, "\x1b[0;%s3%d;4%d%sm", fg > 7 ? "1;" : "", kAnsiColour[fg & 7],
                  kAnsiColour[bg], blink ? ";5" : "");
  } else {
    std::snprintf(text, sizeof text, "\x1b[0;%d;4%d%sm", (fg > 7 ? 90 : 30) + kAnsiColour[fg & 7],
                  kAnsiColour[bg], blink ? ";5" : "");
  }
  out += text;
}

// At the end the door's last screen stays on the sysop's terminal, as a DOS
// door leaves it: the final frame (which no wait has drawn yet) is drawn
// again on the main screen, and the shell goes on below the door's cursor.
void RestoreAtExit() {
  bool leaveFrame = View.Active && !View.Suspended && !View.ShowingMessage;
  LeaveTerminal();
  if (leaveFrame) {
    std::string frame = "\x1b[0m\x1b[H\x1b[J" + RenderFrame(Screen, nullptr, View.LinuxConsole);
    int row = Screen.CursorX > 0 ? Screen.CursorY + 1 : Screen.CursorY;
    frame += "\x1b[0m\x1b[?25h";
    AppendCursorTo(frame, 0, row < kScreenRows ? row : kScreenRows - 1);
    WriteAll(frame);
  }
  View.Active = false;
}

}  // namespace

std::string RenderFrame(const LocalScreen& screen, const LocalScreen* shown, bool linuxConsole) {
  std::string out;
  bool drawing = false;
  int pen = -1;            // attribute the terminal writes with, -1 unknown
  int atX = -1, atY = -1;  // where the terminal's cursor is, -1 unknown
  for (int y = 0; y < kScreenRows; ++y) {
    for (int x = 0; x < kScreenColumns; ++x) {
      const Cell& cell = CellAt(screen, x, y);
      if (shown != nullptr && CellAt(*shown, x, y) == cell) continue;
      if (!drawing) {
        out += "\x1b[?25l";  // no cursor flying about while cells change
        drawing = true;
      }
      if (x != atX || y != atY) AppendCursorTo(out, x, y);
      if (cell.Attr != pen) {
        AppendColour(out, cell.Attr, linuxConsole);
        pen = cell.Attr;
      }
      AppendUtf8(out, Cp437ToUnicode(cell.Char));
      atX = x + 1 < kScreenColumns ? x + 1 : -1;
      atY = y;
    }
  }
  bool moved =
      shown == nullptr || shown->CursorX != screen.CursorX || shown->CursorY != screen.CursorY;
  if (drawing || moved) AppendCursorTo(out, screen.CursorX, screen.CursorY);
  bool visibilityChanged = shown == nullptr || shown->CursorVisible != screen.CursorVisible;
  if ((drawing || visibilityChanged) && screen.CursorVisible) out += "\x1b[?25h";
  if (!drawing && visibilityChanged && !screen.CursorVisible) out += "\x1b[?25l";
  return out;
}

bool OpenTerminalView(int fd) {
  return MeasureTerminalView(fd) && EnterTerminalView();
}

bool MeasureTerminalView(int fd) {
  CloseTerminalView();
  View = TerminalViewState{};
  View.Fd = fd;
  if (!QuerySize()) {
    View.Fd = -1;
    return false;
  }
  return true;
}

bool EnterTerminalView() {
  if (View.Fd < 0 || View.Active) return false;
  View.LinuxConsole = EnvironmentValue("TERM").starts_with("linux");
  if (!WriteAll(kEnter)) return false;
  View.Active = true;
  struct sigaction action {};
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;  // a wait still wakes up for it
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
  AddRestoreHook(RestoreAtExit);
  RestoreTerminalOnSignals(LeaveTerminal);
  SetBeforeSleep(PresentScreen);
  return true;
}

void CloseTerminalView() {
  if (!View.Active) return;
  LeaveTerminal();
  View.Active = false;
  std::signal(SIGWINCH, SIG_DFL);
}

bool TerminalViewActive() {
  return View.Active;
}

void SuspendTerminalView() {
  if (!View.Active || View.Suspended) return;
  LeaveTerminal();
  View.Suspended = true;
}

void ResumeTerminalView() {
  if (!View.Active || !View.Suspended) return;
  View.Suspended = false;
  View.ShownValid = false;
  View.ShowingMessage = false;
  QuerySize();
  WriteAll(kEnter);
}

void PresentScreen() {
  if (!View.Active || View.Suspended) return;
  if (ResizePending) {
    ResizePending = 0;
    QuerySize();
    View.ShownValid = false;
  }
  if (View.Columns < kScreenColumns || View.Rows < kScreenRows) {
    if (!View.ShowingMessage) ShowTooSmall();
    View.ShowingMessage = true;
    View.ShownValid = false;
    return;
  }
  View.ShowingMessage = false;
  const LocalScreen& shown = View.Shown;
  if (View.ShownValid && shown.Generation == Screen.Generation && shown.CursorX == Screen.CursorX &&
      shown.CursorY == Screen.CursorY && shown.CursorVisible == Screen.CursorVisible) {
    return;
  }
  std::string frame;
  if (!View.ShownValid) {
    frame = "\x1b[0m\x1b[H\x1b[2J" + RenderFrame(Screen, nullptr, View.LinuxConsole);
  } else {
    frame = RenderFrame(Screen, &View.Shown, View.LinuxConsole);
  }
  if (!frame.empty() && !WriteAll(frame)) {
    View.Active = false;  // the terminal went away
    return;
  }
  View.Shown = Screen;
  View.ShownValid = true;
}

void RingTerminalBell() {
  if (View.Active && !View.Suspended) WriteAll("\a");
}

}  // namespace platform
