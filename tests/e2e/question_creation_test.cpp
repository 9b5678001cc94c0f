// A caller's own question through the real door: the question and answer
// forms, the stored record byte for byte, and the creator's first vote.
#include "tests/e2e/poll_door.h"

namespace e2e {
namespace {

using QuestionCreationE2e = PollDoorE2e;

// Drives the door as a local caller who enters a question, then compares screens and files with
// hand-built records. The steps depend on each other: each prompt is awaited before its answer is
// typed, and the files are read after the door has exited. The second test covers the security
// level, which does not stop a local caller.
TEST_F(QuestionCreationE2e, ThreeAnswersAndTheCreatorsVote) {
  WritePoll(SettingsBytes().OneVote(true).UserAnswers(true).LocalSysopName("SYSOP"), "");
  StartAtMenu(door_);
  Choose(door_, 3);
  ASSERT_TRUE(door_.WaitForTextAt(1, 7, "Wie lautet Ihre Frage ? ")) << door_.ScreenText();
  // The awaited text can appear before the rest of the form is drawn, and the checks below look
  // just once.
  door_.Settle();
  EXPECT_EQ(Trimmed(door_, 5), "Dies ist Frage Nummer #1");
  EXPECT_EQ(door_.Cell(1, 5).Foreground, 2);
  // 1 + 75 + 1 + 3 blanks fill the 80 columns; 75 is also the capacity of a question line in the
  // record.
  EXPECT_EQ(door_.Row(8), std::string("[").append(Dashes(75)).append("]   "));
  EXPECT_EQ(door_.Cell(1, 9).Text, ">");
  // 0x1F is white (15) on blue (1). Columns 2 and 76 are the two ends of the 75-column input
  // field.
  EXPECT_EQ(door_.Cell(2, 9).Attr(), 0x1F);
  EXPECT_EQ(door_.Cell(76, 9).Attr(), 0x1F);
  door_.Type("Was essen wir heute?\r");

  ASSERT_TRUE(door_.WaitForText("Moechten Sie erkennbar machen, dass die Frage von Ihnen ist? J"));
  // Enter alone takes the offered J, which the record below shows as Named(true).
  door_.Type(kEnter);
  ASSERT_TRUE(door_.WaitForText("Duerfen Leute nur einmal auf diese Frage antworten? J"));
  door_.Type("j");
  ASSERT_TRUE(door_.WaitForText("Duerfen Benutzer andere Antwort-Moeglichkeiten eingeben? J"));
  door_.Type("n");
  ASSERT_TRUE(door_.WaitForTextAt(
      1, 5, "Jetzt koennen Sie bis zu 15 moegliche Antworten eingeben - Leerzeile beendet"))
      << door_.ScreenText();
  EXPECT_EQ(Trimmed(door_, 7), "   [" + Dashes(43) + "]");
  EXPECT_TRUE(door_.WaitForTextAt(1, 8, " 1. "));
  // The last "\r" enters an empty fourth answer, which ends the list; that is why row 11 shows a
  // bare " 4.".
  door_.Type("Pizza\rPasta\rSalat\r\r");
  ASSERT_TRUE(door_.WaitForText("Moechten Sie die Frage abspeichern? J")) << door_.ScreenText();
  EXPECT_EQ(Trimmed(door_, 10), " 3. Salat");
  EXPECT_EQ(Trimmed(door_, 11), " 4.");
  door_.Type("j");

  // The creator votes on the new question at once.
  ASSERT_TRUE(door_.WaitForText("Ihre Wahl? [1-3,0=Quit] ")) << door_.ScreenText();
  door_.Settle();
  EXPECT_EQ(Trimmed(door_, 7), "Hans fragt am 22 Dez 26 : Was essen wir heute?");
  EXPECT_EQ(Trimmed(door_, 10), " 1. Pizza");
  door_.Type("0\r");  // not allowed to leave
  door_.Type("\r");   // nor with an empty entry
  door_.Type("2\r");
  ASSERT_TRUE(door_.WaitForText("Ergebnisse ansehen? J"));
  door_.Type("n");
  EndAtMenu(door_);

  // Compares all 2613 bytes. Fields not set here must be zero, among them UserAnswers, which was
  // answered with "n". The single vote for answer 2 shows that the two refused entries were not
  // counted.
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), QuestionBytes()
                                                   .Line(1, "Was essen wir heute?")
                                                   .Answer(1, "Pizza")
                                                   .Answer(2, "Pasta")
                                                   .Answer(3, "Salat")
                                                   .Votes(2, 1)
                                                   .Creator("Hans")
                                                   .CreationDay(22)
                                                   .CreationDate("22 Dez 26")
                                                   .AnswerCount(3)
                                                   .TotalVotes(1)
                                                   .OneVoteOnly(true)
                                                   .Named(true)
                                                   .Bytes());
  // Same settings as written at the start, except that the question count has gone from 0 to 1.
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.df")), SettingsBytes()
                                                   .OneVote(true)
                                                   .UserAnswers(true)
                                                   .LocalSysopName("SYSOP")
                                                   .QuestionCount(1)
                                                   .Bytes());
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.U1")), "Hans\r\n");
  std::string log = Log();
  // Searched as one string, so the three lines must follow each other directly. Log() masks the
  // times, which would differ from run to run.
  EXPECT_NE(log.find("> hh:mm:ss Hans startete Plebiscan\r\n"
                     "> hh:mm:ss Erstellte Frage #1 mit 3 Antworten.\r\n"
                     "> hh:mm:ss  Frage: Was essen wir heute?\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Stimmte"), std::string::npos) << log;  // the creator's vote is not logged
}

TEST_F(QuestionCreationE2e, TooLowASecurityLevelIsNoHindranceLocally) {
  WritePoll(SettingsBytes().MinSecurity(30000).LocalSysopName("SYSOP"), "");
  StartAtMenu(door_);
  Choose(door_, 3);
  ASSERT_TRUE(door_.WaitForTextAt(1, 7, "Wie lautet Ihre Frage ? ")) << door_.ScreenText();
  // An empty question line gives up the form and leads back to the menu, so the question file
  // stays empty.
  door_.Type("\r");
  EndAtMenu(door_);
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), "");
}

}  // namespace
}  // namespace e2e
