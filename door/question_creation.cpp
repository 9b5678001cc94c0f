// A caller's own question: the question form, the answer form, saving it as
// the next question of the poll and the creator's first vote on it.
#include "door/question_creation.h"

#include <string>

#include "door/activity_log.h"
#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/screen_helpers.h"
#include "door/voting.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

constexpr int kQuestionLineWidth = 75;
constexpr int kAnswerLineWidth = 43;

bool CallerMayCreate() {
  if (Session.LocalMode) return true;
  return int32_t{kit::SecurityLevel()} >= int32_t{Settings.MinSecurity};
}

void RefuseSecurity() {
  DrawTitleBar(true);
  kit::WriteLine();
  SetColours(kBlack, kWhite);
  kit::WriteLine(
      "Mit Ihrem Security-Level ist es Ihnen nicht "
      "gestattet, Fragen zu erstellen.");
  kit::KitDelay(1500);
  DrawSystemLine();
}

void RefuseFullPoll() {
  kit::SetBackground(kBlack);
  kit::WriteLine("Es sind bereits 99 Fragen vorhanden ...");
}

// Rows 5 to 9 and the entry of one to three question lines; false when the
// first line was left empty.
bool EnterQuestionText() {
  SetColours(kBlack, kLightGrey);
  NewPage();
  kit::WriteLine();
  kit::SetForeground(kGreen);
  kit::WriteLine("Dies ist Frage Nummer #" + std::to_string(Settings.QuestionCount + 1));
  kit::SetForeground(kLightGrey);
  kit::WriteLine();
  kit::Write("Wie lautet Ihre Frage ? ");
  if (Settings.MultiLineAllowed) kit::Write("(Bis zu 3 Zeilen)");
  kit::WriteLine();
  kit::WriteLine("[" + std::string(kQuestionLineWidth, kLineChar) + "]");
  kit::Write(">");
  Question.QuestionText[0] = EditAtCursor(kQuestionLineWidth);
  if (Question.QuestionText[0].empty()) {
    SetColours(kBlack, kLightGrey);
    kit::WriteLine();
    kit::Write("Frage abgebrochen ");
    kit::KitDelay(600);
    return false;
  }
  if (Settings.MultiLineAllowed) {
    for (int line = 1; line <= 2; ++line) {
      kit::Write(">");
      Question.QuestionText[line] = EditAtCursor(kQuestionLineWidth);
    }
  }
  return true;
}

bool AskFlag(std::string_view prompt, char defaultLetter) {
  kit::Write(prompt);
  return AskYesNo(defaultLetter) == 'J';
}

void AskHowToAnswer() {
  kit::WriteLine();
  kit::Write("Moechten Sie erkennbar machen, dass die Frage von Ihnen ist? ");
  Question.Named = AskYesNo('J') != 'N';
  if (Settings.OneVoteAllowed) {
    Question.OneVoteOnly = AskFlag("Duerfen Leute nur einmal auf diese Frage antworten? ", 'J');
  }
  if (Settings.UserAnswersAllowed) {
    Question.UserAnswers =
        AskFlag("Duerfen Benutzer andere Antwort-Moeglichkeiten eingeben? ", 'J');
  }
  if (Settings.MultiLineAllowed) {
    Question.MultiLine = AskFlag("Moechten Sie auch mehrzeilige Antworten benutzen? ", 'N');
  }
}

// The answer form; returns how many answers were entered.
int EnterAnswers() {
  DrawTitleBar(true);
  kit::WriteLine();
  kit::Write("Jetzt koennen Sie bis zu 15 moegliche Antworten eingeben - Leerzeile beendet");
  if (Question.MultiLine) kit::Write("(Bis zu 3 Zeilen)");
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine("   [" + std::string(kAnswerLineWidth, kLineChar) + "]");
  int count = 0;
  while (count < kMaxAnswers) {
    Session.NewAnswerNo = count + 1;
    EnterAnswerText();
    if (Question.Answers[count][0].empty()) break;
    ++count;
  }
  return count;
}

void LogCreation() {
  std::string number = std::to_string(Session.QuestionNo);
  LogTimed(" Erstellte Frage #" + number + " mit " + std::to_string(Question.AnswerCount) +
           " Antworten.");
  LogTimed("  Frage: " + Question.QuestionText[0]);
  if (!Question.MultiLine) return;
  for (int line = 1; line <= 2; ++line) {
    if (!Question.QuestionText[line].empty()) {
      LogTimed(std::string(12, ' ') + Question.QuestionText[line]);
    }
  }
}

bool CreatorIsSysop(const std::string& name) {
  return name == kit::SysopName() || name == "SYSOP" || name == Settings.LocalSysopName;
}

}  // namespace

void CreateQuestion() {
  kit::WriteLine();
  if (!CallerMayCreate()) {
    RefuseSecurity();
    BackToMenu();
    return;
  }
  // Other nodes may have added questions since the start.
  if (RefreshQuestionCount() >= kMaxQuestions) {
    RefuseFullPoll();
    BackToMenu();
    return;
  }
  Question = QuestionRecord{};
  if (!EnterQuestionText()) {
    BackToMenu();
    return;
  }
  AskHowToAnswer();
  int answers = EnterAnswers();
  if (answers < 2) {
    kit::WriteLine();
    kit::WriteLine("Es wird mehr als eine Antwort benoetig!");
    kit::KitDelay(600);
    BackToMenu();
    return;
  }
  Question.AnswerCount = static_cast<uint8_t>(answers);
  Question.Creator = kit::UserName();
  DateText();
  Question.CreationDay = Session.Today.Day;

  kit::Write("Moechten Sie die Frage abspeichern? ");
  if (AskYesNo('J') == 'N') {
    kit::Write("Frage verworfen - zurueck zum Hauptmenue");
    kit::KitDelay(600);
    BackToMenu();
    return;
  }
  Question.CreationDate = DateText();
  kit::WriteLine();
  Session.QuestionNo = AppendQuestion();
  if (Session.QuestionNo == 0) {  // the other nodes filled the poll meanwhile
    RefuseFullPoll();
    kit::KitDelay(600);
    BackToMenu();
    return;
  }
  kit::Write("Neue Frage gespeichert. Vielen Dank ! ");
  LogCreation();
  // The creator's first vote: the prompt comes again until it is stored.
  if (!CreatorIsSysop(Question.Creator)) VoteOnDueQuestion(Voter::Creator);
  BackToMenu();
}

}  // namespace door
