// A caller's own question: the question form, the answer form, saving it as
// the next question of the poll and the creator's first vote on it.
#include "door/question_creation.h"

#include <string>

#include "door/activity_log.h"
#include "door/date_and_time.h"
#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/screen_helpers.h"
#include "door/texts.h"
#include "door/voting.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

// Sets both the ruler drawn above the entry and the limit of the entry itself, so the two agree;
// the ">" prompt sits under the "[", which lines the text up with the ruler.
constexpr int kQuestionLineWidth = 75;
constexpr int kAnswerLineWidth = 43;

bool CallerMayCreate() {
  if (Session.LocalMode) return true;
  // A level equal to the minimum is enough; both sides are widened to one signed type before they
  // are compared.
  return int32_t{kit::SecurityLevel()} >= int32_t{Settings.MinSecurity};
}

void RefuseSecurity() {
  DrawTitleBar(true);
  kit::WriteLine();
  SetColours(kBlack, kWhite);
  kit::WriteLine(Texts().SecurityTooLow);
  kit::KitDelay(1500);
  DrawSystemLine();
}

void RefuseFullPoll() {
  kit::SetBackground(kBlack);
  kit::WriteLine(Texts().PollFull);
}

// Rows 5 to 9 and the entry of one to three question lines; false when the
// first line was left empty.
bool EnterQuestionText() {
  const DoorTexts& texts = Texts();
  SetColours(kBlack, kLightGrey);
  NewPage();
  kit::WriteLine();
  kit::SetForeground(kGreen);
  // Only a forecast: another node may add a question while the caller types, and the number that
  // counts is the one AppendQuestion returns.
  kit::WriteLine(std::string(texts.ThisIsQuestionNumber) +
                 std::to_string(Settings.QuestionCount + 1));
  kit::SetForeground(kLightGrey);
  kit::WriteLine();
  kit::Write(texts.WhatIsYourQuestion);
  if (Settings.MultiLineAllowed) kit::Write(texts.UpToThreeLines);
  kit::WriteLine();
  kit::WriteLine("[" + std::string(kQuestionLineWidth, kLineChar) + "]");
  kit::Write(">");
  Question.QuestionText[0] = EditAtCursor(kQuestionLineWidth);
  if (Question.QuestionText[0].empty()) {
    SetColours(kBlack, kLightGrey);
    kit::WriteLine();
    kit::Write(texts.QuestionCancelled);
    kit::KitDelay(600);
    return false;
  }
  if (Settings.MultiLineAllowed) {
    // The third line is asked for even when the second was left empty; LogCreation and the
    // question list skip empty ones.
    for (int line = 1; line <= 2; ++line) {
      kit::Write(">");
      Question.QuestionText[line] = EditAtCursor(kQuestionLineWidth);
    }
  }
  return true;
}

bool AskFlag(std::string_view prompt, bool defaultYes) {
  kit::Write(prompt);
  return AskYesNo(defaultYes);
}

void AskHowToAnswer() {
  const DoorTexts& texts = Texts();
  kit::WriteLine();
  Question.Named = AskFlag(texts.ShowYourName, true);
  // A prompt the settings turn off leaves its field as the fresh QuestionRecord in CreateQuestion
  // set it.
  if (Settings.OneVoteAllowed) Question.OneVoteOnly = AskFlag(texts.OneVotePerCaller, true);
  if (Settings.UserAnswersAllowed) {
    Question.UserAnswers = AskFlag(texts.CallersMayAddAnswers, true);
  }
  if (Settings.MultiLineAllowed) Question.MultiLine = AskFlag(texts.MultiLineAnswers, false);
}

// The answer form; returns how many answers were entered.
int EnterAnswers() {
  DrawTitleBar(true);
  kit::WriteLine();
  kit::Write(Texts().EnterUpTo15Answers);
  if (Question.MultiLine) kit::Write(Texts().UpToThreeLines);
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine("   [" + std::string(kAnswerLineWidth, kLineChar) + "]");
  int count = 0;
  while (count < kMaxAnswers) {
    // NewAnswerNo counts from 1 and Answers from 0: with two answers in, number 3 is asked for and
    // Answers[2] is checked. An empty answer ends the form uncounted.
    Session.NewAnswerNo = count + 1;
    EnterAnswerText();
    if (Question.Answers[count][0].empty()) break;
    ++count;
  }
  return count;
}

void LogCreation() {
  const DoorTexts& log = LogTexts();
  std::string number = std::to_string(Session.QuestionNo);
  LogTimed(std::string(log.LogCreatedQuestion) + number + std::string(log.LogWith) +
           std::to_string(Question.AnswerCount) + std::string(log.LogAnswers));
  LogTimed(std::string(log.LogQuestionLine) + Question.QuestionText[0]);
  if (!Question.MultiLine) return;
  for (int line = 1; line <= 2; ++line) {
    if (!Question.QuestionText[line].empty()) {
      LogTimed(std::string(12, ' ') + Question.QuestionText[line]);
    }
  }
}

bool CreatorIsSysop(const std::string& name) {
  // Exact comparison, case included; a match on any of the three names makes CreateQuestion skip
  // the first vote.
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
  // Question is shared by the whole door, so texts and flags of the question read last must be
  // cleared before the forms fill it.
  Question = QuestionRecord{};
  if (!EnterQuestionText()) {
    BackToMenu();
    return;
  }
  AskHowToAnswer();
  int answers = EnterAnswers();
  if (answers < 2) {
    kit::WriteLine();
    kit::WriteLine(Texts().NeedTwoAnswers);
    kit::KitDelay(600);
    BackToMenu();
    return;
  }
  Question.AnswerCount = static_cast<uint8_t>(answers);
  Question.Creator = kit::UserName();
  // QuestionAgeDays falls back on this day when it cannot read the CreationDate text.
  Question.CreationDay = Today().Day;

  kit::Write(Texts().SaveQuestion);
  if (!AskYesNo(true)) {
    kit::Write(Texts().QuestionDiscarded);
    kit::KitDelay(600);
    BackToMenu();
    return;
  }
  Question.CreationDate = DateText(Today());
  kit::WriteLine();
  // The record must be complete by now. The number returned is kept in Session, where LogCreation
  // reads it; 0 means that nothing was saved.
  Session.QuestionNo = AppendQuestion();
  if (Session.QuestionNo == 0) {  // the other nodes filled the poll meanwhile
    RefuseFullPoll();
    kit::KitDelay(600);
    BackToMenu();
    return;
  }
  kit::Write(Texts().QuestionSaved);
  LogCreation();
  // The creator's first vote: the prompt comes again until it is stored.
  if (!CreatorIsSysop(Question.Creator)) VoteOnDueQuestion(Voter::Creator);
  BackToMenu();
}

}  // namespace door
