// Voting through the real door: a one-vote question refuses the second
// vote, an own answer given as 99 joins the question, entries that are no
// answer, the files byte for byte afterwards.
#include "tests/e2e/poll_door.h"

namespace e2e {
namespace {

using VotingE2e = PollDoorE2e;

// Votes for answer 1, then tries answer 2 on the same question; screen, poll files and log must
// all show that only the first vote counted.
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
  // Lets the rows below the refusal be drawn before they are read.
  door_.Settle();
  // The refusal's row depends on what was printed before it, so it is searched for from the top;
  // the loop stops at the first match.
  int sorry = 0;
  for (int row = 1; row <= 25 && !sorry; ++row) {
    if (door_.Row(row).starts_with("Sorry")) sorry = row;
  }
  EXPECT_EQ(Trimmed(door_, sorry + 2), "Ihre Wahl? [1-2,0=Quit]");  // asked again
  // An empty entry casts no vote, as the file comparison below confirms.
  door_.Type("\r");
  EndAtMenu(door_);

  // A second vote let through would show here as a total of 2.
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")),
            Question("Nur einmal?").OneVoteOnly(true).Votes(1, 1).TotalVotes(1).Bytes());
  // The name stands once, although two votes were tried.
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.U1")), "Hans\r\n");
  std::string log = Log();
  // The times read hh:mm:ss in the text from Log(), so the match doesn't depend on when the test
  // runs.
  EXPECT_NE(log.find("> hh:mm:ss Stimmte fuer Antwort #1 auf die Frage #1\r\n"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Antwort #2"), std::string::npos) << log;
}

// The question starts with two answers; the caller's own text becomes answer 3 and takes the
// caller's vote in the same step.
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
  // "99. " fills columns 1 to 4, so column 1 checks the number's colour and column 5 that of the
  // answer's text.
  EXPECT_EQ(door_.Cell(1, 13).Foreground, 7);
  EXPECT_EQ(door_.Cell(5, 13).Foreground, 14);
  door_.Type("99\r");
  // The door asks for the new text under the next free number, 2 + 1 = 3.
  ASSERT_TRUE(door_.WaitForText(" 3. ")) << door_.ScreenText();
  door_.Type("Vielleicht\r");
  ASSERT_TRUE(door_.WaitForText("Ergebnisse ansehen? J"));
  // Enter takes the J offered in the prompt, so the results are shown; the other tests type n to
  // skip them.
  door_.Type(kEnter);
  ASSERT_TRUE(door_.WaitForText("Bitte druecken Sie <RETURN>")) << door_.ScreenText();
  door_.Settle();
  // One vote of one is 100%, drawn as ten blocks. The block is a CP437 byte and goes through
  // FromCp437 to match the screen's text.
  EXPECT_EQ(Trimmed(door_, 12),
            " (  1 Stimme(n)  100%)  " + FromCp437(std::string(10, '\xB2')) + "  Vielleicht");
  door_.Type(kEnter);
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-1,A=Auflisten] "));
  door_.Type(kEnter);
  EndAtMenu(door_);

  // Adding the answer raises the answer count from 2 to 3 and the total votes from 0 to 1.
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), Question("Was sonst?")
                                                   .UserAnswers(true)
                                                   .Answer(3, "Vielleicht")
                                                   .Votes(3, 1)
                                                   .AnswerCount(3)
                                                   .TotalVotes(1)
                                                   .Bytes());
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.U1")), "Hans\r\n");
  std::string log = Log();
  // Both log lines are searched for as one string, so they must follow each other directly.
  EXPECT_NE(log.find("> hh:mm:ss Antwort Nummer #3 zugefuegt zur Frage #1\r\n"
                     "> hh:mm:ss   Antwort: Vielleicht\r\n"),
            std::string::npos)
      << log;
}

// The row on which the text begins, 0 when it is not on the screen.
int RowStartingWith(const DoorRun& door, std::string_view text) {
  // Screen rows count from 1, which leaves 0 free to mean not found; of several matches the
  // topmost wins.
  for (int row = 1; row <= 25; ++row) {
    if (door.Row(row).starts_with(text)) return row;
  }
  return 0;
}

// Tries a number out of range, a negative one and one with a leading blank; only the last may
// reach the poll file.
TEST_F(VotingE2e, EntriesThatAreNoAnswer) {
  // Kept in a variable because the file expected at the end is this question plus one vote.
  QuestionBytes four = Question("Wie oft?").Answer(3, "Selten").Answer(4, "Nie").AnswerCount(4);
  WritePoll(SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1), four.Bytes());
  StartAtMenu(door_);
  Choose(door_, 0);
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-1,A=Auflisten] ")) << door_.ScreenText();
  door_.Type("1\r");
  ASSERT_TRUE(door_.WaitForText("Ihre Wahl? [1-4,0=Quit] ")) << door_.ScreenText();
  door_.Type("17\r");  // no such answer: a white note, the prompt two rows below
  ASSERT_TRUE(door_.WaitForText("Diese Antwort ist nicht vorhanden !")) << door_.ScreenText();
  door_.Settle();
  int note = RowStartingWith(door_, "Diese Antwort ist nicht vorhanden !");
  // The checks below count rows from note, so the test stops here if it wasn't found.
  ASSERT_GT(note, 0) << door_.ScreenText();
  EXPECT_EQ(door_.Cell(1, note).Foreground, 15);
  ASSERT_TRUE(door_.WaitForTextAt(1, note + 2, "Ihre Wahl? [1-4,0=Quit] ")) << door_.ScreenText();
  door_.Type("-5\r");  // a negative number: the prompt again, without a note
  // The same prompt is already on the screen, so only its position proves a new one: with the note
  // on row 10, the first stands on row 12 and this one on row 13.
  ASSERT_TRUE(door_.WaitForTextAt(1, note + 3, "Ihre Wahl? [1-4,0=Quit] ")) << door_.ScreenText();
  door_.Type(" 2\r");  // leading blanks are skipped
  ASSERT_TRUE(door_.WaitForText("Ergebnisse ansehen? J")) << door_.ScreenText();
  door_.Type("n");
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-1,A=Auflisten] "));
  door_.Type(kEnter);
  EndAtMenu(door_);

  // One vote for answer 2 and a total of 1: neither 17 nor -5 left anything in the file.
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), four.Votes(2, 1).TotalVotes(1).Bytes());
  std::string log = Log();
  EXPECT_NE(log.find("> hh:mm:ss Stimmte fuer Antwort #2 auf die Frage #1\r\n"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace e2e
