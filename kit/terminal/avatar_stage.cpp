// The avatar stage: bytes collected until the parser (avatar_parser.h) has
// a whole sequence, which the local screen's executor carries out; the
// state (AvatarState, DoorState.AvatarInsertMode) spans writes.
#include "kit/terminal/avatar_stage.h"

#include <algorithm>

#include "kit/bbs/door_state.h"
#include "kit/terminal/line.h"
#include "kit/terminal/terminal_emulation.h"
#include "platform/console_writer.h"
#include "platform/local_screen.h"

namespace kit {

AvatarStageState AvatarState;

namespace {

int LastRow() {
  return StatusLineShown() ? 23 : platform::kScreenRows;
}

void SetBothColours(uint8_t attr) {
  platform::SetTextAttr(attr);
  DoorState.RemoteAttr = attr;
}

// The local screen as the AVATAR executor, in the pipeline that writes a
// pattern's copies.
class ScreenAvatar : public AvatarExecutor {
 public:
  explicit ScreenAvatar(PipelineWrite write) : write_(write) {}

  void ClearScreen() override {
    SetBothColours(3);
    platform::ClearWindow();
  }

  void RepeatCharacter(uint8_t ch, int count) override {
    for (int i = 0; i < count; ++i) platform::ConsoleWrite(ch);
  }

  void SetColour(uint8_t attr) override { SetBothColours(attr); }

  void Blink() override { SetBothColours(platform::Screen.TextAttr | 0x80); }

  // A move out of the window is ignored.
  void StepCursor(int dx, int dy) override {
    platform::GotoXY(WhereColumn() + dx, WhereRow() + dy);
  }

  void ClearToEndOfLine() override { platform::ClearToEndOfLine(); }

  void MoveCursor(int column, int row) override { platform::GotoXY(column, row); }

  void SetInsertMode(bool on) override { DoorState.AvatarInsertMode = on; }

  void ScrollArea(bool up, int n, int top, int left, int bottom, int right) override {
    top = std::min(std::max(top, 1), LastRow());
    bottom = std::min(std::max(bottom, 1), LastRow());
    left = std::min(std::max(left, 1), platform::kScreenColumns);
    right = std::min(std::max(right, 1), platform::kScreenColumns);
    if (top > bottom || left > right) return;
    const platform::LocalScreen& screen = platform::Screen;
    platform::ScreenWindow window = screen.Window;
    int cursorX = screen.CursorX, cursorY = screen.CursorY;
    platform::SetWindow(left, top, right, bottom);
    if (n == 0) {
      platform::ClearWindow();
    } else {
      for (int i = 0; i < n; ++i) {
        if (up) {
          platform::GotoXY(1, bottom - top + 1);
          platform::ConsoleWrite(static_cast<uint8_t>('\n'));
        } else {
          platform::GotoXY(1, 1);
          platform::InsertLine();
        }
      }
    }
    platform::RestoreWindow(window, cursorX, cursorY);
  }

  void FillArea(uint8_t attr, uint8_t ch, int rows, int cols) override {
    SetBothColours(attr);
    // Cut at the screen's edges (and above the status line while it shows).
    int column = platform::Screen.CursorX + 1, row = platform::Screen.CursorY + 1;
    cols = std::min(cols, platform::kScreenColumns + 1 - column);
    rows = std::min(rows, LastRow() + 1 - row);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cols; ++x) {
        platform::PutCell(column - 1 + x, row - 1 + y, platform::Cell{ch, attr});
      }
    }
  }

  void DeleteCharacter() override {
    const platform::LocalScreen& screen = platform::Screen;
    int y = screen.CursorY;
    for (int x = screen.CursorX; x < platform::kScreenColumns - 1; ++x) {
      platform::PutCell(x, y, platform::CellAt(x + 1, y));
    }
    platform::PutCell(platform::kScreenColumns - 1, y, platform::Cell{' ', DoorState.RemoteAttr});
  }

  // The expansion goes through the whole pipeline, once: a repeat that its
  // copies make is dropped, and a sequence they leave unfinished ends with
  // them, so no input can nest expansions or swallow the text after them.
  void RepeatPattern(std::string_view pattern, int times) override {
    if (AvatarState.Repeating) return;
    AvatarState.Repeating = true;
    for (int i = 0; i < times; ++i) write_(pattern);
    AvatarState.Repeating = false;
    AvatarState.Pending.clear();
  }

 private:
  PipelineWrite write_;
};

}  // namespace

bool AvatarIdle() {
  return AvatarState.Pending.empty();
}

std::string AvatarStage(uint8_t b, PipelineWrite write) {
  std::string& pending = AvatarState.Pending;
  if (pending.empty() && !StartsAvatarCode(b)) return std::string(1, static_cast<char>(b));
  pending.push_back(static_cast<char>(b));
  switch (ParseAvatar(pending)) {
    case AvatarParse::Incomplete:
      return {};
    case AvatarParse::NotACommand: {
      std::string text;
      text.swap(pending);
      return text;
    }
    case AvatarParse::Complete:
      break;
  }
  std::string seq;
  seq.swap(pending);
  ScreenAvatar screen(write);
  ExecuteAvatar(seq, screen);
  SendString(AvatarForCaller(seq));
  return {};
}

}  // namespace kit
