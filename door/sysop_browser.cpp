// The sysop's maintenance mode: one question at a time with its settings,
// stepping, jumping, results, retyping, switching the yes/no fields,
// retention marks and packing. Every change is written at once.
#include "door/sysop_browser.h"

#include <algorithm>
#include <string>

#include "door/date_and_time.h"
#include "door/door_session.h"
#include "door/number_input.h"
#include "door/packing.h"
#include "door/poll_files.h"
#include "door/question_age.h"
#include "door/screen_helpers.h"
#include "door/texts.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

// Each pass of the loop in RunSysopBrowser refreshes the question count, reads one record into the
// shared Question, draws it and waits for one key. The index r counts from 0, while the poll file
// functions and the screen count from 1, hence n = r + 1. Edits go through ChangeQuestion with a
// lambda that touches just the fields concerned, and the next pass reads the record again. The
// loop has no exit of its own: Quit and the empty poll end the program.
constexpr uint8_t kLabelColour = 9;  // light blue
constexpr uint8_t kCyan = 3;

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
  PutAt(23, 7, Texts().NoRecords);
  // The title bar's banner without its indent: product name, maker.
  std::string_view banner = Texts().TitleBanner;
  // The banner needs at least one character that is not a blank: with none, find_first_not_of
  // gives npos and substr throws.
  PulseText(banner.substr(banner.find_first_not_of(' ')), 16, 10, true, false);
  kit::EndProgram(0);
}

// Question must already hold record n, as its age and mark are tested there. A record already
// marked is not written again. An expired question unmarked with key 4 is marked again on the next
// pass.
void MarkIfKeptTooLong(int n) {
  CalendarDate today = Today();
  if (Question.Deleted == 1 || !RetentionExpired(Question, Settings.DaysToKeep, today)) return;
  ChangeQuestion(n, [](QuestionRecord& q) { q.Deleted = 1; });
}

std::string_view YesNo(bool yes) {
  return yes ? Texts().YesNo.YesWord : Texts().YesNo.NoWord;
}

// Field n (from 1) of the record: its number, name and value.
void FieldRow(int n, std::string_view value) {
  std::string label = "[";
  label += std::to_string(n);
  label += ']';
  Put(kLabelColour, label);
  Put(kYellow, Texts().FieldNames[n - 1]);
  Put(kLightGreen, value);
}

void ShowRecord(int r) {
  const DoorTexts& texts = Texts();
  const QuestionRecord& q = Question;
  DrawTitleBar(true);
  Put(kWhite, std::string(texts.RecordNumber) + std::to_string(r + 1) + std::string(texts.Of) +
                  std::to_string(Settings.QuestionCount));
  kit::WriteLine();
  kit::WriteLine(Lines(16));
  kit::WriteLine();
  FieldRow(1, q.QuestionText[0]);
  kit::WriteLine();
  // The indent is a fixed 31 columns, not measured from FieldRow, so it has to change along with
  // the width of FieldNames.
  kit::WriteLine(Blanks(31) + q.QuestionText[1]);
  kit::WriteLine(Blanks(31) + q.QuestionText[2]);
  FieldRow(2, q.Creator);
  Put(kGreen, std::string(texts.CreatedOn) + ShownDate(q.CreationDate, texts));
  kit::WriteLine();
  // Shown the other way round than the fields below: a stored 1 in OneVoteOnly gives the No word.
  FieldRow(3, YesNo(q.OneVoteOnly != 1));
  kit::WriteLine();
  FieldRow(4, YesNo(q.Deleted == 1));
  kit::WriteLine();
  FieldRow(5, YesNo(q.UserAnswers == 1));
  kit::WriteLine();
  FieldRow(6, YesNo(q.Named == 1));
  kit::WriteLine();
  FieldRow(7, YesNo(q.MultiLine == 1));
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine();
  Put(kCyan, texts.AnswerChoices);
  Put(kLightCyan, std::to_string(q.AnswerCount));
  Put(kCyan, ", ");
  Put(kLightCyan, std::to_string(q.TotalVotes));
  Put(kCyan, texts.TimesAnswered);

  kit::MoveCursor(1, 21);
  const BrowserKeys& keys = texts.Keys;
  // The order must match texts.Legend, because one index picks both the key and its label.
  const char legendKeys[] = {keys.Quit,     keys.Pack, keys.Next,
                             keys.Previous, keys.Jump, keys.Results};
  for (size_t i = 0; i < texts.Legend.size(); ++i) {
    Put(kLabelColour, std::string(i == 0 ? "[" : " [") + legendKeys[i] + "]");
    Put(kYellow, texts.Legend[i]);
  }
  kit::WriteLine();
  kit::WriteLine();
}

void ShowPrompt() {
  kit::SetForeground(kBlue);
  PutAt(1, 23, Lines(79));
  PutAt(1, 25, Lines(79));
  kit::SetForeground(kLightGrey);
  // Written last, after the rules on rows 23 and 25, so that the cursor stays here for the key.
  // The backspace puts it on the default letter, which the echo in ReadBrowserKey then overwrites.
  PutAt(1, 22, std::string(Texts().BrowserPrompt) + Texts().Keys.Next + "\b");
}

// The keys that do something: the fields' numbers and the actions.
std::string BrowserKeyList(const BrowserKeys& keys) {
  return {'1',          '2',       '3',       '4',       '5',           '6',      '7',
          keys.Results, keys.Quit, keys.Jump, keys.Next, keys.Previous, keys.Pack};
}

// The next browser key, upper-cased; RETURN is the next record, extended
// keys are skipped.
char ReadBrowserKey() {
  const BrowserKeys& keys = Texts().Keys;
  const std::string accepted = BrowserKeyList(keys);
  while (true) {
    uint8_t key = kit::GetKey();
    if (key == 0) {
      // The second byte has to be taken off here: it can equal a letter's code and would run that
      // action on the next round.
      kit::GetKey();
      continue;
    }
    // Typed letters are compared as capitals, so the letters in the table must be capitals too.
    char c = key == kKeyEnterCode ? keys.Next : kit::UpCaseChar(static_cast<char>(key));
    // An unset key in the table is 0. Without the first test, RETURN with an unset Next would be
    // found in the list and returned as a key.
    if (c != 0 && accepted.find(c) != std::string::npos) {
      kit::Write(std::string(1, c));
      kit::WriteLine();
      return c;
    }
  }
}

void JumpTo(int& r) {
  PutAt(1, 24, Texts().JumpToQuestion);
  int n = NumberFromEntry(EditAtCursor(2));
  // Entries count from 1: 5 gives r = 4. Outside the range r keeps its value, and the same record
  // is shown again.
  if (n >= 1 && n <= Settings.QuestionCount) {
    r = n - 1;
    return;
  }
  kit::SetForeground(kWhite);
  PutAt(1, 24, Blanks(37));
  Notice(Texts().InvalidNumber, 600);
}

void RetypeQuestion(int n) {
  const PlacedText& prompt = Texts().NewQuestionText;
  kit::SetForeground(kLightRed);
  PutAt(prompt.Column, prompt.Row, prompt.Text);
  kit::SetForeground(kLightGrey);
  PutAt(1, 24, ">");
  Session.EditShowQuestion = true;
  std::array<std::string, 3> lines{EditAtCursor(75)};
  // An empty first line cancels before anything is stored.
  if (lines[0].empty()) {
    PutAt(1, 24, Blanks(78));
    PutAt(1, 24, Texts().LeaveItThen);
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
  kit::Write(Texts().CreatedBy);
  Session.EditShowCreator = true;
  std::string entry = EditAtCursor(25);
  HideCursor();
  ChangeQuestion(n, [&](QuestionRecord& q) {
    // An empty entry keeps the old name; ChangeQuestion still runs, but the lambda alters nothing.
    if (!entry.empty()) q.Creator = entry;
  });
}

// The member pointer lets one function serve keys 3 to 7. The flip starts from the value in the
// record handed to the lambda, not from the one on screen; a value other than 0 becomes 0.
void Toggle(int n, uint8_t QuestionRecord::*field) {
  ChangeQuestion(n, [field](QuestionRecord& q) { q.*field = q.*field == 0 ? 1 : 0; });
}

// One answer's row: number, bar of 30 cells (each 1/30 of the votes), text.
void ShowAnswerResult(const QuestionRecord& q, int i) {
  int row = kit::WhereRow();
  Put(kLightGrey, Texts().AnswerNumber);
  Put(kYellow, std::to_string(i + 1) + " ");
  kit::SetForeground(kLightGrey);
  // Counted in half cells, and widened first so that the product cannot overflow 32 bits: 5 of 20
  // votes give 5 * 60 / 20 = 15, drawn as 7 full cells. TotalVotes must not be 0, which
  // ShowResults checks.
  int64_t share = int64_t{q.Votes[i]} * 60 / q.TotalVotes;
  share = std::min<int64_t>(share, 60);  // a damaged record has more votes than its total
  // The empty track is drawn first, then 30 backspaces return to its start so the bar covers it
  // from the left.
  kit::Write(std::string(30, '\xB0') + std::string(30, '\b'));
  Put(kLightGreen, std::string(share / 2, '\xB2'));
  kit::SetBackground(kBlue);
  // The blue band fills columns 38 to 80; the answer is then written over it from column 38.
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
  const DoorTexts& texts = Texts();
  const QuestionRecord& q = Question;
  DrawTitleBar(true);
  if (q.TotalVotes == 0) {
    kit::WriteLine(texts.NoVotes);
  } else {
    Put(kWhite, std::string(texts.BrowserResultsOf) + std::to_string(r + 1) +
                    std::string(texts.BrowserResultsEnd));
    kit::WriteLine();
    kit::WriteLine(Lines(24));
    kit::WriteLine();
    Put(kRed, Lines(80));
    kit::SetForeground(kLightGrey);
    // Keeps the index below kMaxAnswers even if the record claims more answers.
    int answers = std::min<int>(q.AnswerCount, kMaxAnswers);
    for (int i = 0; i < answers; ++i) ShowAnswerResult(q, i);
    Put(kRed, Lines(80));
  }
  kit::WriteLine();
  PulseText(texts.PressEnter, kit::WhereColumn(), kit::WhereRow(), false, true);
}

[[noreturn]] void Quit() {
  CloseDataFiles();
  kit::ClearScreen();
  ShowCursor();
  kit::EndProgram(0);
}

void PackQuestionFile(int& r) {
  const DoorTexts& texts = Texts();
  kit::SetForeground(kLightRed);
  PutAt(1, 24, texts.ReallyPack);
  if (!AskYesNo(false)) {
    PutAt(1, 24, Blanks(78));
    PutAt(1, 24, texts.DontPackThen);
    kit::KitDelay(500);
    return;
  }
  PackResult result = PackMarkedQuestions();
  if (result.Dropped == 0) {
    Notice(texts.NothingMarked, 500);
    OpenDataFiles();
  }
  // Packing can renumber the questions: with the second dropped, the third becomes the second. So
  // browsing restarts at the first record, while a declined pack returns earlier and keeps the
  // place.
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
    // If r was 7 and 5 questions remain, r becomes 4. The empty poll must be handled before this,
    // or r would become -1.
    r = std::min(r, Settings.QuestionCount - 1);
    int n = r + 1;
    if (!ReadQuestion(n)) continue;  // packed away on another node meanwhile
    MarkIfKeptTooLong(n);
    ShowRecord(r);
    ShowPrompt();
    const BrowserKeys& keys = Texts().Keys;
    char key = ReadBrowserKey();
    if (key == keys.Next) {
      if (++r >= Settings.QuestionCount) {
        Notice(Texts().AlreadyAtLast, 400);
        r = Settings.QuestionCount - 1;
      }
    } else if (key == keys.Previous) {
      if (--r < 0) {
        Notice(Texts().AlreadyAtFirst, 400);
        r = 0;
      }
    } else if (key == keys.Jump) {
      JumpTo(r);
    } else if (key == keys.Results) {
      ShowResults(r);
    } else if (key == keys.Quit) {
      Quit();
    } else if (key == keys.Pack) {
      PackQuestionFile(r);
    }
    // Handles the digits alone, after the action keys above. A language table must not use 1 to 7
    // as an action key, or both would run.
    switch (key) {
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
