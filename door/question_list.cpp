// The question list: every question of the poll by number and text, under
// "Bisher gestellte Fragen: ", in the menu form or before a question prompt.
#include "door/question_list.h"

#include <string>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/screen_helpers.h"
#include "door/texts.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

// A row of 79 "─" in red; one short of the screen, so no row is wrapped.
void WriteRule() {
  kit::SetForeground(kRed);
  kit::WriteLine(std::string(79, kLineChar));
}

// Numbers in grey and two columns, texts in yellow with their further lines
// indented.
void WriteMultiLineEntry(int n) {
  kit::SetForeground(kLightGrey);
  kit::Write(kit::NumberText(n, 2) + ". ");
  kit::SetForeground(kYellow);
  kit::WriteCallerLine(Question.QuestionText[0]);
  for (int line = 1; line <= 2; ++line) {
    if (!Question.QuestionText[line].empty())
      kit::WriteLine("    " + kit::CallerText(Question.QuestionText[line]));
  }
}

void WriteSingleLineEntry(int n) {
  kit::SetForeground(kYellow);
  kit::Write(std::to_string(n) + ". ");
  kit::SetForeground(kLightGreen);
  kit::WriteCallerLine(Question.QuestionText[0]);
  kit::SetForeground(kLightGrey);
}

void ShowNoQuestions(ListForm form) {
  Session.NoQuestions = true;
  kit::WriteLine();
  kit::Write(Texts().NoQuestionsYet);
  HideCursor();
  if (form == ListForm::Menu) {
    const PlacedText& prompt = Texts().PressReturnNoQuestions;
    PulseText(prompt.Text, prompt.Column, prompt.Row, false, true);
    BackToMenu();
  } else {
    kit::WriteLine();
  }
}

}  // namespace

void ListQuestions(ListForm form) {
  Session.NoQuestions = false;
  ShowCursor();
  SetColours(kBlack, kLightGrey);
  NewPage();
  // Other nodes may have added questions since the start.
  int count = RefreshQuestionCount();
  if (count == 0) {
    ShowNoQuestions(form);
    return;
  }
  kit::MoveCursor(1, 4);
  kit::WriteLine(Texts().QuestionsAskedSoFar);
  kit::WriteLine();
  WriteRule();
  kit::WriteLine();
  kit::SetForeground(kLightGrey);
  for (int n = 1; n <= count; ++n) {
    if (!ReadQuestion(n)) break;  // packed away on another node meanwhile
    if (Settings.MultiLineAllowed) {
      WriteMultiLineEntry(n);
    } else {
      WriteSingleLineEntry(n);
    }
  }
  kit::WriteLine();
  WriteRule();
  kit::SetForeground(kLightGrey);
  if (form == ListForm::Menu) {
    PulseText(Texts().GoOnWithReturn, kit::WhereColumn(), kit::WhereRow(), false, true);
    BackToMenu();
  }
}

}  // namespace door
