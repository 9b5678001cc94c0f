// The results screen: per answer the votes, the share, a ten-cell bar and
// the answer on a blue field; and the results view of the main menu.
#include "door/results.h"

#include <string>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/question_list.h"
#include "door/screen_helpers.h"
#include "door/voting.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

constexpr char kLightShade = '\xB0';  // ░
constexpr char kDarkShade = '\xB2';   // ▓

uint8_t CountColour(uint16_t votes) {
  if (votes == 0) return kLightGrey;
  return votes < 5 ? kYellow : kGreen;
}

void WriteHeading() {
  kit::WriteLine("Ergebnisse von Frage #" + kit::NumberText(Session.QuestionNo, 2));
  kit::WriteLine(std::string(23, kLineChar) + "-");
  kit::WriteLine();
}

// The question in double quotes; further lines only where the poll allows
// them, each indented by a blank.
void WriteQuotedQuestion() {
  const auto& text = Question.QuestionText;
  kit::SetForeground(kGreen);
  kit::Write("\"");
  if (!Settings.MultiLineAllowed || (text[1].empty() && text[2].empty())) {
    kit::Write(kit::CallerText(text[0]) + "\"");
    return;
  }
  kit::WriteCallerLine(text[0]);
  int last = text[2].empty() ? 1 : 2;
  for (int line = 1; line <= 2; ++line) {
    if (text[line].empty()) continue;
    kit::WriteLine(
        std::string(" ").append(kit::CallerText(text[line])).append(line == last ? "\"" : ""));
  }
}

void WriteAttribution() {
  kit::SetForeground(kLightGrey);
  if (Question.Named && !Question.Creator.empty()) {
    kit::Write(" fragt " + kit::CallerText(Question.Creator) + " am ");
    WriteCreationDate();
    kit::WriteLine(" : ");
  } else {
    kit::WriteLine(" fragt ein Unbekannter am ");
    WriteCreationDate();
    kit::Write(" : ");
    kit::SetForeground(kGreen);
  }
}

// One answer: count, share and bar from column 1, the answer's first line on
// the blue field, further lines below it.
void WriteAnswerRow(int i) {
  int row = kit::WhereRow();
  uint16_t votes = Question.Votes[i];
  for (const ColouredText& part : AnswerFiguresAndBar(votes, Question.TotalVotes)) {
    kit::SetForeground(part.Colour);
    kit::Write(part.Text);
  }

  const AnswerText& answer = Question.Answers[i];
  kit::SetBackground(kBlue);
  kit::MoveCursor(kAnswerFieldColumn, row);
  kit::Write(std::string(kAnswerFieldWidth, ' '));
  kit::MoveCursor(kAnswerFieldColumn, row);
  kit::SetForeground(kLightCyan);
  kit::WriteCallerLine(answer[0]);
  kit::SetBackground(kBlack);
  kit::SetForeground(kLightGrey);
  if (Question.MultiLine && !answer[1].empty()) {
    kit::WriteLine(std::string(20, ' ') + kit::CallerText(answer[1]));
    if (!answer[2].empty()) kit::WriteLine(std::string(20, ' ') + kit::CallerText(answer[2]));
  }
}

}  // namespace

int SharePercent(uint16_t votes, uint16_t totalVotes) {
  if (totalVotes == 0) return 0;
  return static_cast<int>(int32_t{votes} * 100 / totalVotes);
}

int FilledCells(int percent) {
  int cells = percent / 10;
  return cells < 0 ? 0 : cells > kBarCells ? kBarCells : cells;
}

std::vector<ColouredText> AnswerFigures(uint16_t votes, uint16_t totalVotes) {
  return {{kLightGrey, " ("},
          {CountColour(votes), kit::NumberText(votes, 3)},
          {kLightGrey, " Stimme(n)  "},
          {votes == 0 ? kLightRed : kGreen, kit::NumberText(SharePercent(votes, totalVotes), 3)},
          {kLightGrey, "%)  "}};
}

std::vector<ColouredText> AnswerFiguresAndBar(uint16_t votes, uint16_t totalVotes) {
  std::vector<ColouredText> parts = AnswerFigures(votes, totalVotes);
  parts.push_back({kLightGrey, std::string(kBarCells, kLightShade) + std::string(kBarCells, '\b')});
  parts.push_back(
      {kLightGreen, std::string(FilledCells(SharePercent(votes, totalVotes)), kDarkShade)});
  return parts;
}

void ShowResults() {
  kit::WriteLine();
  if (Question.TotalVotes == 0) {
    kit::WriteLine("Niemand hat bisher fuer diese Frage gestimmt.");
    return;
  }
  NewPage();
  WriteHeading();
  WriteQuotedQuestion();
  WriteAttribution();
  WriteRedRule();
  int answers = Question.AnswerCount < kMaxAnswers ? Question.AnswerCount : kMaxAnswers;
  for (int i = 0; i < answers; ++i) WriteAnswerRow(i);
  kit::WriteLine();
  kit::SetForeground(kRed);
  kit::WriteLine(std::string(80, kLineChar));
  kit::WriteLine();
  PulseText("Bitte druecken Sie <RETURN>", kit::WhereColumn(), kit::WhereRow() - 1, false, true);
}

void RunResultsView() {
  ListQuestions(ListForm::Plain);
  while (int n = PromptQuestionNo()) {
    if (!ReadQuestion(n)) {
      kit::SetForeground(kWhite);
      kit::WriteLine();
      kit::Write(" Diese Frage ist nicht vorhanden !");
      kit::KitDelay(600);
      break;
    }
    if (!HasVoted(n, kit::UserName())) {
      kit::WriteLine();
      kit::SetForeground(kWhite);
      kit::Write("Sie haben selbst fuer die Frage noch nicht abgestimmt");
      kit::KitDelay(1000);
      break;
    }
    kit::WriteLine();
    ShowResults();
  }
  BackToMenu();
}

}  // namespace door
