// The terminal emulation: colour differences, shortest cursor moves, clears
// and repeats for the three kinds of caller, each mirrored locally.
#include "kit/terminal/terminal_emulation.h"

#include <algorithm>
#include <array>

#include "kit/bbs/door_state.h"
#include "kit/terminal/line.h"
#include "platform/dos_error.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"

namespace kit {

namespace {

// Works out the bytes that bring the caller's terminal to a wanted colour or cursor place. The
// local text attribute is the wanted colour and DoorState.RemoteAttr the one the caller is taken
// to show: the setters change the first, and SendColour sends the difference and then makes the
// second equal. The cursor functions only return text, which whoever calls them must send. Saving,
// restoring and direct writes work on the local side and send no colour or cursor codes.
constexpr char kAvatarLead = 22;  // ^V

uint8_t LocalColour() {
  return platform::Screen.TextAttr;
}

bool CallerGetsColour() {
  return DoorState.KitActive && (DoorState.AnsiOn || DoorState.AvatarOn);
}

std::string AvatarColour(uint8_t from, uint8_t to) {
  // The colour command carries seven bits and switches blinking off, so blinking is a command of
  // its own: 07 to 87 hex needs just ^V ^B, while 07 to 9F sends ^V ^A 1F and then ^V ^B.
  if ((from ^ to) == 0x80 && (to & 0x80)) return {kAvatarLead, 2};
  std::string s = {kAvatarLead, 1, static_cast<char>(to & 0x7F)};
  if (to & 0x80) s += {kAvatarLead, 2};
  return s;
}

std::string AnsiColour(uint8_t from, uint8_t to) {
  int fg = platform::kAnsiColour[to & 7], bg = platform::kAnsiColour[(to & 0x70) >> 4];
  bool bold = to & 8, blink = to & 0x80;
  bool fgChanged = fg != platform::kAnsiColour[from & 7];
  bool bgChanged = bg != platform::kAnsiColour[(from & 0x70) >> 4];
  bool boldChanged = bold != static_cast<bool>(from & 8);
  bool blinkChanged = blink != static_cast<bool>(from & 0x80);
  std::string params;
  if ((boldChanged && !bold) || (blinkChanged && !blink)) {
    // Attributes only go off with a reset; count from the terminal default.
    params = "0;";
    fgChanged = fg != 7;
    bgChanged = bg != 0;
    boldChanged = bold;
    blinkChanged = blink;
  }
  if (boldChanged && bold) params += "1;";
  if (blinkChanged && blink) params += "5;";
  if (fgChanged) params += {'3', static_cast<char>('0' + fg), ';'};
  if (bgChanged) params += {'4', static_cast<char>('0' + bg), ';'};
  // Takes off the last semicolon. Going from 1F to 17 hex loses bold, so the reset comes first and
  // only the blue background is added: 0;44.
  if (!params.empty()) params.pop_back();
  return "\x1b[" + params + "m";
}

std::string AvatarCursor(int column, int row, int x, int y) {
  if (x == column && y == row + 1) return {kAvatarLead, 4};
  if (x == column && y == row - 1) return {kAvatarLead, 3};
  if (y == row && x == column + 1) return {kAvatarLead, 6};
  if (y == row && x == column - 1) return {kAvatarLead, 5};
  return {kAvatarLead, 8, static_cast<char>(y), static_cast<char>(x)};
}

std::string AnsiCursor(int column, int row, int x, int y, bool relative) {
  std::string esc = "\x1b[";
  std::string best = esc + std::to_string(y) + ";" + std::to_string(x) + "H";
  auto consider = [&best](std::string candidate) {
    // Only a strictly shorter candidate wins, so on a tie the absolute move tried first stays:
    // from row 3 to row 5 in column 1, ESC[5H is kept over ESC[2B.
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (x == 1) consider(esc + std::to_string(y) + "H");
  if (y == 1) consider(esc + ";" + std::to_string(x) + "H");
  if (x == 1 && y == 1) consider(esc + "H");
  if (!relative) return best;
  if (x == column) consider(esc + std::to_string(std::abs(y - row)) + (y < row ? "A" : "B"));
  if (y == row) consider(esc + std::to_string(std::abs(x - column)) + (x < column ? "D" : "C"));
  return best;
}

}  // namespace

Emulation CallerEmulation() {
  if (DoorState.AvatarOn) return Emulation::Avatar;
  if (DoorState.AnsiOn) return Emulation::Ansi;
  return Emulation::Plain;
}

std::string ColourSequence(uint8_t from, uint8_t to, Emulation emulation) {
  if (from == to || emulation == Emulation::Plain) return {};
  return emulation == Emulation::Avatar ? AvatarColour(from, to) : AnsiColour(from, to);
}

std::string CursorSequence(int column, int row, int x, int y, Emulation emulation, bool afterWrap) {
  if (column == x && row == y) return {};
  switch (emulation) {
    case Emulation::Avatar:
      return AvatarCursor(column, row, x, y);
    case Emulation::Ansi:
      return AnsiCursor(column, row, x, y, !afterWrap);
    case Emulation::Plain:
      break;
  }
  return {};
}

std::string PlainCursorText(int column, int row, int x, int y) {
  std::string text;
  // A line end also returns to column 1, so the blanks are counted from there: (10, 5) to (4, 7)
  // gives two line ends and three blanks. For a row above, only the column is moved.
  for (; row < y; ++row) {
    text += "\r\n";
    column = 1;
  }
  if (column < x) text.append(x - column, ' ');
  if (column > x) text.append(column - x, '\b');
  return text;
}

void SendColour() {
  Emulation emulation = CallerEmulation();
  if (emulation == Emulation::Plain || LocalColour() == DoorState.RemoteAttr) return;
  // An AVATAR colour command ends the terminal's insert mode, so the flag must follow.
  if (emulation == Emulation::Avatar) DoorState.AvatarInsertMode = false;
  SendString(ColourSequence(DoorState.RemoteAttr, LocalColour(), emulation));
  DoorState.RemoteAttr = LocalColour();
}

void SetForeground(uint8_t colour) {
  uint8_t attr = LocalColour();
  // Any bit above the low four asks for blinking, and the old blink bit is dropped in both cases:
  // on 97 hex, colour 14 gives 1E and colour 142 gives 9E.
  if (colour & 0xF0) {
    platform::SetTextAttr(static_cast<uint8_t>((attr & 0x70) | (colour & 15) | 0x80));
  } else {
    platform::SetTextAttr(static_cast<uint8_t>((attr & 0x70) | colour));
  }
  if (CallerGetsColour()) SendColour();
}

void SetBackground(uint8_t colour) {
  // Foreground and blink bits stay; the colour is cut to three bits so that it cannot reach the
  // blink bit, and 12 becomes 4.
  platform::SetTextAttr(static_cast<uint8_t>((LocalColour() & 0x8F) | (colour & 7) << 4));
  if (CallerGetsColour()) SendColour();
}

void LowIntensity() {
  platform::SetTextAttr(static_cast<uint8_t>(LocalColour() & ~8));
  if (CallerGetsColour()) SendColour();
}

void HighIntensity() {
  platform::SetTextAttr(static_cast<uint8_t>(LocalColour() | 8));
  if (CallerGetsColour()) SendColour();
}

uint8_t LocalAttr() {
  return LocalColour();
}

int WhereColumn() {
  return platform::WhereX();
}

int WhereRow() {
  return platform::WhereY();
}

bool StatusLineShown() {
  return platform::Screen.Window.Bottom < platform::kScreenRows - 2;
}

ScreenSave SaveScreenRect(int left, int top, int width, int height) {
  ScreenSave save;
  save.Cells = platform::SaveRect(left, top, width, height);
  save.CursorColumn = WhereColumn();
  save.CursorRow = WhereRow();
  save.RemoteAttr = DoorState.RemoteAttr;
  save.StatusPage = DoorState.ExitInfo.StatusLineMode;
  return save;
}

void RestoreScreenRect(const ScreenSave& save) {
  platform::RestoreRect(save.Cells);
  platform::GotoXY(save.CursorColumn, save.CursorRow);
  // Both attributes take the saved remote colour, so they agree and SendColour sends nothing until
  // the local colour changes.
  platform::SetTextAttr(save.RemoteAttr);
  DoorState.RemoteAttr = save.RemoteAttr;
  bool fullScreen =
      save.Cells.Width == platform::kScreenColumns && save.Cells.Height == platform::kScreenRows;
  // Only a full-screen restore brings back the status page, with 10 added to force the redraw even
  // if that page is current.
  if (fullScreen && DoorState.ShowStatusPageHook)
    DoorState.ShowStatusPageHook(save.StatusPage + 10);
}

void PutScreenText(int x, int y, std::string_view text) {
  // A row past 24 is a run-time error, but a negative place or a column past 79 is just ignored.
  if (y > 24) platform::RunError(platform::kScreenRowOutOfRange);
  if (x < 0 || y < 0 || x > 79) return;
  text = text.substr(0, std::min<size_t>(80, 80 - x));
  for (size_t i = 0; i < text.size(); ++i) {
    platform::PutCell(x + static_cast<int>(i), y,
                      platform::Cell{static_cast<uint8_t>(text[i]), platform::Screen.TextAttr});
  }
}

}  // namespace kit
