// The question list through the real door: the menu form waits for RETURN,
// the plain form has the question prompt below it.
#include "tests/e2e/poll_door.h"

namespace e2e {
namespace {

using QuestionListE2e = PollDoorE2e;

std::string TwoQuestions() {
  QuestionBytes q;
  q.Answer(1, "a").Answer(2, "b").AnswerCount(2).Creator("Eva").CreationDate("24 Dez 95");
  return QuestionBytes(q).Line(1, "Erste Frage").Bytes() +
         QuestionBytes(q).Line(1, "Zweite Frage").Bytes();
}

TEST_F(QuestionListE2e, MenuFormThenPlainForm) {
  WritePoll(SettingsBytes().LocalSysopName("SYSOP").QuestionCount(2), TwoQuestions());
  StartAtMenu(door_);
  Choose(door_, 1);
  ASSERT_TRUE(door_.WaitForText("Weiter mit <RETURN>")) << door_.ScreenText();
  door_.Settle();
  EXPECT_EQ(Trimmed(door_, 4), "Bisher gestellte Fragen:");
  EXPECT_EQ(Trimmed(door_, 6), Dashes(79));
  EXPECT_EQ(door_.Cell(1, 6).Foreground, 4);
  EXPECT_EQ(Trimmed(door_, 8), "1. Erste Frage");
  EXPECT_EQ(door_.Cell(1, 8).Foreground, 14);
  EXPECT_EQ(door_.Cell(4, 8).Foreground, 10);
  EXPECT_EQ(Trimmed(door_, 9), "2. Zweite Frage");
  EXPECT_EQ(Trimmed(door_, 10), "");
  EXPECT_EQ(Trimmed(door_, 11), Dashes(79));
  EXPECT_EQ(Trimmed(door_, 12), "Weiter mit <RETURN>");
  EXPECT_EQ(door_.Cell(1, 12).Foreground, 15);
  door_.Type(kEnter);

  ASSERT_TRUE(AtMenu(door_));
  door_.Type(kUp);  // the menu starts on the list entry
  door_.Type(kEnter);
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-2,A=Auflisten] ")) << door_.ScreenText();
  door_.Settle();
  EXPECT_EQ(Trimmed(door_, 9), "2. Zweite Frage");
  EXPECT_EQ(Trimmed(door_, 11), Dashes(79));
  EXPECT_EQ(Trimmed(door_, 12), "");
  EXPECT_EQ(Trimmed(door_, 13), "Welche ? [1-2,A=Auflisten]");
  EXPECT_FALSE(door_.WaitForText("Weiter mit", 0));
  door_.Type("a\r");  // the list again, now with the prompt right below it
  EXPECT_TRUE(door_.WaitForTextAt(1, 12, "Welche ? [1-2,A=Auflisten]   ")) << door_.ScreenText();
  door_.Type(kEnter);
  EndAtMenu(door_);
}

TEST_F(QuestionListE2e, NoQuestions) {
  WritePoll(SettingsBytes().LocalSysopName("SYSOP"), "");
  StartAtMenu(door_);
  Choose(door_, 1);
  ASSERT_TRUE(door_.WaitForTextAt(7, 10, "Bitte druecken Sie <RETURN>")) << door_.ScreenText();
  EXPECT_EQ(Trimmed(door_, 5), "Es wurden bisher noch keine Fragen gestellt.");
  door_.Type(kEnter);
  ASSERT_TRUE(AtMenu(door_));
  door_.Type(kUp);
  door_.Type(kEnter);  // voting finds no questions either
  ASSERT_TRUE(door_.WaitForTextAt(10, 12, "Bitte druecken Sie <ENTER>")) << door_.ScreenText();
  door_.Type(kEnter);
  EndAtMenu(door_);
}

}  // namespace
}  // namespace e2e
