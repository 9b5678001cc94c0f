// Opens keyboard and view together on the terminal of standard input and
// output, and hands that terminal to external programs and back.
#include "platform/local_terminal.h"

#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/line_choice.h"
#include "platform/terminal_view.h"

namespace platform {

bool OpenLocalTerminal() {
  CloseLocalTerminal();
  // The view's size, asked first, says whether standard output is a
  // terminal: nothing is taken over unless it is.
  if (!MeasureTerminalView(STDOUT_FILENO)) return false;
  if (CallerOnStandardIo()) return false;  // that terminal is the caller's
  // Fails unless standard input is a terminal too.
  if (!OpenLocalKeyboard(STDIN_FILENO)) return false;
  if (!EnterTerminalView()) {
    CloseLocalKeyboard();
    return false;
  }
  return true;
}

void CloseLocalTerminal() {
  CloseTerminalView();
  CloseLocalKeyboard();
}

bool HasLocalTerminal() {
  return TerminalViewActive() && LocalKeyboardFd() >= 0;
}

void SuspendLocalTerminal() {
  SuspendTerminalView();
  SuspendLocalKeyboard();
}

void ResumeLocalTerminal() {
  ResumeLocalKeyboard();
  ResumeTerminalView();
}

}  // namespace platform
