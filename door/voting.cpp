// Voting: choosing a question, showing it, reading the answer and storing
// the vote or an own answer; the forced run over every open question.
#include "door/voting.h"

#include <string>

#include "door/activity_log.h"
#include "door/door_session.h"
#include "door/number_input.h"
#include "door/poll_files.h"
#include "door/question_list.h"
#include "door/question_prompt.h"
#include "door/results.h"
#include "door/screen_helpers.h"
#include "door/texts.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

void WhiteNote(std::string_view text, unsigned pauseMs) {
  kit::SetForeground(kWhite);
  kit::Write(text);
  kit::KitDelay(pauseMs);
}

void WriteRefused() {
  kit::WriteLine();
  kit::WriteLine(Texts().AlreadyVoted);
  kit::WriteLine();
}

bool ChoiceIsAnAnswer() {
  return Session.AnswerChoice >= 1 && Session.AnswerChoice <= Question.AnswerCount;
}

void LogVote() {
  const DoorTexts& log = LogTexts();
  LogTimed(std::string(log.LogVotedFor) + std::to_string(Session.AnswerChoice) +
           std::string(log.LogOnQuestion) + std::to_string(Session.QuestionNo));
}

void LogOwnAnswer() {
  const DoorTexts& log = LogTexts();
  LogTimed(std::string(log.LogOwnAnswerNumber) + std::to_string(Session.NewAnswerNo) +
           std::string(log.LogAddedTo) + std::to_string(Session.QuestionNo));
  LogTimed(std::string(log.LogOwnAnswer) + Question.Answers[Session.NewAnswerNo - 1][0]);
}

// The answer prompt of the chosen question until a vote is stored (true) or
// the caller leaves to the main menu (false).
bool AnswerUntilVoted() {
  while (true) {
    PromptAnswer();
    int choice = Session.AnswerChoice;
    if (choice > Question.AnswerCount && choice != kOwnAnswerChoice) {
      kit::WriteLine();
      WhiteNote(Texts().AnswerMissing, 600);
      kit::WriteLine();
      kit::WriteLine();
      continue;
    }
    if (Session.InputText == "-1" || choice == 0) return false;
    if (choice < 0) continue;
    CastVote();
    if (Session.AnswerChoice == 0) return true;
  }
}

void WriteQuestionGone() {
  kit::WriteLine();
  WhiteNote(Texts().QuestionChangedMeanwhile, 600);
  kit::WriteLine();
}

// A stored vote: "Danke fuer Ihre Stimme !", the offer to see the results,
// and AnswerChoice back to 0.
void FinishVote() {
  kit::WriteLine();
  kit::WriteLine(Texts().ThanksForVoting);
  kit::Write(Texts().SeeResults);
  if (AskYesNo(true)) ShowResults();
  Session.AnswerChoice = 0;
}

// The own answer typed into the next free slot of Question; false, with
// "Antwort verworfen !", when its first line was left empty.
bool EnterOwnAnswer() {
  Session.NewAnswerNo = Question.AnswerCount + 1;
  EnterAnswerText();
  if (!Question.Answers[Session.NewAnswerNo - 1][0].empty()) return true;
  kit::WriteLine(Texts().AnswerDiscarded);
  return false;
}

// AnswerChoice (an answer, or the own answer typed into slot NewAnswerNo)
// stored on QuestionNo as the question in Question, which the caller was
// shown; says on screen why not when it was not. A question gone meanwhile
// sets AnswerChoice to 0, back to the question prompt.
VoteOutcome StoreShownVote(Voter voter) {
  bool own = Session.AnswerChoice == kOwnAnswerChoice;
  Ballot ballot{Session.QuestionNo, Session.AnswerChoice, {}};
  if (own) ballot.OwnAnswer = Question.Answers[Session.NewAnswerNo - 1];
  QuestionRecord shown = Question;
  // A pack on another node may have given the question another number.
  VoteOutcome outcome = StoreVote(shown, ballot, voter, kit::UserName(), &Session.QuestionNo);
  switch (outcome) {
    case VoteOutcome::Stored:
      if (own) Session.NewAnswerNo = Question.AnswerCount;
      break;
    case VoteOutcome::AlreadyVoted:
      WriteRefused();
      break;
    case VoteOutcome::QuestionFull:  // the other nodes filled the fifteenth slot meanwhile
      kit::WriteLine(Texts().AnswerDiscarded);
      break;
    case VoteOutcome::QuestionGone:
      WriteQuestionGone();
      Session.AnswerChoice = 0;
      break;
  }
  return outcome;
}

// Question QuestionNo shown and its answer prompt where an answer is due:
// false, after "Auf die Frage muss geantwortet werden", when the entry was
// 0 or no number.
bool PromptDueAnswer() {
  ShowQuestion();
  PromptAnswer();
  if (Session.AnswerChoice != 0) return true;
  kit::SetForeground(kWhite);
  kit::WriteLine(Texts().MustAnswer);
  kit::KitDelay(600);
  return false;
}

}  // namespace

void WriteRedRule() {
  kit::SetForeground(kRed);
  kit::Write(std::string(80, kLineChar));
  kit::SetForeground(kLightGrey);
  kit::WriteLine();
}

void WriteCreationDate() {
  kit::SetForeground(kYellow);
  kit::Write(ShownDate(Question.CreationDate, Texts()));
  kit::SetForeground(kLightGrey);
}

bool OwnAnswerOffered() {
  return Question.UserAnswers && Question.AnswerCount < kMaxAnswers;
}

VoteOutcome VoteOnDueQuestion(Voter voter) {
  // The creator's new question, and a question shown once, is followed by
  // what makes it the question across a pack on another node.
  bool known = voter == Voter::Creator;
  while (true) {
    int n = known                              ? ReadShownQuestion(Session.QuestionNo)
            : ReadQuestion(Session.QuestionNo) ? Session.QuestionNo
                                               : 0;
    if (n == 0) {
      WriteQuestionGone();
      return VoteOutcome::QuestionGone;
    }
    Session.QuestionNo = n;
    known = true;
    if (!PromptDueAnswer()) continue;
    bool own = Session.AnswerChoice == kOwnAnswerChoice;
    if (!own && !ChoiceIsAnAnswer()) continue;
    if (own && !EnterOwnAnswer()) continue;
    VoteOutcome outcome = StoreShownVote(voter);
    if (outcome == VoteOutcome::Stored) FinishVote();
    if (outcome != VoteOutcome::QuestionFull) return outcome;
  }
}

void ShowQuestion() {
  const DoorTexts& texts = Texts();
  kit::WriteLine();
  SetColours(kBlack, kLightGrey);
  if (Question.Named) {
    NewPage();
    kit::WriteLine(texts.ChooseYourAnswer);
    kit::WriteLine(std::string(texts.ChooseYourAnswer.size(), kLineChar));
    kit::WriteLine();
    kit::Write(kit::CallerText(Question.Creator) + std::string(texts.AsksOn));
  } else {
    // Blank the rows under the title bar, down to row 19.
    kit::MoveCursor(1, 4);
    while (kit::WhereRow() < 20) kit::Write(std::string(19, ' '));
    kit::MoveCursor(1, 4);
    kit::WriteLine();
    kit::Write(texts.UnknownAsksOn);
  }
  WriteCreationDate();
  kit::Write(texts.DateEnd);

  // Further lines stand exactly under the first.
  kit::SetForeground(kGreen);
  int x = kit::WhereColumn();
  int y = kit::WhereRow();
  kit::WriteCallerLine(Question.QuestionText[0]);
  if (Settings.MultiLineAllowed) {
    for (int line = 1; line <= 2; ++line) {
      if (Question.QuestionText[line].empty()) continue;
      kit::MoveCursor(x, y + line);
      kit::WriteCallerLine(Question.QuestionText[line]);
    }
  }
  WriteRedRule();

  int answers = Question.AnswerCount < kMaxAnswers ? Question.AnswerCount : kMaxAnswers;
  for (int i = 0; i < answers; ++i) {
    const AnswerText& answer = Question.Answers[i];
    kit::SetForeground(kLightGrey);
    kit::Write(kit::NumberText(i + 1, 2) + ". ");
    kit::SetForeground(kYellow);
    kit::WriteCallerLine(answer[0]);
    if (Question.MultiLine && !answer[1].empty()) {
      kit::WriteLine("    " + kit::CallerText(answer[1]));
      if (!answer[2].empty()) kit::WriteLine("    " + kit::CallerText(answer[2]));
    }
  }
  if (OwnAnswerOffered()) {
    kit::SetForeground(kLightGrey);
    kit::WriteLine();
    kit::Write(std::to_string(kOwnAnswerChoice) + ".");
    kit::SetForeground(kYellow);
    kit::WriteLine(texts.OtherOwnAnswer);
  }
  kit::WriteLine();
  WriteRedRule();
}

void PromptAnswer() {
  SetColours(kBlack, kLightGrey);
  bool offered = OwnAnswerOffered();
  const std::string own = std::to_string(kOwnAnswerChoice);
  kit::Write(std::string(Texts().YourChoiceBefore) + std::to_string(Question.AnswerCount) + "," +
             (offered ? own + "," : "") + std::string(Texts().YourChoiceQuit));
  Session.InputText = UpperCopy(EditAtCursor(2));
  if (Session.InputText.empty() || (Session.InputText == own && !offered)) {
    Session.InputText = "-1";
  }
  Session.AnswerChoice = NumberFromEntry(Session.InputText);
}

void EnterAnswerText() {
  int n = Session.NewAnswerNo;
  if (n < 1 || n > kMaxAnswers) return;
  AnswerText& answer = Question.Answers[n - 1];
  answer = {};
  kit::Write(kit::NumberText(n, 2) + ". ");
  answer[0] = EditAtCursor(43);
  if (answer[0].empty() || !Question.MultiLine) return;
  kit::Write("    ");
  answer[1] = EditAtCursor(43);
  if (answer[1].empty()) return;
  kit::Write("    ");
  answer[2] = EditAtCursor(43);
}

void CastVote() {
  bool own = Session.AnswerChoice == kOwnAnswerChoice;
  if (!own && !ChoiceIsAnAnswer()) return;
  // Refused before the caller types an own answer for nothing.
  if (own && Question.OneVoteOnly && HasVoted(Session.QuestionNo, kit::UserName())) {
    WriteRefused();
    return;
  }
  if (own && !EnterOwnAnswer()) return;
  if (StoreShownVote(Voter::Caller) != VoteOutcome::Stored) return;
  if (own) {
    LogOwnAnswer();
  } else {
    LogVote();
  }
  FinishVote();
}

void RunVoting() {
  ListQuestions(ListForm::Plain);
  while (int n = PromptQuestionNo()) {
    if (!ReadQuestion(n)) {
      kit::WriteLine();
      WhiteNote(Texts().QuestionMissing, 600);
      kit::WriteLine();
      break;
    }
    ShowQuestion();
    if (!AnswerUntilVoted()) break;
  }
  BackToMenu();
}

void RunForcedVoting() {
  DrawTitleBar(true);
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine(Texts().ScanningVoters);
  for (int n = 1; n <= RefreshQuestionCount(); ++n) {
    if (HasVoted(n, kit::UserName())) continue;
    Session.QuestionNo = n;
    // A pack on another node renumbered the questions: scan them again.
    VoteOutcome outcome = VoteOnDueQuestion(Voter::ForcedRun);
    if (outcome == VoteOutcome::QuestionGone || Session.QuestionNo != n) n = 0;
  }
  ShowCursor();
  kit::EndProgram(0);
}

}  // namespace door
