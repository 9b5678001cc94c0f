// libvterm behind PC cells: colours mapped back to PC numbers, and the PC's
// immediate wrap after column 80 when asked for.
#include "tests/e2e/pc_terminal.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>

namespace e2e {

namespace {

// Passes bytes one at a time to libvterm and reads its screen back as text cells with PC colour
// numbers. Feed also follows escape sequences and UTF-8 itself, through ByteTracker, to know when
// a character has been printed and a PC wrap is due. While libvterm parses, its callbacks note
// bells, cursor visibility and replies on the PcTerminal passed as user pointer. Cell does the
// conversion of colours and characters, and Row, Text and Snapshot are built on it. The waiting
// functions alternate between looking at the screen and calling pump, which has to feed the
// terminal for anything to change.
constexpr std::array<uint8_t, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int r, g, b;
};
// The position in this table is the PC colour number that NearestPcColour returns, so the order
// must not change.
constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Picks the entry with the smallest squared RGB distance; on a tie the lower number stays, because
// only a strictly smaller distance replaces it. For example 170,85,0 has distance 0 to entry 6.
uint8_t NearestPcColour(int r, int g, int b) {
  int best = 0, bestDistance = INT_MAX;
  for (int i = 0; i < 16; ++i) {
    const Rgb& p = kVgaPalette[i];
    int d = (p.r - r) * (p.r - r) + (p.g - g) * (p.g - g) + (p.b - b) * (p.b - b);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

// Default colours are tested first, since they stand for 7 on 0 whatever value libvterm holds for
// them. The colour is taken by value, so the RGB conversion below leaves the caller's cell
// untouched.
uint8_t PcColour(VTermScreen* screen, VTermColor colour, bool foreground) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) && foreground) return 7;
  if (VTERM_COLOR_IS_DEFAULT_BG(&colour) && !foreground) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    int idx = colour.indexed.idx;
    // ANSI and PC numbers have red and blue swapped in the low three bits, while bit 3 means
    // bright in both. Index 11 gives kAnsiToPc[3] + 8 = 14.
    return static_cast<uint8_t>(kAnsiToPc[idx & 7] + (idx & 8));
  }
  // Indexes from 16 up and true colours have no PC number of their own, so they go by their RGB
  // value.
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return NearestPcColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

// Encodes one code point in one to four bytes. U+2500 takes the three-byte branch and becomes E2
// 94 80.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Where a byte stands in the output: whether it completes a printed
// character (as opposed to a control or part of an escape sequence).
enum class ByteState { Ground, Escape, Csi, String, Utf8 };

// The steady clock keeps timeouts right when the system time is changed during a wait.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct ByteTracker {
  ByteState state = ByteState::Ground;
  int utf8Left = 0;
  bool stringEscape = false;

  // True when this byte completes a character that the terminal prints.
  bool Prints(uint8_t b) {
    switch (state) {
      case ByteState::Ground:
        if (b == 0x1B) {
          state = ByteState::Escape;
          return false;
        }
        if (b < 0x20 || b == 0x7F) return false;
        if (b >= 0xC0) {
          // The lead byte tells how many bytes follow: E2 sets 2, so the character counts as
          // printed at its third byte.
          utf8Left = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
          state = ByteState::Utf8;
          return false;
        }
        return true;
      case ByteState::Utf8:
        if (--utf8Left == 0) state = ByteState::Ground;
        return utf8Left == 0;
      case ByteState::Escape:
        state = b == '['                                       ? ByteState::Csi
                : b == ']' || b == 'P' || b == '_' || b == '^' ? ByteState::String
                                                               : ByteState::Ground;
        stringEscape = false;
        return false;
      case ByteState::Csi:
        // Parameter bytes such as digits and ';' lie below 0x40, so the sequence goes on until its
        // final byte.
        if (b >= 0x40 && b <= 0x7E) state = ByteState::Ground;
        return false;
      case ByteState::String:
        // A string ends at BEL or at ESC followed directly by a backslash; stringEscape remembers
        // that the previous byte was ESC.
        if (b == 0x07 || (stringEscape && b == '\\')) state = ByteState::Ground;
        stringEscape = b == 0x1B;
        return false;
    }
    return false;
  }
};

PcTerminal::PcTerminal(bool pcWrap, int columns, int rows)
    : pcWrap_(pcWrap), columns_(columns), rows_(rows), tracker_(std::make_unique<ByteTracker>()) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  // Static because libvterm keeps the pointer to this table instead of copying it.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = [](VTermProp prop, VTermValue* value,
                        void* user) { return OnTermProp(prop, value, user); },
      .bell = OnBell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // The alternate screen is not kept apart, so the last screen stays
  // readable after the door gives its terminal back.
  vterm_screen_enable_altscreen(screen_, 0);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(
      vt_, [](const char* s, size_t len, void* user) { OnOutput(s, len, user); }, this);
}

PcTerminal::~PcTerminal() {
  // Frees the screen and state along with the terminal, so screen_ needs no release of its own.
  vterm_free(vt_);
}

// Runs inside Feed, while libvterm is parsing. The view points into libvterm's buffer, so a
// handler that keeps the bytes must copy them. Without a handler the reply is dropped.
int PcTerminal::OnOutput(const char* s, size_t len, void* user) {
  auto* self = static_cast<PcTerminal*>(user);
  if (self->reply_) self->reply_(std::string_view(s, len));
  return 0;
}

// Takes int and void* so that the header can do without vterm.h; the cast back to VTermValue
// happens here.
int PcTerminal::OnTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<PcTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    self->cursorVisible_ = static_cast<VTermValue*>(value)->boolean;
  }
  return 1;
}

int PcTerminal::OnBell(void* user) {
  ++static_cast<PcTerminal*>(user)->bells_;
  return 1;
}

void PcTerminal::Feed(std::string_view bytes) {
  for (char c : bytes) {
    recent_ += c;
    if (recent_.size() > 4) recent_.erase(0, recent_.size() - 4);
    // Checked before the final J reaches libvterm, so the snapshot still holds the old screen.
    // Since recent_ outlives the call, a sequence split over two Feed calls is found too.
    if (recent_ == "\x1B[2J") {
      vterm_screen_flush_damage(screen_);
      beforeLastClear_ = Snapshot();
    }
    // Must be read before the write: libvterm leaves the cursor in column 80 both after a
    // character in column 79 and after one in column 80, so afterwards the two cases look alike.
    bool atLastColumn = pcWrap_ && CursorColumn() == columns_;
    vterm_input_write(vt_, &c, 1);
    // Prints has to stay on the left of &&, because the tracker must see every byte to keep its
    // state, also away from the last column.
    if (tracker_->Prints(static_cast<uint8_t>(c)) && atLastColumn) {
      vterm_input_write(vt_, "\r\n", 2);
    }
  }
  vterm_screen_flush_damage(screen_);
}

ScreenSnapshot PcTerminal::Snapshot() const {
  ScreenSnapshot shot;
  shot.Columns = columns_;
  shot.Rows = rows_;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) shot.Cells.push_back(Cell(column, row));
  }
  return shot;
}

ScreenCell ScreenSnapshot::Cell(int column, int row) const {
  if (column < 1 || row < 1 || column > Columns || row > Rows) return ScreenCell{};
  // Cells lie row by row: with 80 columns, column 3 of row 2 is index 82. The size check below
  // gives blanks for a snapshot that was never filled.
  size_t i = static_cast<size_t>((row - 1) * Columns + column - 1);
  return i < Cells.size() ? Cells[i] : ScreenCell{};
}

std::string ScreenSnapshot::Row(int row) const {
  std::string text;
  for (int column = 1; column <= Columns; ++column) text += Cell(column, row).Text;
  return text;
}

std::string ScreenSnapshot::Text() const {
  std::string text;
  for (int row = 1; row <= Rows; ++row) text += Row(row) + "\n";
  return text;
}

ScreenCell PcTerminal::Cell(int column, int row) const {
  VTermScreenCell cell;
  ScreenCell out;
  // VTermPos is 0-based with the row first. A position outside the screen fails here and yields
  // the default blank cell.
  if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell)) return out;
  out.Text.clear();
  if (cell.chars[0] == 0) {
    out.Text = std::string(1, ' ');
  } else {
    // A cell can hold a base character and its combining marks, so all of them are joined into one
    // text.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      AppendUtf8(out.Text, cell.chars[i]);
    }
  }
  out.Foreground = PcColour(screen_, cell.fg, true);
  out.Background = PcColour(screen_, cell.bg, false);
  // Bold brightens the default colour too, as on the PC: after ESC [0m,
  // ESC [1m is white. libvterm brightens only the eight ANSI colours.
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && cell.attrs.bold) out.Foreground = 15;
  // Comes after the bold rule, so that a brightened default foreground is what moves to the
  // background. Plain default colours, 7 on 0, become 0 on 7.
  if (cell.attrs.reverse) std::swap(out.Foreground, out.Background);
  out.Blink = cell.attrs.blink;
  return out;
}

std::string PcTerminal::Row(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) text += Cell(column, row).Text;
  return text;
}

std::string PcTerminal::Text() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += Row(row) + "\n";
  return text;
}

int PcTerminal::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int PcTerminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

// Looks before checking the time, so even a zero timeout gets one look. Rows are joined by "\n"
// with their blanks kept, so a phrase broken across two rows is not found.
bool WaitForScreenText(const PcTerminal& terminal, const PumpFn& pump, std::string_view text,
                       int timeoutMs) {
  int64_t until = NowMs() + timeoutMs;
  while (true) {
    if (terminal.Text().find(text) != std::string::npos) return true;
    if (NowMs() >= until) return false;
    // The last pump may have brought the text before the input ended, hence one more look.
    if (!pump(20)) return terminal.Text().find(text) != std::string::npos;
  }
}

bool WaitForScreenTextAt(const PcTerminal& terminal, const PumpFn& pump, int column, int row,
                         std::string_view text, int timeoutMs) {
  int64_t until = NowMs() + timeoutMs;
  auto shown = [&] {
    std::string line;
    // Collects the row cell by cell, because a UTF-8 character takes several bytes and a column is
    // no byte offset. A text that would run past column 80 does not match.
    for (int c = column; c <= 80; ++c) line += terminal.Cell(c, row).Text;
    return line.compare(0, text.size(), text) == 0;
  };
  while (true) {
    if (shown()) return true;
    if (NowMs() >= until) return false;
    if (!pump(20)) return shown();
  }
}

// Compares text alone, so a change of colour or cursor position does not count as movement.
void SettleScreen(const PcTerminal& terminal, const PumpFn& pump, int quietMs) {
  int64_t until = NowMs() + 5000;
  while (NowMs() < until) {
    std::string before = terminal.Text();
    if (!pump(quietMs)) return;
    if (terminal.Text() == before) return;
  }
}

// Needs i < keys.size(). ESC [ A gives 3 and ESC [ 5 ~ gives 4, while a lone ESC gives 1.
size_t KeyLength(std::string_view keys, size_t i) {
  if (keys[i] != '\x1B' || i + 1 >= keys.size() || keys[i + 1] != '[') return 1;
  size_t n = 2;
  while (i + n < keys.size() && !(keys[i + n] >= 0x40 && keys[i + n] <= 0x7E)) ++n;
  // Without the limit, a sequence cut off before its final byte would count one byte too many.
  return std::min(keys.size() - i, n + 1);
}

}  // namespace e2e
