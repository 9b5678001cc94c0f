// What the caller sees equals what the sysop sees: the bytes an ANSI caller
// received, rendered by libvterm, match the local screen cell by cell
// (characters and colours); an AVATAR caller gets the expected bytes.
#include <vterm.h>

#include <array>
#include <utility>

#include "kit/terminal/caller_line.h"
#include "kit/terminal/services.h"
#include "kit/terminal/terminal_emulation.h"

namespace kit {
namespace {

// Checks that the door's local screen and a real terminal emulator end up with the same picture. A
// test draws through the kit, then ExpectSameScreens takes the bytes waiting on the socket, feeds
// them to CallerScreen and compares each cell with the local one. The emulator counts colours in
// ANSI order and the local screen in PC order, so cells are converted to PC attributes first. The
// AVATAR test goes round the emulator and compares the raw bytes.
constexpr std::array<uint8_t, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The caller's terminal: libvterm fed with everything received.
class CallerScreen {
 public:
  CallerScreen() : vt_(vterm_new(platform::kScreenRows, platform::kScreenColumns)) {
    // The door sends single-byte characters; in UTF-8 mode bytes from 0x80 up would be taken as
    // parts of longer sequences.
    vterm_set_utf8(vt_, 0);
    // The screen belongs to the terminal and goes with it in vterm_free, so the destructor has one
    // thing to release.
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~CallerScreen() { vterm_free(vt_); }
  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  platform::Cell At(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    // A cell never written holds 0 in libvterm but a space on the local screen.
    uint8_t ch = cell.chars[0] == 0 ? ' ' : static_cast<uint8_t>(cell.chars[0]);
    // Colours that are default or not indexed stay at grey on black, attribute 7.
    int fg = 7, bg = 0;
    if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
      fg = cell.fg.indexed.idx;
    }
    if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
      bg = cell.bg.indexed.idx;
    }
    if (cell.attrs.reverse) std::swap(fg, bg);
    // Bold and the bright palette entries both become PC bit 8. Bold yellow on blue is fg 3 and bg
    // 4: kAnsiToPc gives 6 and 1, so the attribute is 6 | 8 | 0x10 = 0x1E.
    int attr = kAnsiToPc[fg & 7] | ((fg & 8) || cell.attrs.bold ? 8 : 0) | kAnsiToPc[bg & 7] << 4 |
               (cell.attrs.blink ? 0x80 : 0);
    return platform::Cell{ch, static_cast<uint8_t>(attr)};
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

class CallerScreenTest : public CallerLine {
 protected:
  void ExpectSameScreens() {
    caller_.Feed(Received());
    int differences = 0;
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        platform::Cell local = CellAt(column, row), remote = caller_.At(column, row);
        // Every difference is counted, but only the first five are printed, so a shifted screen
        // does not flood the log.
        if (local != remote && ++differences <= 5) {
          ADD_FAILURE() << "cell " << column << "," << row << ": local '" << local.Char << "' "
                        << int(local.Attr) << ", caller '" << remote.Char << "' "
                        << int(remote.Attr);
        }
      }
    }
    EXPECT_EQ(differences, 0);
  }
  // Hides the base class's caller_ descriptor; Received still uses that one, since it is compiled
  // in the base class.
  CallerScreen caller_;
};

TEST_F(CallerScreenTest, DoorScreensLookTheSameToTheCaller) {
  ClearScreen();
  SetForeground(14);
  SetBackground(1);
  Write(" Abstimmung ");
  SetBackground(0);
  MoveCursor(10, 5);
  SetForeground(10);
  Write("Frage 1");
  SetForeground(7);
  Write(": wer?\r\n");
  MoveCursor(30, 8);
  // 0x8C is light red, 12, with the blink bit 0x80.
  SetForeground(0x8C);
  Write("blinkt");
  SetForeground(15);
  Write(" hell");
  SetForeground(3);
  Write(" dunkel");
  MoveCursor(1, 12);
  RepeatChar('-', 40);
  MoveCursor(5, 14);
  Write("wird geloescht");
  MoveCursor(9, 14);
  ClearToEndOfLine();
  // Three moves with no text between them: only the last decides where "hier" lands, however the
  // door shortens the moves.
  MoveCursor(70, 3);
  MoveCursor(70, 2);
  MoveCursor(60, 2);
  Write("hier");
  ExpectSameScreens();
}

TEST_F(CallerScreenTest, AnsiAndCodesInTheTextLookTheSame) {
  ClearScreen();
  SetForeground(7);
  Write("\x1b[2;40HANSI im Text \x1b[1;31mrot\x1b[0m normal\x1b[44m blau\x1b[0m");
  Write("\x1b[6;1H\x1b[32mgruen\x1b[5C\x1b[1mhell\x1b[0m\x1b[10;10Hweg");
  Write("`G20,8:`F12:Code`F7: `X+3:x`Y+2:y`a30:z`a7:");
  // Eighty characters end exactly in the last column, so both sides must agree on when "weiter"
  // wraps.
  Write("\x1b[12;1H" + std::string(80, '=') + "weiter");
  ExpectSameScreens();
}

TEST_F(CallerScreenTest, ColourResetsLineInsertsAndTheScreenEdgeLookTheSame) {
  ClearScreen();
  // 0x9E holds the blink bit and background bits besides foreground 14, and a separate background
  // call follows.
  SetForeground(0x9E);
  SetBackground(4);
  Write("A");
  SetForeground(2);
  Write("B");
  SetBackground(0);
  SetForeground(0x8B);
  Write("C");
  LowIntensity();
  Write("D");
  HighIntensity();
  Write("E");
  SetForeground(7);
  Write("F\r\n");
  // Inserting two lines at row 3 pushes "xyz" from row 5 to 7, where the delete removes it;
  // "row10" goes down to row 12 and back up to 11.
  Write("\x1b[5;5Hxyz\x1b[10;1Hrow10\x1b[3;1H\x1b[2L\x1b[7;1H\x1b[M");
  SetBackground(1);
  MoveCursor(10, 15);
  ClearToEndOfLine();
  SetBackground(0);
  // From column 70 eleven characters fit, so the other four of the fifteen have to wrap.
  Write("\x1b[20;70H" + std::string(15, 'w'));
  MoveCursor(80, 25);
  MoveCursor(1, 24);
  Write("end\x1b[1;33;44mmix\x1b[0m\x1b[7mrev\x1b[27mn");
  ExpectSameScreens();
}

TEST_F(CallerScreenTest, ScrollingLooksTheSame) {
  ClearScreen();
  SetForeground(7);
  for (int i = 1; i <= 30; ++i) Write("Zeile " + std::to_string(i) + "\r\n");
  Write("Ende");
  ExpectSameScreens();
  // libvterm counts rows and columns from 0, the kit from 1.
  VTermPos pos = caller_.Cursor();
  EXPECT_EQ(pos.row + 1, WhereRow());
  EXPECT_EQ(pos.col + 1, WhereColumn());
}

TEST_F(CallerScreenTest, AnAvatarCallerGetsAvatarCodes) {
  StartCall(CallerTerminal::Avatar);
  ClearScreen();
  SetForeground(14);
  MoveCursor(10, 5);
  Write("Hallo");
  MoveCursor(15, 6);
  SetForeground(0x8F);
  RepeatChar('*', 5);
  ClearToEndOfLine();
  // The move to 10,5 is sent as row 5, then column 10. "Hallo" leaves the cursor at column 15, so
  // the move to 15,6 needs just the one-row-down code. Attribute 0x8F goes out as colour 15
  // followed by a blink code, and the five stars as one repeat code.
  EXPECT_EQ(Received(), std::string(":\b \b\x16\x01\x03\x0C"
                                    "\x16\x01\x0E"
                                    "\x16\x08\x05\x0A"
                                    "Hallo"
                                    "\x16\x04"
                                    "\x16\x01\x0F\x16\x02"
                                    "\x19*\x05"
                                    "\x16\x07"));
  EXPECT_EQ(Row(5), "         Hallo");
  EXPECT_EQ(Row(6), "              *****");
  EXPECT_EQ(CellAt(10, 5).Attr, 14);
  EXPECT_EQ(CellAt(15, 6).Attr, 0x8F);
}

}  // namespace
}  // namespace kit
