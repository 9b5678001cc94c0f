// The bulletin is drawn in two steps: the results are laid out on cells as
// the door's screen holds them (the PC console's rules: a character in
// column 80 moves on to the next row at once), then each page of cells is
// written out with the kit's colour sequences for the form asked for.
#include "tools/pollfile/bulletin.h"

#include <array>
#include <vector>

#include "door/results.h"
#include "door/screen_helpers.h"
#include "door/screen_sink.h"
#include "kit/bbs/text_format.h"

namespace pollfile {

namespace {

using door::kLightGrey;

constexpr int kColumns = 80;
constexpr int kTitleRows = 3;

struct Cell {
  uint8_t Char = ' ';
  uint8_t Attr = 7;
};
using Row = std::array<Cell, kColumns>;

// Cells written the way the PC console writes them, as many rows as the
// text needs; the row each answer starts on is noted, as a page may end
// there.
class Canvas final : public door::ScreenSink {
 public:
  void SetForeground(uint8_t colour) override {
    attr_ = static_cast<uint8_t>((attr_ & 0x70) | (colour & 0x0F));
  }
  void SetBackground(uint8_t colour) override {
    attr_ = static_cast<uint8_t>((attr_ & 0x8F) | (colour & 0x07) << 4);
  }
  void ToColumn(int column) override { column_ = column; }
  void Begin(door::ScreenPart part) override {
    if (part == door::ScreenPart::Votes) answerRows_.push_back(row_);
  }

  void Write(std::string_view text) override {
    for (char c : text) {
      if (c == '\r') {
        column_ = 1;
      } else if (c == '\n') {
        ++row_;
      } else if (c == '\b') {
        if (column_ > 1) --column_;
      } else {
        At(column_, row_) = Cell{static_cast<uint8_t>(c), attr_};
        if (++column_ > kColumns) {
          column_ = 1;
          ++row_;
        }
      }
    }
  }
  void WriteTyped(std::string_view text) override { Write(TypedAsShown(text)); }

  int RowNumber() const { return row_; }
  const std::vector<int>& AnswerRows() const { return answerRows_; }
  // Every row up to the last one written to.
  const std::vector<Row>& Rows() const { return rows_; }

 private:
  Cell& At(int column, int row) {
    if (rows_.size() < static_cast<size_t>(row)) rows_.resize(row);
    return rows_[row - 1][column - 1];
  }
  std::vector<Row> rows_;
  std::vector<int> answerRows_;
  int column_ = 1, row_ = 1;
  uint8_t attr_ = kLightGrey;
};

// The results of question n below the title bar; breaks[r] is set where a
// page may end before row r (between the answers).
std::vector<Row> LayOutResults(const PollSnapshot& poll, int n, const door::DoorTexts& texts,
                               std::vector<bool>& breaks) {
  Canvas canvas;
  door::DrawResults(canvas, poll.Records[n - 1], n, poll.Settings.MultiLineAllowed, texts);
  std::vector<Row> rows = canvas.Rows();
  breaks.assign(rows.size() + 1, false);
  for (int start : canvas.AnswerRows()) breaks[start - 1] = true;
  // After the last answer: its blank row and the rule stay together.
  breaks[rows.size() - 2] = true;
  breaks[rows.size()] = true;
  return rows;
}

// Pages of rows as bytes, each row from column 1 up to its last cell that
// shows anything; a row that fills column 80 needs no line end, the cursor
// is on the next row already. No page clears the screen: a BBS pages a
// display file by counting its lines and does not stop before a clear, so
// a clear would wipe a page before anyone read it. Each page scrolls in
// below the last instead, a screenful at a time.
//
// The rows are written so that a BBS's pager (the kit's counts a line at
// each line feed and each time its column count, one per byte, escape
// codes included, reaches 80) counts each row once: an ANSI row whose
// bytes would reach 80 goes back to column 1 and forward to where it was,
// which starts the count anew; a row that fills column 80 is written out
// in full (never as an AVATAR run), as its characters make it a line.
class PageWriter {
 public:
  explicit PageWriter(kit::Emulation form) : form_(form) {
    if (form_ == kit::Emulation::Ansi) {
      Put("\x1B[0m");
      attr_ = kLightGrey;
    }
  }

  void Page(const std::vector<Row>& rows) {
    for (const Row& row : rows) WriteRow(row);
  }
  std::string Bytes() && { return std::move(out_); }

 private:
  // Plain text has no colours: only characters show there.
  bool Shows(const Cell& cell) const {
    return cell.Char != ' ' || (form_ != kit::Emulation::Plain && (cell.Attr & 0x70) != 0);
  }

  void WriteRow(const Row& row) {
    int last = kColumns;
    while (last > 0 && !Shows(row[last - 1])) --last;
    bool full = last == kColumns;
    // The row starts at column 1 (after a line end or a full row): a
    // carriage return there only starts the pager's count anew.
    if (counted_ != 1) Put("\r");
    column_ = 1;
    for (int i = 0; i < last;) {
      const Cell& cell = row[i];
      int run = 1;
      while (i + run < last && row[i + run].Char == cell.Char && Looks(row[i + run], cell)) ++run;
      // A blank looks the same in any foreground: keep the one in use.
      uint8_t attr = cell.Char == ' ' && (attr_ & 0x70) == (cell.Attr & 0x70) ? attr_ : cell.Attr;
      KeepCount(kit::ColourSequence(attr_, attr, form_), full);
      if (form_ != kit::Emulation::Plain) attr_ = attr;
      if (form_ == kit::Emulation::Avatar && run > 2 && !full) {
        KeepCount({'\x19', static_cast<char>(cell.Char), static_cast<char>(run)}, full);
        column_ += run;
      } else {
        for (int k = 0; k < run; ++k, ++column_) {
          KeepCount(std::string(1, static_cast<char>(cell.Char)), full);
        }
      }
      i += run;
    }
    if (!full) Put("\r\n");
  }

  // Bytes for the cells of a row; in an ANSI row that does not fill column
  // 80, first back to column 1 and forward again where they would bring the
  // pager's count to 80 before the line end.
  void KeepCount(const std::string& bytes, bool full) {
    if (form_ == kit::Emulation::Ansi && !full && counted_ + bytes.size() >= kColumns) {
      Put("\r");
      if (column_ > 1) Put("\x1B[" + std::to_string(column_ - 1) + "C");
    }
    Put(bytes);
  }

  // The bytes, with the pager's column count.
  void Put(std::string_view bytes) {
    for (char c : bytes) {
      if (counted_ >= kColumns) counted_ = 0;  // a line counted
      if (c == '\r') {
        counted_ = 1;
      } else if (c != '\n') {
        ++counted_;
      }
    }
    out_ += bytes;
  }

  // Two cells that show alike: the same background, and for a character
  // the same foreground and blink too.
  static bool Looks(const Cell& a, const Cell& b) {
    if (a.Char == ' ') return (a.Attr & 0x70) == (b.Attr & 0x70);
    return a.Attr == b.Attr;
  }

  kit::Emulation form_;
  std::string out_;
  // Unknown at the start: the first cell sets its colour in full.
  uint8_t attr_ = 0xFF;
  int column_ = 1;      // of the next cell, on the caller's screen
  size_t counted_ = 1;  // the pager's column count
};

}  // namespace

std::string TypedAsShown(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<uint8_t>(c) < 32) c = ' ';
  }
  return shown;
}

std::string DrawBulletin(const PollSnapshot& poll, int question, kit::Emulation form,
                         const door::DoorTexts& texts) {
  Canvas title;
  door::DrawTitleRows(title, true, texts);
  const std::vector<Row> titleRows = title.Rows();
  // A page's last row stays blank: the pager counts a full row before its
  // last character, and would ask "more" in the middle of it.
  int bodyRows = kPageRows - kTitleRows - 1;
  std::vector<std::vector<Row>> pages;
  for (int n = 1; n <= poll.QuestionCount(); ++n) {
    if (question != 0 && n != question) continue;
    std::vector<bool> breaks;
    std::vector<Row> rows = LayOutResults(poll, n, texts, breaks);
    for (size_t start = 0; start < rows.size();) {
      // As many rows as fit, ending where an answer ends when one does.
      size_t end = std::min(rows.size(), start + static_cast<size_t>(bodyRows));
      size_t cut = end;
      while (cut > start && !breaks[cut]) --cut;
      if (cut > start) end = cut;
      std::vector<Row> page = titleRows;
      page.insert(page.end(), rows.begin() + static_cast<long>(start),
                  rows.begin() + static_cast<long>(end));
      pages.push_back(std::move(page));
      start = end;
    }
  }
  PageWriter writer(form);
  for (std::vector<Row>& page : pages) {
    // Blank rows fill a page up, so the next one starts a screen of its own.
    if (&page != &pages.back()) page.resize(kPageRows);
    writer.Page(page);
  }
  return std::move(writer).Bytes();
}

}  // namespace pollfile
