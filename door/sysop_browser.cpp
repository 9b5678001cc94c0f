// The sysop's maintenance mode: one question at a time with its settings,
// stepping, jumping, results, retyping, switching the yes/no fields,
// retention marks and packing. Every change is written at once.
#include "door/sysop_browser.h"

#include <algorithm>
#include <string>

#include "door/door_session.h"
#include "door/number_input.h"
#include "door/packing.h"
#include "door/poll_files.h"
#include "door/question_age.h"
#include "door/screen_helpers.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

constexpr uint8_t kLabelColour = 9;  // light blue
constexpr uint8_t kCyan = 3;
constexpr std::string_view kBrowserKeys = "1234567EQS+-P";

void Put(uint8_t colour, std::string_view text) {
  kit::SetForeground(colour);
  kit::Write(text);
}

void PutAt(int column, int row, std::string_view text) {
  kit::MoveCursor(column, row);
  kit::Write(text);
}

std::string Blanks(int count) {
  return std::string(count, ' ');
}

std::string Lines(int count) {
  return std::string(count, kLineChar);
}

// A message on the prompt's spare row for a moment.
void Notice(std::string_view text, unsigned ms) {
  kit::SetForeground(kWhite);
  PutAt(1, 24, text);
  kit::KitDelay(ms);
}

[[noreturn]] void ShowEmptyPollAndEnd() {
  DrawTitleBar(true);
  PutAt(23, 7, "Keine Eintraege vorhanden");
  // The title bar's banner without its indent: product name, maker.
  PulseText(kTitleBanner.substr(kTitleBanner.find_first_not_of(' ')), 16, 10, true, false);
  kit::EndProgram(0);
}

void MarkIfKeptTooLong(int n) {
  DateText();
  CalendarDate today{Session.Today.Year, Session.Today.Month, Session.Today.Day};
  if (Question.Deleted == 1 || !RetentionExpired(Question, Settings.DaysToKeep, today)) return;
  ChangeQuestion(n, [](QuestionRecord& q) { q.Deleted = 1; });
}

std::string YesNo(bool yes) {
  return yes ? "Ja" : "Nein";
}

void FieldRow(std::string_view label, std::string_view name, std::string_view value) {
  Put(kLabelColour, label);
  Put(kYellow, name);
  Put(kLightGreen, value);
}

void ShowRecord(int r) {
  const QuestionRecord& q = Question;
  DrawTitleBar(true);
  Put(kWhite, "Daten #" + std::to_string(r + 1) + " von " + std::to_string(Settings.QuestionCount));
  kit::WriteLine();
  kit::WriteLine(Lines(16));
  kit::WriteLine();
  FieldRow("[1]", " Frage                    : ", q.QuestionText[0]);
  kit::WriteLine();
  kit::WriteLine(Blanks(31) + q.QuestionText[1]);
  kit::WriteLine(Blanks(31) + q.QuestionText[2]);
  FieldRow("[2]", " Erstellt von             : ", q.Creator);
  Put(kGreen, " am " + q.CreationDate);
  kit::WriteLine();
  FieldRow("[3]", " Doppelwaehlungen         : ", YesNo(q.OneVoteOnly != 1));
  kit::WriteLine();
  FieldRow("[4]", " Geloescht                : ", YesNo(q.Deleted == 1));
  kit::WriteLine();
  FieldRow("[5]", " User-Antwort             : ", YesNo(q.UserAnswers == 1));
  kit::WriteLine();
  FieldRow("[6]", " Frage mit Namen          : ", YesNo(q.Named == 1));
  kit::WriteLine();
  FieldRow("[7]", " Mehrzeilige Beschreibung : ", YesNo(q.MultiLine == 1));
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine();
  Put(kCyan, "Antwort-Moeglichkeiten : ");
  Put(kLightCyan, std::to_string(q.AnswerCount));
  Put(kCyan, ", ");
  Put(kLightCyan, std::to_string(q.TotalVotes));
  Put(kCyan, " mal beantwortet");

  kit::MoveCursor(1, 21);
  for (auto [key, word] : {std::pair{"[Q]", " Quit"},
                           {" [P]", " Daten packen"},
                           {" [+]", " Weiter"},
                           {" [-]", " Zurueck"},
                           {" [S]", " Springen"},
                           {" [E]", " Ergebnisse"}}) {
    Put(kLabelColour, key);
    Put(kYellow, word);
  }
  kit::WriteLine();
  kit::WriteLine();
}

void ShowPrompt() {
  kit::SetForeground(kBlue);
  PutAt(1, 23, Lines(79));
  PutAt(1, 25, Lines(79));
  kit::SetForeground(kLightGrey);
  PutAt(1, 22, "Ihre Wahl [1..7,E,P,Q,S,+,-]: +\b");
}

// The next browser key, upper-cased; RETURN is +, extended keys are skipped.
char ReadBrowserKey() {
  while (true) {
    uint8_t key = kit::GetKey();
    if (key == 0) {
      kit::GetKey();
      continue;
    }
    char c = key == kKeyEnterCode ? '+' : kit::UpCaseChar(static_cast<char>(key));
    if (c != 0 && kBrowserKeys.find(c) != std::string_view::npos) {
      kit::Write(std::string(1, c));
      kit::WriteLine();
      return c;
    }
  }
}

void JumpTo(int& r) {
  PutAt(1, 24, "Zu welcher Frage springen: ");
  int n = NumberFromEntry(EditAtCursor(2));
  if (n >= 1 && n <= Settings.QuestionCount) {
    r = n - 1;
    return;
  }
  kit::SetForeground(kWhite);
  PutAt(1, 24, Blanks(37));
  Notice("Ungueltige Nummer", 600);
}

void RetypeQuestion(int n) {
  kit::SetForeground(kLightRed);
  PutAt(29, 22, "Neue Frage eingeben: ");
  kit::SetForeground(kLightGrey);
  PutAt(1, 24, ">");
  Session.EditShowQuestion = true;
  std::array<std::string, 3> lines{EditAtCursor(75)};
  if (lines[0].empty()) {
    PutAt(1, 24, Blanks(78));
    PutAt(1, 24, "Na gut, lassen wir es dabei :-)");
    kit::KitDelay(600);
    HideCursor();
    return;
  }
  if (Settings.MultiLineAllowed != 0) {
    for (int line = 1; line < 3; ++line) {
      kit::Write(">");
      lines[line] = EditAtCursor(75);
    }
  }
  bool multiLine = Settings.MultiLineAllowed != 0;
  ChangeQuestion(n, [&](QuestionRecord& q) {
    q.QuestionText[0] = lines[0];
    if (multiLine) {
      q.QuestionText[1] = lines[1];
      q.QuestionText[2] = lines[2];
    }
  });
}

void RetypeCreator(int n) {
  kit::WriteLine();
  kit::Write("Erstellt von : ");
  Session.EditShowCreator = true;
  std::string entry = EditAtCursor(25);
  HideCursor();
  ChangeQuestion(n, [&](QuestionRecord& q) {
    if (!entry.empty()) q.Creator = entry;
  });
}

void Toggle(int n, uint8_t QuestionRecord::*field) {
  ChangeQuestion(n, [field](QuestionRecord& q) { q.*field = q.*field == 0 ? 1 : 0; });
}

// One answer's row: number, bar of 30 cells (each 1/30 of the votes), text.
void ShowAnswerResult(const QuestionRecord& q, int i) {
  int row = kit::WhereRow();
  Put(kLightGrey, "Nr. ");
  Put(kYellow, std::to_string(i + 1) + " ");
  kit::SetForeground(kLightGrey);
  int64_t share = int64_t{q.Votes[i]} * 60 / q.TotalVotes;
  share = std::min<int64_t>(share, 60);  // a damaged record has more votes than its total
  kit::Write(std::string(30, '\xB0') + std::string(30, '\b'));
  Put(kLightGreen, std::string(share / 2, '\xB2'));
  kit::SetBackground(kBlue);
  PutAt(38, row, Blanks(43));
  kit::MoveCursor(38, row);
  Put(kLightCyan, q.Answers[i][0]);
  kit::WriteLine();
  SetColours(kBlack, kLightGrey);
  if (q.MultiLine != 0 && !q.Answers[i][1].empty()) {
    kit::WriteLine(Blanks(20) + q.Answers[i][1]);
    if (!q.Answers[i][2].empty()) kit::WriteLine(Blanks(20) + q.Answers[i][2]);
  }
}

void ShowResults(int r) {
  const QuestionRecord& q = Question;
  DrawTitleBar(true);
  if (q.TotalVotes == 0) {
    kit::WriteLine("Keine Stimmen vorhanden");
  } else {
    Put(kWhite, "Ergebnisse von Frage #" + std::to_string(r + 1) + " :");
    kit::WriteLine();
    kit::WriteLine(Lines(24));
    kit::WriteLine();
    Put(kRed, Lines(80));
    kit::SetForeground(kLightGrey);
    int answers = std::min<int>(q.AnswerCount, kMaxAnswers);
    for (int i = 0; i < answers; ++i) ShowAnswerResult(q, i);
    Put(kRed, Lines(80));
  }
  kit::WriteLine();
  PulseText("Bitte druecken Sie <ENTER>", kit::WhereColumn(), kit::WhereRow(), false, true);
}

[[noreturn]] void Quit() {
  CloseDataFiles();
  kit::ClearScreen();
  ShowCursor();
  kit::EndProgram(0);
}

void PackQuestionFile(int& r) {
  kit::SetForeground(kLightRed);
  PutAt(1, 24, "Moechten Sie die Fragen wirklich packen? ");
  if (AskYesNo('N') == 'N') {
    PutAt(1, 24, Blanks(78));
    PutAt(1, 24, "Na gut, dann nicht ! ");
    kit::KitDelay(500);
    return;
  }
  PackResult result = PackMarkedQuestions();
  if (result.Dropped == 0) {
    Notice("Keine Frage zum Loeschen markiert           ", 500);
    OpenDataFiles();
  }
  r = 0;
}

}  // namespace

void RunSysopBrowser() {
  HideCursor();
  kit::ClearScreen();
  OpenDataFiles();
  int r = 0;
  while (true) {
    // Another node may have added questions meanwhile.
    RefreshQuestionCount();
    if (Settings.QuestionCount == 0) ShowEmptyPollAndEnd();
    r = std::min(r, Settings.QuestionCount - 1);
    int n = r + 1;
    if (!ReadQuestion(n)) continue;  // packed away on another node meanwhile
    MarkIfKeptTooLong(n);
    ShowRecord(r);
    ShowPrompt();
    switch (ReadBrowserKey()) {
      case '+':
        if (++r >= Settings.QuestionCount) {
          Notice("Sie befinden Sich bereits bei dem letzten Eintrag !", 400);
          r = Settings.QuestionCount - 1;
        }
        break;
      case '-':
        if (--r < 0) {
          Notice("Sie befinden Sich bereits bei dem ersten Eintrag !", 400);
          r = 0;
        }
        break;
      case 'S':
        JumpTo(r);
        break;
      case 'E':
        ShowResults(r);
        break;
      case 'Q':
        Quit();
      case 'P':
        PackQuestionFile(r);
        break;
      case '1':
        RetypeQuestion(n);
        break;
      case '2':
        RetypeCreator(n);
        break;
      case '3':
        Toggle(n, &QuestionRecord::OneVoteOnly);
        break;
      case '4':
        Toggle(n, &QuestionRecord::Deleted);
        break;
      case '5':
        Toggle(n, &QuestionRecord::UserAnswers);
        break;
      case '6':
        Toggle(n, &QuestionRecord::Named);
        break;
      case '7':
        Toggle(n, &QuestionRecord::MultiLine);
        break;
    }
  }
}

}  // namespace door
