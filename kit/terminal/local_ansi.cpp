// ANSI for the local screen: the parser (ansi_parser.h) feeds the screen's
// executor, which acts on the console writer.
#include "kit/terminal/local_ansi.h"

#include <algorithm>

#include "kit/bbs/door_state.h"
#include "kit/terminal/ansi_parser.h"
#include "platform/console_writer.h"
#include "platform/local_screen.h"

namespace kit {

LocalAnsiState LocalAnsi;

namespace {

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

void SelectGraphics(const AnsiSequence& seq) {
  uint8_t attr = seq.Count == 0 ? 7 : platform::Screen.TextAttr;
  for (int i = 1; i <= seq.Count; ++i) {
    int p = seq.Values[i];
    if (p == 0) {
      attr = 7;  // blink goes off with the rest, as on every ANSI terminal
    } else if (p == 1) {
      attr |= 8;
    } else if (p >= 30 && p <= 37) {
      SetForegroundBits(attr, platform::kAnsiColour[p - 30]);
    } else if (p >= 40 && p <= 47) {
      SetBackgroundBits(attr, platform::kAnsiColour[p - 40]);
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
    }
  }
  platform::SetTextAttr(attr);
  DoorState.RemoteAttr = attr;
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
  return b == 7 || b == 8 || b == 9 || b == 10 || b == 13;
}

// Text in AVATAR insert mode, a character at a time, each making room;
// out of line, so that the common path costs no more than a call.
[[gnu::noinline]] platform::ConsoleRun PrintInserting(std::string_view text, bool untilWrap) {
  platform::ConsoleRun run;
  while (run.Written < text.size() && !run.Wrapped) {
    auto b = static_cast<uint8_t>(text[run.Written++]);
    bool wasWrapped = platform::Screen.Wrapped;
    if (!MovesTheCursorOnly(b)) MakeRoom();
    platform::ConsoleWrite(b);
    run.Wrapped = untilWrap && !wasWrapped && platform::Screen.Wrapped;
  }
  return run;
}

// The local screen as the ANSI executor: text through the console writer,
// commands on the screen's cursor, window and colour.
class ScreenAnsi : public AnsiExecutor {
 public:
  platform::ConsoleRun Print(std::string_view text, bool untilWrap) override {
    if (DoorState.AvatarInsertMode) return PrintInserting(text, untilWrap);
    return platform::ConsoleWriteRun(text, untilWrap);
  }

  void Execute(const AnsiSequence& seq) override {
    switch (seq.Command) {
      case 'A':
        if (int n = seq.CountOrOne(); n < Row()) platform::GotoXY(Column(), Row() - n);
        break;
      case 'B':
        // Down and right stop at the window's edge, as ANSI terminals do.
        platform::GotoXY(Column(), std::min(Row() + seq.CountOrOne(), WindowHeight()));
        break;
      case 'C':
        platform::GotoXY(std::min(Column() + seq.CountOrOne(), WindowWidth()), Row());
        break;
      case 'D':
        if (int n = seq.CountOrOne(); n < Column()) platform::GotoXY(Column() - n, Row());
        break;
      case 'H':
      case 'f':
        platform::GotoXY(seq.Param(2) == 0 ? 1 : seq.Param(2),
                         seq.Param(1) == 0 ? 1 : seq.Param(1));
        break;
      case 'J':
        if (seq.Param(1) == 2) platform::ClearWindow();
        break;
      case 'K':
        platform::ClearToEndOfLine();
        break;
      case 'L':
        for (int i = seq.CountOrOne(); i > 0; --i) platform::InsertLine();
        break;
      case 'M':
        for (int i = seq.CountOrOne(); i > 0; --i) platform::DeleteLine();
        break;
      case 'm':
        SelectGraphics(seq);
        break;
      case 's':
        LocalAnsi.SavedColumn = static_cast<uint8_t>(Column());
        LocalAnsi.SavedRow = static_cast<uint8_t>(Row());
        break;
      case 'u':
        platform::GotoXY(LocalAnsi.SavedColumn, LocalAnsi.SavedRow);
        break;
      default:
        break;
    }
  }
};

ScreenAnsi Screen;

}  // namespace

void LocalPutChar(uint8_t b) {
  char c = static_cast<char>(b);
  FeedAnsi(LocalAnsi.Parser, std::string_view(&c, 1), Screen);
}

void LocalWrite(std::string_view bytes) {
  FeedAnsi(LocalAnsi.Parser, bytes, Screen);
}

platform::ConsoleRun LocalWriteUntilWrap(std::string_view bytes) {
  return FeedAnsi(LocalAnsi.Parser, bytes, Screen, true);
}

}  // namespace kit
