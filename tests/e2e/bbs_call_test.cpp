// A BBS call of the real door, the caller on a real TCP connection and the
// sysop watching on the door's terminal: from the drop file to the exit
// code, and the ends a call can have.
#include "tests/e2e/bbs_call.h"

#include <signal.h>

namespace e2e {
namespace {

constexpr std::string_view kActivity = "User verhaelt sich demokratisch und ist im Plebiscan\r\n";
// The node has no language files: the kit says so, then the door starts.
constexpr std::string_view kStartLines =
    "> 22-Dec hh:mm:ss RA01 WARNING: Unable to open any .RAL file. Some text may be "
    "suppressed!\r\n"
    "> 22-Dec hh:mm:ss RA01 >> Plebiscan gestartet    <<\r\n"
    "> 22-Dec hh:mm:ss RA01 >> Erika Muster online <<\r\n";

TEST_F(BbsCallE2e, ACallerVotesAndLeavesWithAMessage) {
  WriteNode();
  StartAtMenu();
  // The telnet client was asked for character mode.
  EXPECT_NE(caller_.Negotiations().find("WILL 1\n"), std::string::npos) << caller_.Negotiations();
  EXPECT_NE(caller_.Negotiations().find("WILL 3\n"), std::string::npos) << caller_.Negotiations();
  // The sysop sees the caller's picture.
  ASSERT_TRUE(door_->WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door_->ScreenText();
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(door_->Row(row), caller_.Screen().Row(row)) << "row " << row;
  }
  ASSERT_NE(UserDoesFile(), "");
  EXPECT_EQ(ReadFileBytes(UserDoesFile()), kActivity);
  EXPECT_EQ(BbsLog(), kStartLines);

  caller_.Type(kEnter);  // " Stimme abgeben "
  ASSERT_TRUE(caller_.WaitForText("Welche ? [1-1,A=Auflisten] ")) << caller_.ScreenText();
  caller_.Type("1\r");
  ASSERT_TRUE(caller_.WaitForText("Ihre Wahl? [1-2,0=Quit] ")) << caller_.ScreenText();
  caller_.Type("2\r");
  ASSERT_TRUE(caller_.WaitForText("Ergebnisse ansehen? J")) << caller_.ScreenText();
  caller_.Type("n");
  ASSERT_TRUE(caller_.WaitForText("Welche ? [1-1,A=Auflisten] ")) << caller_.ScreenText();
  caller_.Type("\r");
  ASSERT_TRUE(CallerAtMenu()) << caller_.ScreenText();
  caller_.Type(kUp);  // round to " Zur Mailbox zurueckkehren "
  caller_.Type(kEnter);
  ASSERT_TRUE(caller_.WaitForText("Moechten Sie Plebiscan wirklich verlassen ? "))
      << caller_.ScreenText();
  caller_.Type(kEnter);
  ASSERT_TRUE(caller_.WaitForText("Moeglichkeit zum Eingeben einer Nachricht"))
      << caller_.ScreenText();
  caller_.Type("Prost\r");
  ASSERT_TRUE(caller_.WaitForText("Vielen Dank fuer die Benutzung von Plebiscan v1.0b3 !"))
      << caller_.ScreenText();
  ASSERT_TRUE(caller_.WaitForText("Kehre nun zurueck zur Testbox")) << caller_.ScreenText();
  EXPECT_EQ(door_->WaitForExit(), 0);
  caller_.Settle();
  EXPECT_TRUE(caller_.Closed());

  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), Question("Bier?").Votes(2, 1).TotalVotes(1).Bytes());
  EXPECT_EQ(BbsLog(), std::string(kStartLines) + "> 22-Dec hh:mm:ss RA01 >> Plebiscan beendet <<\r\n");
  EXPECT_EQ(UserDoesFile(), "");
  ExpectDropFileBack(CallerExitInfo(), MinutesUsed(CallerExitInfo()));
  EXPECT_GE(MinutesUsed(CallerExitInfo()), 0);
  EXPECT_LE(MinutesUsed(CallerExitInfo()), 1);
}

// The caller hangs up: the call ends at once, as a carrier loss, with
// the drop file back and no half-written vote.
class HangUpE2e : public BbsCallE2e {
 protected:
  void HangUpAndCheck() {
    caller_.HangUp();
    EXPECT_EQ(door_->WaitForExit(2000), 0);
    EXPECT_EQ(BbsLog(), std::string(kStartLines) + "> 22-Dec hh:mm:ss RA01 Carrier lost.\r\n");
    EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), Question("Bier?").Bytes());
    EXPECT_FALSE(PathExists(Path("Plebisc.U1")));
    EXPECT_EQ(UserDoesFile(), "");
    ExpectDropFileBack(CallerExitInfo(), MinutesUsed(CallerExitInfo()));
  }
};

TEST_F(HangUpE2e, AtTheMainMenu) {
  WriteNode();
  StartAtMenu();
  HangUpAndCheck();
}

TEST_F(HangUpE2e, InTheMiddleOfAVote) {
  WriteNode();
  StartAtMenu();
  caller_.Type(kEnter);
  caller_.Type("1\r");
  ASSERT_TRUE(caller_.WaitForText("Ihre Wahl? [1-2,0=Quit] ")) << caller_.ScreenText();
  caller_.Type("1");  // the answer typed, Enter never comes
  HangUpAndCheck();
}

}  // namespace
}  // namespace e2e
