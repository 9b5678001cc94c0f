// The results screen: per answer the votes, the share, a ten-cell bar and
// the answer on a blue field; and the results view of the main menu.
#include "door/results.h"

#include <string>

#include "door/door_session.h"
#include "door/question_list.h"
#include "door/question_prompt.h"
#include "door/screen_helpers.h"
#include "door/texts.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

// Draws a question's results on a ScreenSink and runs the loop that leads there. RunResultsView
// asks for a number, loads the record, checks that the caller has voted and then calls
// ShowResults, which passes the shared Question and Session.QuestionNo to DrawResults. DrawResults
// works from its arguments alone, so the same drawing serves other sinks; its helpers run from top
// to bottom, each going on where the last left the cursor.
constexpr char kLightShade = '\xB0';  // ░
constexpr char kDarkShade = '\xB2';   // ▓
// The blue field of an answer's first line on its results row.
constexpr int kAnswerFieldColumn = 37;
constexpr int kAnswerFieldWidth = 43;
// Where an answer's further lines start.
constexpr int kAnswerIndent = 20;

uint8_t CountColour(uint16_t votes) {
  if (votes == 0) return kLightGrey;
  return votes < 5 ? kYellow : kGreen;
}

// The heading, underlined up to one past the number's two columns.
void DrawHeading(ScreenSink& sink, int n, const DoorTexts& texts) {
  sink.Begin(ScreenPart::Heading);
  sink.Write(std::string(texts.ResultsOfQuestion) + kit::NumberText(n, 2));
  sink.Begin(ScreenPart::Decoration);
  sink.WriteLine();
  sink.WriteLine(std::string(texts.ResultsOfQuestion.size() + 1, kLineChar) + "-");
  sink.WriteLine();
}

// The question in double quotes; further lines each indented by a blank.
void DrawQuotedQuestion(ScreenSink& sink, const std::vector<std::string>& lines) {
  sink.Begin(ScreenPart::Question);
  sink.SetForeground(kGreen);
  sink.Write("\"");
  sink.WriteTyped(lines[0]);
  // A single line leaves the cursor right behind the closing quote; several lines finish with a
  // line end.
  if (lines.size() == 1) {
    sink.Write("\"");
    return;
  }
  sink.WriteLine();
  for (size_t i = 1; i < lines.size(); ++i) {
    sink.Write(" ");
    sink.WriteTyped(lines[i]);
    sink.WriteLine(i + 1 == lines.size() ? "\"" : "");
  }
}

void DrawAttribution(ScreenSink& sink, const QuestionRecord& q, const DoorTexts& texts) {
  auto date = [&] {
    sink.SetForeground(kYellow);
    sink.WriteTyped(ShownDate(q.CreationDate, texts));
    sink.SetForeground(kLightGrey);
  };
  sink.Begin(ScreenPart::Attribution);
  sink.SetForeground(kLightGrey);
  // A Named record with an empty Creator is drawn like an anonymous one.
  if (q.Named && !q.Creator.empty()) {
    sink.Write(texts.Asks);
    sink.WriteTyped(q.Creator);
    sink.Write(texts.On);
    date();
    sink.WriteLine(texts.DateEnd);
  } else {
    sink.WriteLine(texts.UnknownAsks);
    date();
    sink.Write(texts.DateEnd);
    sink.SetForeground(kGreen);
  }
}

void DrawRedRule(ScreenSink& sink) {
  sink.Begin(ScreenPart::Decoration);
  sink.SetForeground(kRed);
  sink.Write(std::string(80, kLineChar));
  sink.SetForeground(kLightGrey);
  sink.WriteLine();
}

// One answer (1-based): count, share and bar from column 1, the answer's
// first line on the blue field, further lines below it.
void DrawAnswerRow(ScreenSink& sink, const QuestionRecord& q, int answer, const DoorTexts& texts) {
  uint16_t votes = q.Votes[answer - 1];
  int percent = SharePercent(votes, q.TotalVotes);
  sink.Begin(ScreenPart::Decoration);
  sink.SetForeground(kLightGrey);
  sink.Write(" (");
  sink.Begin(ScreenPart::Votes);
  sink.SetForeground(CountColour(votes));
  sink.Write(kit::NumberText(votes, 3));
  sink.Begin(ScreenPart::Decoration);
  sink.SetForeground(kLightGrey);
  sink.Write(texts.Votes);
  sink.Begin(ScreenPart::Share);
  sink.SetForeground(votes == 0 ? kLightRed : kGreen);
  sink.Write(kit::NumberText(percent, 3));
  sink.Begin(ScreenPart::Decoration);
  sink.SetForeground(kLightGrey);
  sink.Write("%)  ");
  // Ten empty cells, back to the first, and the filled ones over them.
  sink.Begin(ScreenPart::Bar);
  sink.SetForeground(kLightGrey);
  // The backspaces return to the bar's first cell, so dark cells replace light ones: 47 percent
  // shows four dark cells, then six light ones.
  sink.Write(std::string(kBarCells, kLightShade) + std::string(kBarCells, '\b'));
  sink.SetForeground(kLightGreen);
  sink.Write(std::string(FilledCells(percent), kDarkShade));

  std::vector<std::string> lines = ShownAnswerLines(q, answer);
  sink.Begin(ScreenPart::Decoration);
  sink.SetBackground(kBlue);
  // Below 100 percent the cursor still stands inside the bar, so the field is reached by column.
  // Its 43 blanks cover columns 37 to 79; the second move puts the answer over them.
  sink.ToColumn(kAnswerFieldColumn);
  sink.Write(std::string(kAnswerFieldWidth, ' '));
  sink.ToColumn(kAnswerFieldColumn);
  sink.SetForeground(kLightCyan);
  sink.Begin(ScreenPart::Answer);
  sink.WriteTyped(lines[0]);
  sink.WriteLine();
  // Without this the indent and the further lines would be drawn on blue as well.
  sink.SetBackground(kBlack);
  sink.SetForeground(kLightGrey);
  for (size_t i = 1; i < lines.size(); ++i) {
    sink.Begin(ScreenPart::Decoration);
    sink.Write(std::string(kAnswerIndent, ' '));
    sink.Begin(ScreenPart::Answer);
    sink.WriteTyped(lines[i]);
    sink.WriteLine();
  }
}

}  // namespace

// Multiplies before dividing; the largest product, 65535 * 100 = 6553500, fits 32 bits. 2 of 3
// votes give 66, and three answers with one vote each show 33 apiece, 99 in all.
int SharePercent(uint16_t votes, uint16_t totalVotes) {
  if (totalVotes == 0) return 0;
  return static_cast<int>(int32_t{votes} * 100 / totalVotes);
}

// 9 percent fills no cell, 99 fills nine. DrawAnswerRow uses the result as a string length, so the
// limits matter: 15 votes on a total of 10 give 150 percent but ten cells, and a negative length
// would become a huge one.
int FilledCells(int percent) {
  int cells = percent / 10;
  return cells < 0 ? 0 : cells > kBarCells ? kBarCells : cells;
}

// Bounds the loop in DrawResults, whose answer number indexes Votes and Answers.
int AnswerSlots(const QuestionRecord& question) {
  return question.AnswerCount < kMaxAnswers ? question.AnswerCount : kMaxAnswers;
}

// The first line is included even when empty, so lines[0] exists for the drawing. Further lines
// are tested one by one: the third is shown even if the second is empty.
std::vector<std::string> ShownQuestionLines(const QuestionRecord& question, bool multiLineAllowed) {
  std::vector<std::string> lines = {question.QuestionText[0]};
  if (multiLineAllowed) {
    for (int i = 1; i < 3; ++i) {
      if (!question.QuestionText[i].empty()) lines.push_back(question.QuestionText[i]);
    }
  }
  return lines;
}

// Here the third line depends on the second: A, empty, C gives A alone. The answer number must be
// at least 1, as it is reduced by one for the index.
std::vector<std::string> ShownAnswerLines(const QuestionRecord& question, int answer) {
  const AnswerText& text = question.Answers[answer - 1];
  std::vector<std::string> lines = {text[0]};
  if (question.MultiLine && !text[1].empty()) {
    lines.push_back(text[1]);
    if (!text[2].empty()) lines.push_back(text[2]);
  }
  return lines;
}

void DrawResults(ScreenSink& sink, const QuestionRecord& question, int n, bool multiLineAllowed,
                 const DoorTexts& texts) {
  DrawHeading(sink, n, texts);
  DrawQuotedQuestion(sink, ShownQuestionLines(question, multiLineAllowed));
  DrawAttribution(sink, question, texts);
  DrawRedRule(sink);
  for (int a = 1; a <= AnswerSlots(question); ++a) DrawAnswerRow(sink, question, a, texts);
  sink.Begin(ScreenPart::Decoration);
  sink.WriteLine();
  sink.SetForeground(kRed);
  sink.WriteLine(std::string(80, kLineChar));
}

void ShowResults() {
  kit::WriteLine();
  if (Question.TotalVotes == 0) {
    kit::WriteLine(Texts().NobodyVotedYet);
    return;
  }
  NewPage();
  LiveScreen screen;
  DrawResults(screen, Question, Session.QuestionNo, Settings.MultiLineAllowed, Texts());
  kit::WriteLine();
  // The position is read once, before PulseText moves the cursor, so all three colours fall on the
  // same spot.
  PulseText(Texts().PressReturn, kit::WhereColumn(), kit::WhereRow() - 1, false, true);
}

void RunResultsView() {
  ListQuestions(ListForm::Plain);
  // 0 ends the loop. After a result the prompt comes again, while a missing question or a missing
  // vote leaves for the menu.
  while (int n = PromptQuestionNo()) {
    if (!ReadQuestion(n)) {
      kit::SetForeground(kWhite);
      kit::WriteLine();
      kit::Write(Texts().QuestionMissingInResults);
      kit::KitDelay(600);
      break;
    }
    if (!HasVoted(n, kit::UserName())) {
      kit::WriteLine();
      kit::SetForeground(kWhite);
      kit::Write(Texts().NotVotedYourself);
      kit::KitDelay(1000);
      break;
    }
    kit::WriteLine();
    ShowResults();
  }
  BackToMenu();
}

}  // namespace door
