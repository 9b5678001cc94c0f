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
constexpr uint8_t kFormFeed = 12;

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
  // A control byte would act on the terminal that shows the bulletin, so
  // it shows as a blank.
  void WriteTyped(std::string_view text) override {
    std::string shown(text);
    for (char& c : shown) {
      if (static_cast<uint8_t>(c) < 32) c = ' ';
    }
    Write(shown);
  }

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

// One page of rows as bytes: a clear screen, then each row from column 1
// up to its last cell that shows anything. A row that fills column 80 needs
// no line end, the cursor is on the next row already.
class PageWriter {
 public:
  explicit PageWriter(kit::Emulation form) : form_(form) {}

  void Page(const std::vector<Row>& rows) {
    if (form_ == kit::Emulation::Ansi) {
      out_ += "\x1B[0m\x1B[2J\x1B[H";
      attr_ = kLightGrey;
    } else {
      out_ += static_cast<char>(kFormFeed);
      attr_ = 3;  // the colour an AVATAR terminal clears to
    }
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
    for (int i = 0; i < last;) {
      const Cell& cell = row[i];
      int run = 1;
      while (i + run < last && row[i + run].Char == cell.Char && Looks(row[i + run], cell)) ++run;
      // A blank looks the same in any foreground: keep the one in use.
      uint8_t attr = cell.Char == ' ' && (attr_ & 0x70) == (cell.Attr & 0x70) ? attr_ : cell.Attr;
      out_ += kit::ColourSequence(attr_, attr, form_);
      if (form_ != kit::Emulation::Plain) attr_ = attr;
      if (form_ == kit::Emulation::Avatar && run > 2) {
        out_ += {'\x19', static_cast<char>(cell.Char), static_cast<char>(run)};
      } else {
        out_.append(static_cast<size_t>(run), static_cast<char>(cell.Char));
      }
      i += run;
    }
    if (last < kColumns) out_ += "\r\n";
  }

  // Two cells that show alike: the same background, and for a character
  // the same foreground and blink too.
  static bool Looks(const Cell& a, const Cell& b) {
    if (a.Char == ' ') return (a.Attr & 0x70) == (b.Attr & 0x70);
    return a.Attr == b.Attr;
  }

  kit::Emulation form_;
  std::string out_;
  uint8_t attr_ = kLightGrey;
};

}  // namespace

std::string DrawBulletin(const PollSnapshot& poll, int question, kit::Emulation form,
                         const door::DoorTexts& texts) {
  Canvas title;
  door::DrawTitleRows(title, true, texts);
  const std::vector<Row> titleRows = title.Rows();
  int bodyRows = kPageRows - kTitleRows;
  PageWriter writer(form);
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
      writer.Page(page);
      start = end;
    }
  }
  return std::move(writer).Bytes();
}

}  // namespace pollfile
