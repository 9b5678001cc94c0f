// A BBS call of the real door, the caller on a real TCP connection and the
// sysop watching on the door's terminal: from the drop file to the exit
// code, and the ends a call can have.
#include "tests/e2e/bbs_call.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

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
  // Briefly: on the virtual clock a silent caller's minutes pass fast.
  door_->Settle(30);
  caller_.Settle(30);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(door_->Row(row), caller_.Screen().Row(row)) << "row " << row;
  }
  ASSERT_NE(UserDoesFile(), "");
  EXPECT_EQ(ReadFileBytes(UserDoesFile()), kActivity);
  EXPECT_EQ(BbsLog(), kStartLines);

  VoteTwoAndLeave("Testbox");
  EXPECT_EQ(door_->WaitForExit(), 0);
  caller_.Settle();
  EXPECT_TRUE(caller_.Closed());

  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), Question("Bier?").Votes(2, 1).TotalVotes(1).Bytes());
  EXPECT_EQ(BbsLog(),
            std::string(kStartLines) + "> 22-Dec hh:mm:ss RA01 >> Plebiscan beendet <<\r\n");
  EXPECT_EQ(UserDoesFile(), "");
  ExpectDropFileBack(CallerExitInfo(), MinutesUsed(CallerExitInfo()));
  EXPECT_GE(MinutesUsed(CallerExitInfo()), 0);
  EXPECT_LE(MinutesUsed(CallerExitInfo()), 10);  // virtual minutes pass between keys
}

// A screen file that ends in the terminal's default colours (ESC [0m): the
// menu over it is white on black with the bar white on blue, on the
// caller's screen as on the sysop's.
TEST_F(BbsCallE2e, TheMenuOverAColouredScreenFileHasTheSameColoursOnBothScreens) {
  WriteNode();
  WriteFileBytes(Path("PLEBISC.ANS"), "\x1b[2J\x1b[1;33;44m Willkommen \x1b[0m");
  StartCall();
  ASSERT_TRUE(caller_.WaitForTextAt(25, 20, " Zur Mailbox zurueckkehren ")) << caller_.ScreenText();
  ASSERT_TRUE(door_->WaitForTextAt(25, 20, " Zur Mailbox zurueckkehren ")) << door_->ScreenText();
  door_->Settle(30);
  caller_.Settle(30);
  EXPECT_EQ(caller_.Screen().Cell(30, 16).Attr(), 0x1F);
  EXPECT_EQ(caller_.Screen().Cell(29, 17).Attr(), 0x0F);
  for (int row = 16; row <= 20; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(caller_.Screen().Cell(column, row).Attr(), door_->Cell(column, row).Attr())
          << "(" << column << "," << row << ")";
    }
  }
  caller_.Type(kEscape);
  EXPECT_EQ(door_->WaitForExit(), 0);
}

// A journal that names a file outside the poll is not trusted: the call
// starts on the poll as it is, the journal is moved aside and the sysop
// reads why in the BBS log.
TEST_F(BbsCallE2e, ADamagedJournalIsMovedAsideAndLogged) {
  WriteNode();
  std::string before = ReadFileBytes(Path("Plebisc.vb"));
  std::string name = "..\\x";
  std::string journal = "PLEBJNL1" + std::string("\x01\x00", 2) + static_cast<char>(name.size()) +
                        name + std::string(13, '\0') + "END!";
  WriteFileBytes(Path("Plebisc.jnl"), journal);
  StartAtMenu();
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), before);
  EXPECT_FALSE(PathExists(Path("Plebisc.jnl")));
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.jnx")), journal);
  EXPECT_EQ(BbsLog(),
            "> 22-Dec hh:mm:ss RA01 WARNING: Unable to open any .RAL file. Some text may be "
            "suppressed!\r\n"
            "> 22-Dec hh:mm:ss RA01 >> Plebiscan gestartet    <<\r\n"
            "> 22-Dec hh:mm:ss RA01 Plebisc.jnl: damaged journal (it names \"..\\x\", no file of "
            "the poll) moved to Plebisc.jnx, nothing rolled back\r\n"
            "> 22-Dec hh:mm:ss RA01 >> Erika Muster online <<\r\n");
}

// Terminals of the VT220 kind (tmux, the Linux console) send Home and End
// as ESC [ 1 ~ and ESC [ 4 ~: they move the bar, and their ESC never ends
// the door.
TEST_F(BbsCallE2e, VtHomeAndEndMoveTheMenuBar) {
  WriteNode();
  StartAtMenu();
  caller_.Settle(30);
  uint8_t bar = caller_.Screen().Cell(31, 9).Attr();
  uint8_t plain = caller_.Screen().Cell(31, 10).Attr();
  ASSERT_NE(bar, plain);
  caller_.Type("\x1b[4~");
  caller_.Settle(30);
  EXPECT_EQ(caller_.Screen().Cell(31, 9).Attr(), plain) << caller_.ScreenText();
  EXPECT_EQ(caller_.Screen().Cell(31, 13).Attr(), bar);
  caller_.Type("\x1b[1~");
  caller_.Settle(30);
  EXPECT_EQ(caller_.Screen().Cell(31, 9).Attr(), bar) << caller_.ScreenText();
  caller_.Type("\x1b[3~");  // Delete: no key of the menu
  caller_.Settle(30);
  EXPECT_EQ(caller_.Screen().Cell(31, 9).Attr(), bar);
  EXPECT_FALSE(caller_.Closed());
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

TEST_F(BbsCallE2e, ACallerWithoutAnsiIsRefused) {
  const struct {
    const char* name;
    uint8_t attr1, attr2;
  } cases[] = {{"plain", 0x02, 0x00}, {"AVATAR only", 0x02, 0x02}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetCaller caller;
    WriteConfig();
    WriteExitInfo(CallerExitInfo().Byte(kUserAttr1, c.attr1).Byte(kUserAttr2, c.attr2));
    WritePoll(SettingsBytes().QuestionCount(1), Question("Bier?").Bytes());
    std::remove(Path("RA.LOG").c_str());
    std::unique_ptr<DoorRun> door = StartCallFor(caller);
    ASSERT_TRUE(caller.WaitForText("Sorry, diese Door benoetigt ANSI-Darstellung"))
        << caller.ScreenText();
    EXPECT_EQ(door->WaitForExit(), 1);
    caller.Settle();
    EXPECT_NE(caller.ScreenText().find("Zurueck zur Testbox"), std::string::npos)
        << caller.ScreenText();
    EXPECT_EQ(BbsLog(),
              "> 22-Dec hh:mm:ss RA01 WARNING: Unable to open any .RAL file. Some text may be "
              "suppressed!\r\n"
              "> 22-Dec hh:mm:ss RA01 >> Plebiscan gestartet   <<\r\n"
              "> 22-Dec hh:mm:ss RA01 >> User konnte kein Ansi <<\r\n"
              "> 22-Dec hh:mm:ss RA01 >> Plebiscan beendet     <<\r\n");
    EXPECT_FALSE(PathExists(Path("Plebisc.log")));
    EXPECT_EQ(UserDoesFile(), "");
  }
}

// Without RemoteAccess the door says why on the sysop's screen and ends
// with 0 before anything reaches the caller.
TEST_F(BbsCallE2e, NoBbsOrAnOldOneStopsTheStart) {
  const struct {
    const char* name;
    int version;  // -1: no CONFIG.RA
    const char* says;
  } cases[] = {{"no CONFIG.RA", -1, " \u25A0 No BBS system detected, halting !"},
               {"version 0x01FF", 0x01FF, " \u25A0 Incompatible Remote Access version"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetCaller caller;
    std::filesystem::remove(Path("CONFIG.RA"));
    if (c.version >= 0) {
      RecordBytes config(6331);
      config.Word(0, static_cast<uint16_t>(c.version)).Text(1258, "Testbox");
      WriteFileBytes(Path("CONFIG.RA"), config.Bytes());
    }
    WriteExitInfo(CallerExitInfo());
    WritePoll(SettingsBytes(), "");
    std::unique_ptr<DoorRun> door = StartCallFor(caller);
    EXPECT_EQ(door->WaitForExit(), 0);
    EXPECT_NE(door->ScreenText().find(c.says), std::string::npos) << door->ScreenText();
    caller.Settle();
    EXPECT_EQ(caller.Received(), "");
    EXPECT_EQ(DropFile(), CallerExitInfo().Bytes());
  }
}

// A BBS that runs as another user may leave its files unreadable to the
// door: the sysop is told the file could not be opened, not that it is
// missing.
TEST_F(BbsCallE2e, AnUnreadableBbsFileIsReportedAsUnreadable) {
  if (geteuid() != 0) GTEST_SKIP() << "running the door as another user needs root";
  const struct {
    const char* file;
    std::vector<std::string> says;
  } cases[] = {
      {"EXITINFO.BBS", {"\u25A0 Error opening EXITINFO.BBS! (READ)"}},
      {"CONFIG.RA",
       {"\u25A0 Error opening CONFIG.RA!", " \u25A0 No BBS system detected, halting !"}},
  };
  ASSERT_EQ(chmod(node_.Path().c_str(), 0777), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TelnetCaller caller;
    WriteNode();
    for (const char* poll : {"Plebisc.df", "Plebisc.vb"}) {  // the door's own
      ASSERT_EQ(chown(Path(poll).c_str(), 4201, 4201), 0);
    }
    ASSERT_EQ(chmod(Path(c.file).c_str(), 0600), 0);
    RunOptions options;
    options.DataDir = node_.Path();
    options.Env = {{"RA", node_.Path()}, {"PLEBISCAN_LINE", "socket:3"}};
    options.InheritFd = caller.DoorSocket();
    options.User = 4201;
    options.Group = 4201;
    DoorRun door({}, options);
    door.Start();
    caller.ReleaseDoorSocket();
    EXPECT_EQ(door.WaitForExit(), 0);
    for (const std::string& says : c.says) {
      EXPECT_NE(door.ScreenText().find(says), std::string::npos) << door.ScreenText();
    }
    caller.Settle();
    EXPECT_EQ(caller.Received(), "");
    EXPECT_EQ(DropFile(), CallerExitInfo().Bytes());
    ASSERT_EQ(chmod(Path(c.file).c_str(), 0644), 0);
  }
}

// A FIFO (or a device) in the place of a drop file or a BBS file would hang
// the open before any watchdog runs: it is no file the door reads, and the
// call ends with the file's message.
TEST_F(BbsCallE2e, AFifoInPlaceOfABbsFileEndsTheCall) {
  const struct {
    const char* file;
    std::vector<std::string> says;
  } cases[] = {
      {"EXITINFO.BBS", {"\u25A0 Error opening EXITINFO.BBS! (READ)"}},
      {"CONFIG.RA",
       {"\u25A0 Error opening CONFIG.RA!", " \u25A0 No BBS system detected, halting !"}},
      {"DOOR32.SYS", {"\u25A0 Error opening DOOR32.SYS! (READ)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TelnetCaller caller;
    WriteNode();
    std::filesystem::remove(Path(c.file));
    if (std::string_view(c.file) == "DOOR32.SYS") std::filesystem::remove(Path("EXITINFO.BBS"));
    ASSERT_EQ(mkfifo(Path(c.file).c_str(), 0666), 0);
    std::unique_ptr<DoorRun> door = StartCallFor(caller);
    EXPECT_EQ(door->WaitForExit(), 0);
    for (const std::string& says : c.says) {
      EXPECT_NE(door->ScreenText().find(says), std::string::npos) << door->ScreenText();
    }
    caller.Settle();
    EXPECT_EQ(caller.Received(), "");
    std::filesystem::remove(Path(c.file));
  }
}

TEST_F(BbsCallE2e, ForcedVotingAsksEveryOpenQuestionAndNoMenu) {
  WriteConfig();
  WriteExitInfo(CallerExitInfo());
  WritePoll(SettingsBytes().QuestionCount(2),
            Question("Bier?").Bytes() + Question("Wein?").Bytes());
  StartCall({"/FORCE"});
  ASSERT_TRUE(caller_.WaitForText("Bier?")) << caller_.ScreenText();
  ASSERT_TRUE(caller_.WaitForText("Ihre Wahl? [1-2")) << caller_.ScreenText();
  caller_.Type("1\r");
  ASSERT_TRUE(caller_.WaitForText("Ergebnisse ansehen? J")) << caller_.ScreenText();
  caller_.Type("n");
  ASSERT_TRUE(caller_.WaitForText("Wein?")) << caller_.ScreenText();
  ASSERT_TRUE(caller_.WaitForText("Ihre Wahl? [1-2")) << caller_.ScreenText();
  caller_.Type("2\r");
  ASSERT_TRUE(caller_.WaitForText("Ergebnisse ansehen? J")) << caller_.ScreenText();
  caller_.Type("n");
  EXPECT_EQ(door_->WaitForExit(), 0) << caller_.ScreenText();
  EXPECT_EQ(caller_.Received().find("Zur Mailbox zurueckkehren"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")),
            Question("Bier?").Votes(1, 1).TotalVotes(1).Bytes() +
                Question("Wein?").Votes(2, 1).TotalVotes(1).Bytes());
  EXPECT_EQ(UserDoesFile(), "");
}

TEST_F(BbsCallE2e, TheGreetingIsTypedOutOnItsDays) {
  const struct {
    const char* clock;
    int column;
    const char* text;
  } cases[] = {
      {"2026-12-24T10:00:00", 17, "Frohe Weihnachten und alles Gute, Sam Sysop"},
      {"2026-06-12T10:00:00", 8,
       "Heute hat der Programmierer Geburtstag - alles gute von Sam Sysop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    TelnetCaller caller;
    WriteNode();
    // The last caller's message is drawn over the greeting and waits.
    WritePoll(SettingsBytes().QuestionCount(1).LastMessage("Hallo"), Question("Bier?").Bytes());
    std::unique_ptr<DoorRun> door = StartCallFor(caller, {}, c.clock);
    ASSERT_TRUE(caller.WaitForText("Bitte druecken Sie <RETURN>", 10000)) << caller.ScreenText();
    const ScreenSnapshot& screen = caller.Screen().BeforeLastClear();
    EXPECT_EQ(screen.Row(10).substr(c.column - 1, std::string_view(c.text).size()), c.text)
        << screen.Text();
    EXPECT_EQ(screen.Cell(c.column, 10).Foreground, 15);      // a capital in white
    EXPECT_EQ(screen.Cell(c.column + 1, 10).Foreground, 14);  // a small letter in yellow
    EXPECT_EQ(screen.Cell(c.column, 10).Background, 1);
    EXPECT_EQ(screen.Cell(1, 5).Text, "\u250C");
    EXPECT_EQ(screen.Cell(80, 20).Text, "\u2518");
    EXPECT_EQ(screen.Cell(40, 12).Background, 1);
    caller.HangUp();
    EXPECT_EQ(door->WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace e2e
