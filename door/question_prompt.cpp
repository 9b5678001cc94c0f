// The question prompt "Welche ?" that voting and the results share, with
// the question list on its key ("A").
#include "door/question_prompt.h"

#include <string>

#include "door/door_session.h"
#include "door/number_input.h"
#include "door/poll_files.h"
#include "door/question_list.h"
#include "door/screen_helpers.h"
#include "door/texts.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

// Sets QuestionNo, or returns false when the caller goes back to the main
// menu.
bool SelectQuestion() {
  kit::WriteLine();
  if (Session.NoQuestions) {
    HideCursor();
    const PlacedText& prompt = Texts().PressEnterNoQuestions;
    PulseText(prompt.Text, prompt.Column, prompt.Row, false, true);
    Session.NoQuestions = false;
    return false;
  }
  while (true) {
    // Other nodes may have added questions meanwhile.
    const DoorTexts& texts = Texts();
    kit::Write(std::string(texts.WhichQuestionBefore) + std::to_string(RefreshQuestionCount()) +
               std::string(texts.WhichQuestionAfter));
    std::string entry = UpperCopy(EditAtCursor(2));
    if (entry == texts.ListKey) {
      ListQuestions(ListForm::Plain);
      continue;
    }
    if (entry.empty()) return false;
    Session.QuestionNo = NumberFromEntry(entry);
    return true;
  }
}

}  // namespace

int PromptQuestionNo() {
  while (SelectQuestion()) {
    if (Session.QuestionNo >= 0) return Session.QuestionNo;
  }
  return 0;
}

}  // namespace door
