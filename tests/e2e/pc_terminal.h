// A terminal emulator (libvterm) that reads what the door writes and shows
// it as cells of PC characters and PC colours. With PC wrapping, a character
// written into column 80 moves the cursor to the next row at once, as the
// PC console and BBS terminals do, instead of xterm's deferred wrap.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

struct ByteTracker;

struct ScreenCell {
  std::string Text = " ";  // UTF-8, one character
  uint8_t Foreground = 7;  // PC colour numbers 0-15
  uint8_t Background = 0;
  bool Blink = false;
  // The PC attribute byte these make.
  uint8_t Attr() const {
    return static_cast<uint8_t>((Blink ? 0x80 : 0) | (Background & 7) << 4 | Foreground);
  }
};

// The cells of a whole screen at one moment.
struct ScreenSnapshot {
  int Columns = 80;
  int Rows = 25;
  std::vector<ScreenCell> Cells;  // row by row
  // 1-based; a blank outside the screen.
  ScreenCell Cell(int column, int row) const;
  std::string Row(int row) const;  // UTF-8, trailing blanks kept
  std::string Text() const;        // every row, each ended by "\n"
};

class PcTerminal {
 public:
  explicit PcTerminal(bool pcWrap, int columns = 80, int rows = 25);
  ~PcTerminal();
  PcTerminal(const PcTerminal&) = delete;
  PcTerminal& operator=(const PcTerminal&) = delete;

  void Feed(std::string_view bytes);
  // Where the terminal's own answers (to status queries) go.
  void OnReply(std::function<void(std::string_view)> reply) { reply_ = std::move(reply); }

  // 1-based, as the door counts.
  ScreenCell Cell(int column, int row) const;
  std::string Row(int row) const;  // UTF-8, trailing blanks kept
  std::string Text() const;        // every row, each ended by "\n"
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  int Bells() const { return bells_; }
  ScreenSnapshot Snapshot() const;
  // The screen just before the last "clear screen" (ESC [2J): after the
  // door has blanked its terminal on the way out, what it showed last.
  const ScreenSnapshot& BeforeLastClear() const { return beforeLastClear_; }

 private:
  static int OnOutput(const char* s, size_t len, void* user);
  static int OnTermProp(int prop, void* value, void* user);
  static int OnBell(void* user);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool pcWrap_;
  int columns_;
  int rows_;
  bool cursorVisible_ = true;
  int bells_ = 0;
  std::unique_ptr<ByteTracker> tracker_;
  std::string recent_;  // the last bytes fed, to spot ESC [2J
  ScreenSnapshot beforeLastClear_;
  std::function<void(std::string_view)> reply_;
};

// Reads more of a terminal's input for up to ms; false once it has ended.
using PumpFn = std::function<bool(int ms)>;

// Waits, pumping, until the screen shows the text (UTF-8) anywhere, or at
// (column, row); false after the timeout (real milliseconds).
bool WaitForScreenText(const PcTerminal& terminal, const PumpFn& pump, std::string_view text,
                       int timeoutMs);
bool WaitForScreenTextAt(const PcTerminal& terminal, const PumpFn& pump, int column, int row,
                         std::string_view text, int timeoutMs);
// Pumps until the screen stays the same for quietMs (5 s at most).
void SettleScreen(const PcTerminal& terminal, const PumpFn& pump, int quietMs);

// The length of the key that starts at keys[i]: a whole escape sequence
// (ESC [ to its final byte), else one byte. Keys are typed one at a time, so
// that a sequence is never split from or glued to its neighbours by timing.
size_t KeyLength(std::string_view keys, size_t i);

}  // namespace e2e
