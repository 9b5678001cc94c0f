// AVATAR/0+ sequences: the parser says when a sequence is whole, the
// executor carries it out on the local screen; both keep their state in
// DoorState (AvatarPending, AvatarInsertMode).
#include "kit/terminal/avatar_stage.h"

#include <algorithm>
#include <array>

#include "kit/bbs/door_state.h"
#include "kit/terminal/line.h"
#include "kit/terminal/terminal_emulation.h"
#include "platform/console_writer.h"
#include "platform/local_screen.h"

namespace kit {

namespace {

constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kLead = 22;    // ^V
constexpr uint8_t kRepeat = 25;  // ^Y

// Length of each ^V command by its second byte; 0 = no command, kPattern =
// ^V ^Y, whose length is in its third byte.
constexpr int kPattern = -1;
constexpr std::array<int, 26> kLeadLength = {
    0, 3, 2, 2, 2, 2, 2, 2, 4, 2, 7,        7, 5, 6, 2,  // 0-14
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kPattern,              // 15-25
};

uint8_t At(std::string_view s, size_t i) {
  return static_cast<uint8_t>(s[i]);
}

int LastRow() {
  return StatusLineShown() ? 23 : platform::kScreenRows;
}

// Local cursor moves by one cell; a move out of the window is ignored.
void StepCursor(int dx, int dy) {
  platform::GotoXY(WhereColumn() + dx, WhereRow() + dy);
}

void FillCells(uint8_t attr, uint8_t ch, int rows, int cols) {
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

void ScrollArea(bool up, int n, int top, int left, int bottom, int right) {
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

void DeleteCharacter() {
  const platform::LocalScreen& screen = platform::Screen;
  int y = screen.CursorY;
  for (int x = screen.CursorX; x < platform::kScreenColumns - 1; ++x) {
    platform::PutCell(x, y, platform::CellAt(x + 1, y));
  }
  platform::PutCell(platform::kScreenColumns - 1, y, platform::Cell{' ', DoorState.RemoteAttr});
}

void SetBothColours(uint8_t attr) {
  platform::SetTextAttr(attr);
  DoorState.RemoteAttr = attr;
}

// The expansion goes through the whole pipeline, once: a repeat that its
// copies make is dropped, and a sequence they leave unfinished ends with
// them, so no input can nest expansions or swallow the text after them.
void RepeatPattern(std::string_view seq, PipelineWrite write) {
  if (DoorState.AvatarRepeating) return;
  std::string_view pattern = seq.substr(3, At(seq, 2));
  int times = At(seq, seq.size() - 1);
  DoorState.AvatarRepeating = true;
  for (int i = 0; i < times; ++i) write(pattern);
  DoorState.AvatarRepeating = false;
  DoorState.AvatarPending.clear();
}

// Carries out a whole sequence locally and returns the bytes the caller
// gets for it.
std::string Execute(std::string seq, PipelineWrite write) {
  uint8_t first = At(seq, 0);
  if (first == kFormFeed) {
    SendString(std::string{static_cast<char>(kLead), 1, 3});
    SetBothColours(3);
    platform::ClearWindow();
    DoorState.AvatarInsertMode = false;
    return seq;
  }
  if (first == kRepeat) {
    for (int i = 0; i < At(seq, 2); ++i) platform::ConsoleWrite(At(seq, 1));
    return seq;
  }
  uint8_t command = At(seq, 1);
  if (command != 9 && command != kRepeat) DoorState.AvatarInsertMode = false;
  switch (command) {
    case 1:
      SetBothColours(At(seq, 2) & 0x7F);
      break;
    case 2:
      SetBothColours(platform::Screen.TextAttr | 0x80);
      break;
    case 3:
      StepCursor(0, -1);
      break;
    case 4:
      StepCursor(0, 1);
      break;
    case 5:
      StepCursor(-1, 0);
      break;
    case 6:
      StepCursor(1, 0);
      break;
    case 7:
      platform::ClearToEndOfLine();
      break;
    case 8:
      platform::GotoXY(At(seq, 3), At(seq, 2));
      break;
    case 9:
      DoorState.AvatarInsertMode = true;
      break;
    case 10:
    case 11:
      ScrollArea(command == 10, At(seq, 2), At(seq, 3), At(seq, 4), At(seq, 5), At(seq, 6));
      break;
    case 12:
      seq[2] = static_cast<char>(At(seq, 2) & 0x7F);
      SetBothColours(At(seq, 2));
      FillCells(At(seq, 2), ' ', At(seq, 3), At(seq, 4));
      break;
    case 13:
      SetBothColours(At(seq, 2));
      FillCells(At(seq, 2), At(seq, 3), At(seq, 4), At(seq, 5));
      break;
    case 14:
      DeleteCharacter();
      break;
    case kRepeat:
      RepeatPattern(seq, write);
      return {};
  }
  return seq;
}

}  // namespace

AvatarParse ParseAvatar(std::string_view pending) {
  if (pending.empty()) return AvatarParse::Incomplete;
  switch (At(pending, 0)) {
    case kFormFeed:
      return AvatarParse::Complete;
    case kRepeat:
      return pending.size() >= 3 ? AvatarParse::Complete : AvatarParse::Incomplete;
    case kLead:
      break;
    default:
      return AvatarParse::NotACommand;
  }
  if (pending.size() < 2) return AvatarParse::Incomplete;
  uint8_t command = At(pending, 1);
  int length = command < kLeadLength.size() ? kLeadLength[command] : 0;
  if (length == 0) return AvatarParse::NotACommand;
  if (length == kPattern) {
    if (pending.size() < 3) return AvatarParse::Incomplete;
    length = At(pending, 2) + 4;
  }
  return static_cast<int>(pending.size()) >= length ? AvatarParse::Complete
                                                    : AvatarParse::Incomplete;
}

bool AvatarIdle() {
  return DoorState.AvatarPending.empty();
}

bool StartsAvatarCode(uint8_t b) {
  return b == kFormFeed || b == kLead || b == kRepeat;
}

std::string AvatarStage(uint8_t b, PipelineWrite write) {
  std::string& pending = DoorState.AvatarPending;
  if (pending.empty() && b != kFormFeed && b != kLead && b != kRepeat) {
    return std::string(1, static_cast<char>(b));
  }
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
  SendString(Execute(std::move(seq), write));
  return {};
}

}  // namespace kit
