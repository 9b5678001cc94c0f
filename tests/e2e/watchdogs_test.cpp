// The watchdogs of a real BBS call on the virtual clock: a silent caller is
// warned and dropped, the time limit warns and ends the call, minutes below
// zero end it, and a local call has no carrier to lose.
#include "tests/e2e/bbs_call.h"

namespace e2e {
namespace {

using WatchdogsE2e = BbsCallE2e;

constexpr std::string_view kStartLines =
    "> 22-Dec hh:mm:ss RA01 WARNING: Unable to open any .RAL file. Some text may be "
    "suppressed!\r\n"
    "> 22-Dec hh:mm:ss RA01 >> Plebiscan gestartet    <<\r\n";

TEST_F(WatchdogsE2e, ASilentCallerIsWarnedAtThreeMinutesAndDroppedAtFour) {
  WriteNode();
  StartAtMenu();
  ASSERT_TRUE(caller_.WaitForText("You are about to be disconnected for inactivity!"))
      << caller_.ScreenText();
  ASSERT_TRUE(caller_.WaitForText("* User Inactivity Timeout, Disconnecting *"))
      << caller_.ScreenText();
  EXPECT_EQ(door_->WaitForExit(), 0);
  caller_.Settle();
  EXPECT_TRUE(caller_.Closed());
  const std::string& got = caller_.Received();
  size_t warning = got.find("You are about to be disconnected for inactivity!\a\r\n");
  EXPECT_NE(warning, std::string::npos);
  EXPECT_EQ(got.find("You are about to", warning + 1), std::string::npos);  // once
  EXPECT_NE(got.find("* User Inactivity Timeout, Disconnecting *\a\r\n"), std::string::npos);
  EXPECT_EQ(BbsLog(), std::string(kStartLines) +
                          "> 22-Dec hh:mm:ss RA01 >> Erika Muster online <<\r\n"
                          "> 22-Dec hh:mm:ss RA01 Keyboard inactivity timeout. User "
                          "disconnected.\r\n");
  ExpectDropFileBack(CallerExitInfo(), 4);
  EXPECT_EQ(UserDoesFile(), "");
}

TEST_F(WatchdogsE2e, AKeyStartsTheSilenceAgain) {
  WriteNode();
  StartAtMenu();
  ASSERT_TRUE(caller_.WaitForText("You are about to be disconnected for inactivity!"))
      << caller_.ScreenText();
  caller_.Type(kDown);
  caller_.Type(kUp);
  caller_.Settle(50);
  EXPECT_TRUE(door_->Running());
  ASSERT_TRUE(caller_.WaitForText("* User Inactivity Timeout, Disconnecting *"))
      << caller_.ScreenText();
  EXPECT_EQ(door_->WaitForExit(), 0);
  // Warned again in the second silence, dropped after its fourth minute.
  const std::string& got = caller_.Received();
  size_t first = got.find("You are about to be disconnected");
  EXPECT_NE(got.find("You are about to be disconnected", first + 1), std::string::npos);
  EXPECT_GE(MinutesUsed(CallerExitInfo()), 7);
}

TEST_F(WatchdogsE2e, TheTimeLimitWarnsAndEndsTheCall) {
  WriteConfig();
  RecordBytes caller = CallerExitInfo().Word(kTimeLeft, 2);
  WriteExitInfo(caller);
  WritePoll(SettingsBytes().QuestionCount(1), Question("Bier?").Bytes());
  StartAtMenu();
  ASSERT_TRUE(caller_.WaitForText("Sorry, daily time limit exceeded -- call back tomorrow."))
      << caller_.ScreenText();
  EXPECT_EQ(door_->WaitForExit(), 0);
  caller_.Settle();
  const std::string& got = caller_.Received();
  size_t warning = got.find("WARNING -- Time remaining: 1 minutes!\a\r\n");
  EXPECT_NE(warning, std::string::npos) << got;
  EXPECT_NE(got.find("Sorry, daily time limit exceeded -- call back tomorrow.\r\n", warning),
            std::string::npos);
  ExpectDropFileBack(caller, 2);
  EXPECT_EQ(DropFile().substr(kTimeLeft, 2), std::string("\0\0", 2));
  EXPECT_EQ(DropFile()[kMinutesUsedToday], 7);
}

// Minutes below zero (a word above 60000) end the call at the next minute.
TEST_F(WatchdogsE2e, MinutesBelowZeroEndTheCallAtTheNextMinute) {
  for (uint16_t left : {uint16_t{60002}, uint16_t{65535}}) {
    SCOPED_TRACE(left);
    TelnetCaller caller;
    WriteConfig();
    RecordBytes before = CallerExitInfo().Word(kTimeLeft, left);
    WriteFileBytes(Path("EXITINFO.BBS"), before.Bytes());
    WritePoll(SettingsBytes().QuestionCount(1), Question("Bier?").Bytes());
    std::unique_ptr<DoorRun> door = StartCallFor(caller);
    ASSERT_TRUE(caller.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << caller.ScreenText();
    EXPECT_EQ(door->WaitForExit(), 0);
    ExpectDropFileBack(before, 1);
    caller.Settle();
    EXPECT_EQ(caller.Received().find("disconnected for inactivity"), std::string::npos);
  }
}

// The sysop's own call: no line, so no carrier to lose, while the silence
// is still watched.
TEST_F(WatchdogsE2e, ALocalCallNeverLosesItsCarrier) {
  WriteConfig();
  RecordBytes local = CallerExitInfo().Word(kConnectSpeed, 0);
  WriteExitInfo(local);
  WritePoll(SettingsBytes().QuestionCount(1), Question("Bier?").Bytes());
  RunOptions options;
  options.DataDir = node_.Path();
  options.Env = {{"RA", node_.Path()}};
  DoorRun door({}, options);
  door.Start();
  ASSERT_TRUE(door.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door.ScreenText();
  ASSERT_TRUE(door.WaitForText("* User Inactivity Timeout, Disconnecting *")) << door.ScreenText();
  EXPECT_EQ(door.WaitForExit(), 0);
  std::string log = BbsLog();
  EXPECT_EQ(log.find("Carrier lost."), std::string::npos) << log;
  EXPECT_NE(log.find("Keyboard inactivity timeout. User disconnected."), std::string::npos) << log;
  ExpectDropFileBack(local, 4);
}

// A BBS that puts its caller on the door's pty hangs it up: SIGHUP is the
// carrier going, and the BBS gets exit code 0 and its drop file.
TEST_F(WatchdogsE2e, AHangUpOfTheCallersTerminalIsACarrierLoss) {
  WriteNode();
  RunOptions options;
  options.DataDir = node_.Path();
  options.CallerOnPty = true;
  options.Env = {{"RA", node_.Path()}};
  DoorRun door({}, options);
  door.Start();
  ASSERT_TRUE(door.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door.ScreenText();
  door.HangUpTerminal();
  EXPECT_EQ(door.WaitForExit(2000), 0);
  std::string log = BbsLog();
  EXPECT_NE(log.find("Carrier lost.\r\n"), std::string::npos) << log;
  ExpectDropFileBack(CallerExitInfo(), MinutesUsed(CallerExitInfo()));
  EXPECT_EQ(UserDoesFile(), "");
}

}  // namespace
}  // namespace e2e
