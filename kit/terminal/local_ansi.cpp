// ANSI for the local screen. Parsing (ESC, '[', digits, ';', the final
// byte) is apart from the commands, which act on the console writer.
#include "kit/terminal/local_ansi.h"

#include <algorithm>
#include <array>

#include "kit/bbs/door_state.h"
#include "kit/bbs/terminal_state.h"
#include "platform/console_writer.h"
#include "platform/local_screen.h"

namespace kit {

namespace {

constexpr uint8_t kEsc = 27;

AnsiState& State() {
  return DoorState.Ansi;
}

// Parameter n (1-based), 0 when the sequence did not give it.
int Param(int n) {
  return n <= State().AnsiParamCount ? State().AnsiParams[n] : 0;
}
// The first parameter, 1 when the sequence has none.
int Count() {
  return State().AnsiParamCount == 0 ? 1 : Param(1);
}

int Column() {
  return platform::WhereX();
}
int Row() {
  return platform::WhereY();
}
int WindowWidth() {
  return platform::Screen.Window.Right - platform::Screen.Window.Left + 1;
}
int WindowHeight() {
  return platform::Screen.Window.Bottom - platform::Screen.Window.Top + 1;
}

void SetForegroundBits(uint8_t& attr, int colour) {
  attr = static_cast<uint8_t>((attr & ~7) | (colour & 7));
}
void SetBackgroundBits(uint8_t& attr, int colour) {
  attr = static_cast<uint8_t>((attr & 0x8F) | (colour & 7) << 4);
}

void SelectGraphics() {
  uint8_t attr = platform::Screen.TextAttr;
  int count = State().AnsiParamCount == 0 ? 1 : State().AnsiParamCount;
  for (int i = 1; i <= count && i <= kAnsiMaxParams; ++i) {
    int p = Param(i);
    if (p == 0) {
      attr = 7;  // blink goes off with the rest, as on every ANSI terminal
    } else if (p == 1) {
      attr |= 8;
    } else if (p == 2 || p == 22) {
      attr &= static_cast<uint8_t>(~8);
    } else if (p == 4) {
      SetForegroundBits(attr, 1);
    } else if (p == 5) {
      attr |= 0x80;
    } else if (p == 7) {
      SetForegroundBits(attr, 0);
      SetBackgroundBits(attr, 7);
    } else if (p == 8) {
      SetForegroundBits(attr, 0);
      SetBackgroundBits(attr, 0);
    } else if (p == 24) {
      SetForegroundBits(attr, 7);
    } else if (p == 25) {
      attr = static_cast<uint8_t>((attr & 0x70) | (DoorState.RemoteAttr & 15));
    } else if (p == 27) {
      SetForegroundBits(attr, 7);
      SetBackgroundBits(attr, 0);
    } else if (p >= 30 && p <= 37) {
      SetForegroundBits(attr, platform::kAnsiColour[p - 30]);
    } else if (p >= 40 && p <= 47) {
      SetBackgroundBits(attr, platform::kAnsiColour[p - 40]);
    }
  }
  platform::SetTextAttr(attr);
  DoorState.RemoteAttr = attr;
}

void Execute(uint8_t command) {
  int n = Count();
  switch (command) {
    case 'A':
      if (n < Row()) platform::GotoXY(Column(), Row() - n);
      break;
    case 'B':
      // Down and right stop at the window's edge, as ANSI terminals do.
      platform::GotoXY(Column(), std::min(Row() + n, WindowHeight()));
      break;
    case 'C':
      platform::GotoXY(std::min(Column() + n, WindowWidth()), Row());
      break;
    case 'D':
      if (n < Column()) platform::GotoXY(Column() - n, Row());
      break;
    case 'H':
    case 'f':
      platform::GotoXY(Param(2) == 0 ? 1 : Param(2), Param(1) == 0 ? 1 : Param(1));
      break;
    case 'J':
      if (Param(1) == 2) platform::ClearWindow();
      break;
    case 'K':
      platform::ClearToEndOfLine();
      break;
    case 'L':
      for (int i = 0; i < n; ++i) platform::InsertLine();
      break;
    case 'M':
      for (int i = 0; i < n; ++i) platform::DeleteLine();
      break;
    case 'm':
      SelectGraphics();
      break;
    case 's':
      State().AnsiSavedColumn = static_cast<uint8_t>(Column());
      State().AnsiSavedRow = static_cast<uint8_t>(Row());
      break;
    case 'u':
      platform::GotoXY(State().AnsiSavedColumn, State().AnsiSavedRow);
      break;
    default:
      break;
  }
}

// Room for the character about to be written: the row from the cursor
// moves one cell right, losing column 80.
void MakeRoom() {
  const platform::LocalScreen& screen = platform::Screen;
  for (int x = platform::kScreenColumns - 1; x > screen.CursorX; --x) {
    platform::PutCell(x, screen.CursorY, platform::CellAt(x - 1, screen.CursorY));
  }
}

bool MovesTheCursorOnly(uint8_t b) {
  return b == 7 || b == 8 || b == 9 || b == 10 || b == 13 || b == kEsc;
}

// What a byte asks of the screen once the parser has taken it.
enum class AnsiAction {
  Print,    // a character for the console writer
  Collect,  // part of a sequence: nothing yet
  Execute,  // the final byte of a sequence: carry out its command
};

// The parser: the byte's effect on the state, and what the screen must do.
AnsiAction ParseAnsi(AnsiState& s, uint8_t b) {
  if (b == kEsc) {
    s.AnsiInEscape = true;
    return AnsiAction::Collect;
  }
  if (!s.AnsiInEscape) return AnsiAction::Print;
  if (b == '[') {
    // Parameters are cleared as they are started, not all at once.
    s.AnsiParamCount = 0;
    s.AnsiParams[1] = 0;
  } else if (b >= '0' && b <= '9') {
    if (s.AnsiParamCount == 0) s.AnsiParamCount = 1;
    if (s.AnsiParamCount > kAnsiMaxParams) return AnsiAction::Collect;  // excess ignored
    int value = s.AnsiParams[s.AnsiParamCount] * 10 + (b - '0');
    if (value > 255) {
      s.AnsiInEscape = false;  // the sequence ends without effect
      return AnsiAction::Collect;
    }
    s.AnsiParams[s.AnsiParamCount] = static_cast<uint8_t>(value);
  } else if (b == ';') {
    if (s.AnsiParamCount == 0) s.AnsiParamCount = 1;
    if (s.AnsiParamCount <= kAnsiMaxParams) ++s.AnsiParamCount;
    if (s.AnsiParamCount <= kAnsiMaxParams) s.AnsiParams[s.AnsiParamCount] = 0;
  } else {
    s.AnsiInEscape = false;
    if (s.AnsiParamCount > kAnsiMaxParams) s.AnsiParamCount = kAnsiMaxParams;
    return AnsiAction::Execute;
  }
  return AnsiAction::Collect;
}

// A whole "ESC [ parameters command" at the start of bytes, parsed and
// carried out at once with the parser's effect on the state; the number of
// bytes it took. 0 when the sequence is not whole in bytes or leaves the
// plain form (a parameter over 255, too many, ESC or '[' inside): the
// parser then takes it byte by byte from the ESC, which sets the state the
// same way again.
size_t WholeSequence(AnsiState& s, std::string_view bytes) {
  if (bytes.size() < 3 || bytes[1] != '[') return 0;
  int count = 0;
  s.AnsiParams[1] = 0;
  for (size_t i = 2; i < bytes.size(); ++i) {
    auto b = static_cast<uint8_t>(bytes[i]);
    if (b >= '0' && b <= '9') {
      if (count == 0) count = 1;
      int value = s.AnsiParams[count] * 10 + (b - '0');
      if (value > 255) return 0;
      s.AnsiParams[count] = static_cast<uint8_t>(value);
    } else if (b == ';') {
      if (count == 0) count = 1;
      if (count == kAnsiMaxParams) return 0;
      s.AnsiParams[++count] = 0;
    } else if (b == kEsc || b == '[') {
      return 0;
    } else {
      s.AnsiParamCount = static_cast<uint8_t>(count);
      Execute(b);
      return i + 1;
    }
  }
  return 0;
}

// The bytes onto the screen: text between sequences as runs; with
// untilWrap only up to a character that wraps.
platform::ConsoleRun WriteBytes(std::string_view bytes, bool untilWrap) {
  AnsiState& s = State();
  platform::ConsoleRun run;
  while (run.Written < bytes.size() && !run.Wrapped) {
    std::string_view rest = bytes.substr(run.Written);
    if (DoorState.AvatarInsertMode) {
      bool wasWrapped = platform::Screen.Wrapped;
      LocalPutChar(static_cast<uint8_t>(rest.front()));
      ++run.Written;
      run.Wrapped = untilWrap && !wasWrapped && platform::Screen.Wrapped;
    } else if (s.AnsiInEscape) {
      auto b = static_cast<uint8_t>(rest.front());
      ++run.Written;
      if (ParseAnsi(s, b) == AnsiAction::Execute) Execute(b);
    } else {
      platform::ConsoleRun text =
          platform::ConsoleWriteUntil(rest, static_cast<char>(kEsc), untilWrap);
      run.Written += text.Written;
      run.Wrapped = text.Wrapped;
      if (!run.Wrapped && run.Written < bytes.size()) {
        size_t sequence = WholeSequence(s, bytes.substr(run.Written));
        if (sequence == 0) {
          s.AnsiInEscape = true;
          sequence = 1;
        }
        run.Written += sequence;
      }
    }
  }
  return run;
}

}  // namespace

void LocalPutChar(uint8_t b) {
  switch (ParseAnsi(State(), b)) {
    case AnsiAction::Print:
      if (DoorState.AvatarInsertMode && !MovesTheCursorOnly(b)) MakeRoom();
      platform::ConsoleWrite(b);
      break;
    case AnsiAction::Execute:
      Execute(b);
      break;
    case AnsiAction::Collect:
      break;
  }
}

void LocalWrite(std::string_view bytes) {
  WriteBytes(bytes, false);
}

platform::ConsoleRun LocalWriteUntilWrap(std::string_view bytes) {
  return WriteBytes(bytes, true);
}

}  // namespace kit
