// The results screen through the real door: votes 1, 2 and 0 with their
// counts, shares, bars and colours, and the refusal without a vote.
#include "tests/e2e/poll_door.h"

namespace e2e {
namespace {

using ResultsE2e = PollDoorE2e;

// The same record serves twice: the poll file is made from it, and the first test compares that
// file with it again at the end. Answer 3 gets no Votes call, and the total of 3 is the sum of 1
// and 2.
std::string ThreeAnswers() {
  return QuestionBytes()
      .Line(1, "Wohin geht die Reise?")
      .Answer(1, "Nach Norden")
      .Answer(2, "Nach Sueden")
      .Answer(3, "Bleiben")
      .Votes(1, 1)
      .Votes(2, 2)
      .AnswerCount(3)
      .TotalVotes(3)
      .Creator("Eva")
      .CreationDay(24)
      .CreationDate("24 Dez 95")
      .Named(true)
      .Bytes();
}

TEST_F(ResultsE2e, VotesOneTwoNone) {
  WritePoll(SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1), ThreeAnswers());
  WriteFileBytes(Path("Plebisc.U1"), "hans\r\n");  // voted, in other letter case
  StartAtMenu(door_);
  Choose(door_, 2);
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-1,A=Auflisten] ")) << door_.ScreenText();
  door_.Type("1\r");
  ASSERT_TRUE(door_.WaitForText("Bitte druecken Sie <RETURN>")) << door_.ScreenText();
  door_.Settle();

  EXPECT_EQ(Trimmed(door_, 4), "Ergebnisse von Frage # 1");
  // 23 characters lead up to the question number and its one digit adds the last dash, so the
  // underline is as long as the heading, 24.
  EXPECT_EQ(Trimmed(door_, 5), Dashes(23) + "-");
  EXPECT_EQ(Trimmed(door_, 7), "\"Wohin geht die Reise?\" fragt Eva am 24 Dez 95 :");
  EXPECT_EQ(door_.Cell(1, 7).Foreground, 2);
  EXPECT_EQ(door_.Cell(39, 7).Foreground, 14);
  EXPECT_EQ(door_.Row(8), Dashes(80));
  EXPECT_EQ(door_.Cell(1, 8).Foreground, 4);

  // Shares are cut, not rounded: 2 of 3 votes are 66.67 % and show as 66. The bar has ten cells
  // and fills one for each full ten per cent, so 33 gives 3 cells and 66 gives 6.
  const struct {
    const char* text;
    uint8_t countColour, shareColour;
    int cells;
    const char* answer;
  } rows[] = {
      {" (  1 Stimme(n)   33%)  ", 14, 2, 3, "Nach Norden"},
      {" (  2 Stimme(n)   66%)  ", 14, 2, 6, "Nach Sueden"},
      {" (  0 Stimme(n)    0%)  ", 7, 12, 0, "Bleiben"},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    int row = 10 + i;
    const auto& r = rows[i];
    std::string bar = FromCp437(std::string(r.cells, '\xB2') + std::string(10 - r.cells, '\xB0'));
    // The text takes columns 1 to 24 and the bar 25 to 34; after two blanks the answer starts at
    // 37. Column 5 holds the count's digit and column 20 the last digit of the share.
    EXPECT_EQ(Trimmed(door_, row), r.text + bar + "  " + r.answer);
    EXPECT_EQ(door_.Cell(5, row).Foreground, r.countColour);
    EXPECT_EQ(door_.Cell(20, row).Foreground, r.shareColour);
    EXPECT_EQ(door_.Cell(6, row).Foreground, 7);
    for (int cell = 0; cell < 10; ++cell) {
      ScreenCell c = door_.Cell(25 + cell, row);
      EXPECT_EQ(c.Foreground, cell < r.cells ? 10 : 7) << "cell " << cell;
      EXPECT_EQ(c.Background, 0);
    }
    EXPECT_EQ(door_.Cell(36, row).Background, 0);
    EXPECT_EQ(door_.Cell(37, row).Attr(), 0x1B);  // light cyan on blue
    // The blue field runs on past the answer's text up to column 79, which a comparison of the
    // trimmed row cannot show.
    EXPECT_EQ(door_.Cell(79, row).Background, 1);
    EXPECT_EQ(door_.Cell(80, row).Background, 0);
  }
  EXPECT_EQ(door_.Row(14), Dashes(80));
  EXPECT_EQ(door_.Cell(1, 14).Foreground, 4);
  EXPECT_EQ(Trimmed(door_, 16), "Bitte druecken Sie <RETURN>");
  EXPECT_EQ(door_.Cell(1, 16).Foreground, 15);

  door_.Type(kEnter);
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-1,A=Auflisten] "));
  door_.Type(kEnter);
  EndAtMenu(door_);
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), ThreeAnswers());  // nothing written
}

// The poll is the one from the test above, but no Plebisc.U1 names the caller as a voter.
TEST_F(ResultsE2e, OnlyAfterTheCallersOwnVote) {
  WritePoll(SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1), ThreeAnswers());
  StartAtMenu(door_);
  Choose(door_, 2);
  ASSERT_TRUE(door_.WaitForText("Welche ? [1-1,A=Auflisten] ")) << door_.ScreenText();
  door_.Type("1\r");  // refused: back to the main menu
  EndAtMenu(door_);
}

}  // namespace
}  // namespace e2e
