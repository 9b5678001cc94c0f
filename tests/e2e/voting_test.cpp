// Voting through the real door: a one-vote question refuses the second
// vote, an own answer given as 99 joins the question, the files byte for
// byte afterwards.
#include "tests/e2e/poll_door.h"

namespace e2e {
namespace {

using VotingE2e = PollDoorE2e;

QuestionBytes Question(std::string_view text) {
  return QuestionBytes()
      .Line(1, text)
      .Answer(1, "Ja")
      .Answer(2, "Nein")
      .AnswerCount(2)
      .Creator("Eva")
      .CreationDay(24)
      .CreationDate("24 Dez 95")
      .Named(true);
}

TEST_F(VotingE2e, OneVoteQuestionRefusesTheSecondVote) {
  WritePoll(SettingsBytes().OneVote(true).LocalSysopName("SYSOP").QuestionCount(1),
            Question("Nur einmal?").OneVoteOnly(true).Bytes());
  StartAtMenu(door_);
  Choose(door_, 0);
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-1,A=Auflisten] ")) << door_.ScreenText();
  door_.Type("1\r");
  ASSERT_TRUE(door_.WaitForText("Ihre Wahl? [1-2,0=Quit] ")) << door_.ScreenText();
  door_.Type("1\r");
  ASSERT_TRUE(door_.WaitForText("Ergebnisse ansehen? J"));
  door_.Type("n");
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-1,A=Auflisten] "));
  door_.Type("1\r");
  ASSERT_TRUE(door_.WaitForText("Ihre Wahl? [1-2,0=Quit] "));
  door_.Type("2\r");
  ASSERT_TRUE(door_.WaitForText("Sorry, Sie haben bereits zu diesem Thema abgestimmt"))
      << door_.ScreenText();
  door_.Settle();
  int sorry = 0;
  for (int row = 1; row <= 25 && !sorry; ++row) {
    if (door_.Row(row).starts_with("Sorry")) sorry = row;
  }
  EXPECT_EQ(Trimmed(door_, sorry + 2), "Ihre Wahl? [1-2,0=Quit]");  // asked again
  door_.Type("\r");
  EndAtMenu(door_);

  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")),
            Question("Nur einmal?").OneVoteOnly(true).Votes(1, 1).TotalVotes(1).Bytes());
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.U1")), "Hans\r\n");
  std::string log = Log();
  EXPECT_NE(log.find("> hh:mm:ss Stimmte fuer Antwort #1 auf die Frage #1\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Antwort #2"), std::string::npos) << log;
}

TEST_F(VotingE2e, OwnAnswerAs99) {
  WritePoll(SettingsBytes().UserAnswers(true).LocalSysopName("SYSOP").QuestionCount(1),
            Question("Was sonst?").UserAnswers(true).Bytes());
  StartAtMenu(door_);
  Choose(door_, 0);
  door_.Type("1\r");
  ASSERT_TRUE(door_.WaitForText("Ihre Wahl? [1-2,99,0=Quit] ")) << door_.ScreenText();
  door_.Settle();
  EXPECT_EQ(Trimmed(door_, 12), "");
  EXPECT_EQ(Trimmed(door_, 13), "99. Andere (Eigene Wahl)");
  EXPECT_EQ(door_.Cell(1, 13).Foreground, 7);
  EXPECT_EQ(door_.Cell(5, 13).Foreground, 14);
  door_.Type("99\r");
  ASSERT_TRUE(door_.WaitForText(" 3. ")) << door_.ScreenText();
  door_.Type("Vielleicht\r");
  ASSERT_TRUE(door_.WaitForText("Ergebnisse ansehen? J"));
  door_.Type(kEnter);
  ASSERT_TRUE(door_.WaitForText("Bitte druecken Sie <RETURN>")) << door_.ScreenText();
  door_.Settle();
  EXPECT_EQ(Trimmed(door_, 12),
            " (  1 Stimme(n)  100%)  " + FromCp437(std::string(10, '\xB2')) + "  Vielleicht");
  door_.Type(kEnter);
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-1,A=Auflisten] "));
  door_.Type(kEnter);
  EndAtMenu(door_);

  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), Question("Was sonst?")
                                                   .UserAnswers(true)
                                                   .Answer(3, "Vielleicht")
                                                   .Votes(3, 1)
                                                   .AnswerCount(3)
                                                   .TotalVotes(1)
                                                   .Bytes());
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.U1")), "Hans\r\n");
  std::string log = Log();
  EXPECT_NE(log.find("> hh:mm:ss Antwort Nummer #3 zugefuegt zur Frage #1\r\n"
                     "> hh:mm:ss   Antwort: Vielleicht\r\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace e2e
