// The page is the results screen drawn on a sink that keeps the parts the
// screen marks (heading, question, attribution, and per answer the votes,
// share, bar and text) instead of cells, and lays them out as HTML. What
// the screen does not show (an anonymous question's creator) never reaches
// the sink, so the page cannot show it either.
#include "tools/pollfile/html_bulletin.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "door/results.h"
#include "door/screen_helpers.h"
#include "door/screen_sink.h"
#include "tools/pollfile/bulletin.h"
#include "tools/tool_io/cp437_text.h"

namespace pollfile {

namespace {

constexpr std::string_view kStyle =
    "body{margin:0 auto;max-width:50em;padding:0 1em 2em;font-family:system-ui,sans-serif;"
    "line-height:1.4;color:#111;background:#fff}"
    "header p{margin:1em 0 0;color:#555;font-size:.9em}"
    "h1{font-size:1.4em}h2{font-size:1.15em;margin:2em 0 .5em}"
    "p{margin:.3em 0}.question{font-weight:bold}"
    "table{border-collapse:collapse;width:100%;margin-top:.8em}"
    "th,td{padding:.3em .5em;border-bottom:1px solid #ccc;text-align:left;vertical-align:top}"
    ".n{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}"
    ".bar{font-family:monospace;white-space:nowrap;color:#080}.bar span{color:#bbb}"
    "@media (max-width:30em){.bar{display:none}}";

// Each field holds CP437 bytes just as the screen wrote them, blanks, line ends and backspaces
// included; they are cleaned up and converted only when AddQuestion lays out the row.
struct AnswerRow {
  std::string Votes, Share, Bar, Text;
};

// Filled by one DrawResults call through a PartsSink, then read once by AddQuestion.
struct QuestionResults {
  std::string Heading, Question, Attribution;
  std::vector<AnswerRow> Answers;
};

// Keeps each part's CP437 text; decoration is dropped.
class PartsSink final : public door::ScreenSink {
 public:
  // Keeps a reference, so the results must outlive the sink.
  explicit PartsSink(QuestionResults& results) : results_(results) {}

  void SetForeground(uint8_t) override {}
  void SetBackground(uint8_t) override {}
  void ToColumn(int) override {}
  void Write(std::string_view text) override {
    // Text written before the first Begin, or within a decoration, has no target and is dropped.
    if (target_ != nullptr) target_->append(text);
  }
  // Goes through TypedAsShown first, then lands in the same target as any other text.
  void WriteTyped(std::string_view text) override { Write(TypedAsShown(text)); }
  void Begin(door::ScreenPart part) override {
    using door::ScreenPart;
    // The votes open a new answer row, and share, bar and text go to the last row. So the screen
    // must begin an answer's votes before its other parts; without a row there is nothing for them
    // to point to.
    if (part == ScreenPart::Votes) results_.Answers.emplace_back();
    // Taken after emplace_back, which may move the rows. That also leaves an older target_
    // dangling, so each case below must set it anew before the next Write.
    AnswerRow* row = results_.Answers.empty() ? nullptr : &results_.Answers.back();
    switch (part) {
      case ScreenPart::Decoration:
        target_ = nullptr;
        break;
      case ScreenPart::Heading:
        target_ = &results_.Heading;
        break;
      case ScreenPart::Question:
        target_ = &results_.Question;
        break;
      case ScreenPart::Attribution:
        target_ = &results_.Attribution;
        break;
      case ScreenPart::Votes:
        target_ = &row->Votes;
        break;
      case ScreenPart::Share:
        target_ = &row->Share;
        break;
      case ScreenPart::Bar:
        target_ = &row->Bar;
        break;
      case ScreenPart::Answer:
        target_ = &row->Text;
        break;
    }
  }

 private:
  QuestionResults& results_;
  // Points into results_, or is null while text is to be dropped.
  std::string* target_ = nullptr;
};

// Makes text fit for HTML content and double-quoted attributes: "a<b & c" becomes "a&lt;b &amp;
// c". It works bytewise on UTF-8, where these four ASCII characters never occur inside a longer
// sequence.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The screen's lines of a part, without the blanks around them.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  // With "  Ja \r\n\r\nNein" the lines start at 0, 7 and 9: the first is trimmed to "Ja", the
  // second is blank and skipped, the third ends at the text's size, 13. The next start, 15, ends
  // the loop.
  for (size_t start = 0; start <= text.size();) {
    size_t end = std::min(text.find("\r\n", start), text.size());
    std::string_view line = text.substr(start, end - start);
    size_t first = line.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      line = line.substr(first, line.find_last_not_of(' ') - first + 1);
      // Trimmed while still CP437, then converted, and escaped last. The lines are finished HTML,
      // so escaping them again would show the entities as text.
      lines.push_back(Escaped(tools::Cp437ToUtf8(line)));
    }
    start = end + 2;
  }
  return lines;
}

// The separator goes in unescaped, which is what lets callers pass "<br>" as a tag.
std::string Joined(std::string_view text, std::string_view between) {
  std::string out;
  for (const std::string& line : Lines(text)) {
    if (!out.empty()) out += between;
    out += line;
  }
  return out;
}

// The bar's cells as the screen ends up with them: the empty cells are
// written first, then the filled ones over them.
std::string BarCells(std::string_view bar) {
  // Replays the bar on a row of blanks. Two empty cells, two backspaces and one \xB2 move the
  // position 0, 1, 2, back to 0, then overwrite cell 0: one filled cell, then one empty cell and
  // blanks. A backspace at the left edge does nothing, and characters past the last cell are
  // dropped.
  std::string cells(door::kBarCells, ' ');
  size_t at = 0;
  for (char c : bar) {
    if (c == '\b') {
      if (at > 0) --at;
    } else if (at < cells.size()) {
      cells[at++] = c;
    }
  }
  // The filled part is the leading run of \xB2; finding no other character means the bar is full,
  // and no span is added.
  size_t filled = cells.find_first_not_of('\xB2');
  if (filled == std::string::npos) filled = cells.size();
  std::string html = tools::Cp437ToUtf8(cells.substr(0, filled));
  if (filled < cells.size())
    html += "<span>" + tools::Cp437ToUtf8(cells.substr(filled)) + "</span>";
  return html;
}

// The column titles go into the page as they are, so texts must hold them as UTF-8 fit for HTML;
// the question's own parts pass through Joined or BarCells.
void AddQuestion(std::string& page, const QuestionResults& q, int n, const door::DoorTexts& texts) {
  // Built from the question's own number, so ids are unique on the page and stay the same when
  // only one question is asked for. Both the section and the table take their label from the h2
  // with this id.
  std::string id = "frage" + std::to_string(n);
  page += "<section aria-labelledby=\"" + id + "\">\n";
  page += "<h2 id=\"" + id + "\">" + Joined(q.Heading, " ") + "</h2>\n";
  page += "<p class=\"question\">" + Joined(q.Question, "<br>") + "</p>\n";
  page += "<p>" + Joined(q.Attribution, " ") + "</p>\n";
  page += "<table aria-labelledby=\"" + id + "\">\n<thead><tr><th scope=\"col\" class=\"n\">" +
          std::string(texts.VotesColumn) + "</th><th scope=\"col\" class=\"n\">" +
          std::string(texts.ShareColumn) + "</th><td class=\"bar\" aria-hidden=\"true\"></td>" +
          "<th scope=\"col\">" + std::string(texts.AnswerColumn) + "</th></tr></thead>\n<tbody>\n";
  for (const AnswerRow& a : q.Answers) {
    // The bar cell is hidden from screen readers because the share beside it already gives the
    // value as text.
    page += "<tr><td class=\"n\">" + Joined(a.Votes, "") + "</td><td class=\"n\">" +
            Joined(a.Share, "") + " %</td><td class=\"bar\" aria-hidden=\"true\">" +
            BarCells(a.Bar) + "</td><td>" + Joined(a.Text, "<br>") + "</td></tr>\n";
  }
  page += "</tbody>\n</table>\n</section>\n";
}

}  // namespace

// A question number outside 1 to QuestionCount gives a complete page without any question section.
std::string HtmlBulletin(const PollSnapshot& poll, int question, const door::DoorTexts& texts) {
  // Passed through Joined like the screen's parts, so it is trimmed, UTF-8 and escaped before it
  // goes into both the title and the header.
  std::string banner = Joined(texts.TitleBanner, "");
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"" + std::string(texts.PageLanguage) +
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      std::string(texts.PageTitle) + ": " + banner + "</title>\n<style>" + std::string(kStyle) +
      "</style>\n</head>\n<body>\n<header><p>" + banner + "</p></header>\n<main>\n<h1>" +
      std::string(texts.PageTitle) + "</h1>\n";
  for (int n = 1; n <= poll.QuestionCount(); ++n) {
    if (question != 0 && n != question) continue;
    // Fresh for each question: the sink only appends, so a reused one would carry the previous
    // question's text and rows along.
    QuestionResults results;
    PartsSink sink(results);
    door::DrawResults(sink, poll.Records[n - 1], n, poll.Settings.MultiLineAllowed, texts);
    AddQuestion(page, results, n, texts);
  }
  return page + "</main>\n</body>\n</html>\n";
}

}  // namespace pollfile
