// The question list in its menu and plain forms, with and without
// multi-line questions, and the no-questions state it leaves behind.
#include "door/question_list.h"

#include "door/screen_helpers.h"
#include "tests/door/poll_screen_fixture.h"

namespace door {
namespace {

using QuestionListTest = PollScreenTest;

// Question n lands at index n - 1 and reads "Frage n", so a test can work out any row's text from
// its number. A count of 0 gives an empty list.
std::vector<QuestionRecord> Numbered(int count) {
  std::vector<QuestionRecord> questions;
  for (int n = 1; n <= count; ++n) {
    questions.push_back(MakeQuestion("Frage " + std::to_string(n), {"ja", "nein"}));
  }
  return questions;
}

// Return is the one key queued. The menu form has to use it up, while the plain form in the next
// test is given no key at all and must not wait for one.
TEST_F(QuestionListTest, NoQuestionsInTheMenuFormWaitsForReturn) {
  MakePoll({});
  Keys("\r");
  ListQuestions(ListForm::Menu);
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_TRUE(Session.NoQuestions);
  // The sentence is 44 characters long, so comparing 46 raw characters also covers the two blanks
  // after it.
  EXPECT_EQ(RawRow(5).substr(0, 46), "Es wurden bisher noch keine Fragen gestellt.  ");
  EXPECT_FALSE(Shows("Bisher gestellte Fragen"));
  EXPECT_EQ(Row(10), "      Bitte druecken Sie <RETURN>");
  EXPECT_FALSE(platform::Screen.CursorVisible);
}

TEST_F(QuestionListTest, NoQuestionsInThePlainFormReturnsAtOnce) {
  MakePoll({});
  ListQuestions(ListForm::Plain);
  EXPECT_TRUE(Session.NoQuestions);
  EXPECT_EQ(Row(5), "Es wurden bisher noch keine Fragen gestellt.");
  EXPECT_EQ(platform::WhereY(), 6);
  EXPECT_FALSE(Shows("Bitte druecken"));
}

TEST_F(QuestionListTest, SingleLineEntriesHaveYellowNumbersAndGreenTexts) {
  std::vector<QuestionRecord> questions = Numbered(12);
  questions[2].Deleted = 1;  // listed until the file is packed
  MakePoll(questions);
  // The flag is set beforehand, so the later check shows that a list with entries clears it and
  // doesn't merely leave it alone.
  Session.NoQuestions = true;
  Keys("\r");
  ListQuestions(ListForm::Menu);
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_FALSE(Session.NoQuestions);
  EXPECT_EQ(Row(4), "Bisher gestellte Fragen:");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(6), std::string(79, '\xC4'));
  EXPECT_EQ(At(1, 6).Attr, Attr(kBlack, kRed));
  EXPECT_EQ(Row(7), "");
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    // The first entry stands on row 8. With twelve entries the last is on row 19, which puts the
    // blank row at 20 and the closing rule at 21.
    int row = 7 + n;
    std::string number = std::to_string(n) + ". ";
    EXPECT_EQ(Row(row), number + "Frage " + std::to_string(n));
    EXPECT_EQ(At(1, row).Attr, Attr(kBlack, kYellow));
    // The text colour starts right after the number. "1. " takes three columns, so question 1 is
    // checked at column 4, and "10. " takes four, so question 10 is checked at column 5.
    EXPECT_EQ(At(static_cast<int>(number.size()) + 1, row).Attr, Attr(kBlack, kLightGreen));
  }
  EXPECT_EQ(Row(20), "");
  EXPECT_EQ(Row(21), std::string(79, '\xC4'));
  EXPECT_EQ(Row(22), "Weiter mit <RETURN>");
  EXPECT_EQ(At(1, 22).Attr, Attr(kBlack, kWhite));
}

TEST_F(QuestionListTest, MultiLineEntriesHaveAlignedGreyNumbersAndIndentedLines) {
  // In this layout numbers are padded to two digits and texts start at column 5. Question 1 fills
  // rows 8 to 10 with its three lines, so question n from 2 on stands on row 9 + n, and question
  // 10 on row 19.
  std::vector<QuestionRecord> questions = Numbered(10);
  questions[0].QuestionText[1] = "zweite Zeile";
  questions[0].QuestionText[2] = "dritte Zeile";
  SettingsRecord settings;
  settings.MultiLineAllowed = 1;
  MakePoll(questions, settings);
  ListQuestions(ListForm::Plain);
  EXPECT_EQ(Row(8), " 1. Frage 1");
  EXPECT_EQ(At(2, 8).Attr, Attr(kBlack, kLightGrey));
  EXPECT_EQ(At(5, 8).Attr, Attr(kBlack, kYellow));
  EXPECT_EQ(Row(9), "    zweite Zeile");
  EXPECT_EQ(At(5, 9).Attr, Attr(kBlack, kYellow));
  EXPECT_EQ(Row(10), "    dritte Zeile");
  EXPECT_EQ(Row(11), " 2. Frage 2");
  EXPECT_EQ(Row(19), "10. Frage 10");
}

TEST_F(QuestionListTest, ManyQuestionsScrollStraightThrough) {
  MakePoll(Numbered(30));
  ListQuestions(ListForm::Plain);
  // Thirty entries don't fit on 25 rows, so the start of the list, heading included, has scrolled
  // off without a pause, and the end rests at the bottom.
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(Row(24), std::string(79, '\xC4'));
  EXPECT_EQ(Row(22), "30. Frage 30");
  EXPECT_FALSE(Shows("Bisher gestellte Fragen"));
}

TEST_F(QuestionListTest, QuestionsOfOtherNodesAreListed) {
  MakePoll(Numbered(1));
  // Another node appends question 2 and raises the count.
  QuestionBytes q = EncodeQuestion(MakeQuestion("von nebenan", {"a", "b"}));
  // Append mode puts the record behind question 1. The temporary stream closes at the end of the
  // statement, so the bytes are in the file before the list is drawn.
  std::ofstream(dir_ / "Plebisc.vb", std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(q.data()), q.size());
  SettingsRecord s = StoredSettings();
  s.QuestionCount = 2;
  SettingsBytes bytes = EncodeSettings(s);
  // Opening for both input and output keeps the file's contents and writes from its start. Output
  // mode alone would empty the file first.
  std::fstream(dir_ / "Plebisc.df", std::ios::binary | std::ios::in | std::ios::out)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  ListQuestions(ListForm::Plain);
  EXPECT_EQ(Row(9), "2. von nebenan");
  // The new count was written to the file alone, so finding 2 in the settings in memory shows that
  // listing the questions read them again.
  EXPECT_EQ(Settings.QuestionCount, 2);
}

}  // namespace
}  // namespace door
