// The sysop at the node of a real BBS call: each sysop key typed on the
// door's terminal as an xterm sends it, in the voting door and in a small
// door built with the kit that keeps the status line and its keys.
#include <sys/stat.h>

#include "tests/e2e/bbs_call.h"

namespace e2e {
namespace {

constexpr std::string_view kAltH = "\x1bh", kAltL = "\x1bl", kAltN = "\x1bn", kAltO = "\x1bo",
                           kAltQ = "\x1bq", kAltS = "\x1bs";
constexpr size_t kSysopNextFlag = 1972;

class SysopKeysE2e : public BbsCallE2e {
 protected:
  // A remote call at the voting door's main menu, the sysop watching.
  void StartAtSysopMenu() {
    WriteNode();
    StartAtMenu();
    ASSERT_TRUE(door_->WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door_->ScreenText();
  }
};

TEST_F(SysopKeysE2e, AltQEndsTheCallWithTheDropFileBack) {
  WriteNode();
  // Real time: on the virtual clock a moment without keys uses a minute.
  door_ = StartCallFor(caller_, {}, "");
  ASSERT_TRUE(CallerAtMenu()) << caller_.ScreenText();
  ASSERT_TRUE(door_->WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door_->ScreenText();
  door_->Press(kAltQ);
  EXPECT_EQ(door_->WaitForExit(), 0);
  caller_.Settle();
  EXPECT_TRUE(caller_.Closed());
  ExpectDropFileBack(CallerExitInfo(), 0);
}

TEST_F(SysopKeysE2e, AltHInARemoteCallDropsTheCallerAsACarrierLoss) {
  StartAtSysopMenu();
  door_->Press(kAltH);
  EXPECT_EQ(door_->WaitForExit(), 0);
  caller_.Settle();
  EXPECT_TRUE(caller_.Closed());
  EXPECT_NE(BbsLog().find("RA01 Carrier lost.\r\n"), std::string::npos) << BbsLog();
}

TEST_F(SysopKeysE2e, AltHInALocalCallEndsAtOnce) {
  WriteConfig();
  WriteExitInfo(CallerExitInfo().Word(kConnectSpeed, 0));
  WritePoll(SettingsBytes().QuestionCount(1), Question("Bier?").Bytes());
  RunOptions options;
  options.DataDir = node_.Path();
  options.Env = {{"RA", node_.Path()}};
  door_ = std::make_unique<DoorRun>(std::vector<std::string>{}, options);
  door_->Start();
  ASSERT_TRUE(door_->WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door_->ScreenText();
  door_->Press(kAltH);
  EXPECT_EQ(door_->WaitForExit(), 0);
  EXPECT_EQ(BbsLog().find("Carrier lost."), std::string::npos);
}

TEST_F(SysopKeysE2e, AltLLeavesSecurityZeroAndNoTimeInTheDropFile) {
  StartAtSysopMenu();
  door_->Press(kAltL);
  EXPECT_EQ(door_->WaitForExit(), 0);
  caller_.Settle();
  EXPECT_NE(caller_.Received().find(
                "Sorry, but your access to this system has been suspended by the sysop."),
            std::string::npos);
  EXPECT_TRUE(caller_.Closed());
  std::string drop = DropFile();
  ASSERT_EQ(drop.size(), kExitInfoSize);
  EXPECT_EQ(drop.substr(kSecurityLevel, 2), std::string("\0\0", 2));
  EXPECT_EQ(drop.substr(kTimeLeft, 2), std::string("\0\0", 2));
  EXPECT_EQ(static_cast<uint8_t>(drop[kMinutesUsedToday]), 65);  // 5 + all 60 minutes
  EXPECT_NE(BbsLog().find("RA01 User disconnected after lockout message.\r\n"), std::string::npos)
      << BbsLog();
}

TEST_F(SysopKeysE2e, AltNTogglesSysopNextForTheBbs) {
  StartAtSysopMenu();
  door_->Press(kAltN);
  door_->Press(kAltN);
  door_->Press(kAltN);
  door_->Press(kAltQ);
  EXPECT_EQ(door_->WaitForExit(), 0);
  EXPECT_EQ(DropFile()[kSysopNextFlag], 1);
}

TEST_F(SysopKeysE2e, CursorKeysReachTheVotingDoorsBarsAndGiveNoTime) {
  StartAtSysopMenu();
  for (int i = 0; i < 5; ++i) door_->Press(kDown);
  door_->Press(kUp);  // from " Stimme abgeben " round to the last entry
  door_->Type(kEnter);
  ASSERT_TRUE(caller_.WaitForText("Moechten Sie Plebiscan wirklich verlassen ? "))
      << caller_.ScreenText();
  door_->Press(kAltQ);
  EXPECT_EQ(door_->WaitForExit(), 0);
}

TEST_F(SysopKeysE2e, AnAltFunctionKeyRunsAProgramWithTheCallerStillConnected) {
  std::string script = Path("prog");
  WriteFileBytes(script,
                 "#!/bin/sh\n"
                 "printf '%s\\n' \"$@\" > args.txt\n"
                 "fd=${PLEBISCAN_LINE#socket:}\n"
                 "eval \"printf 'Hallo vom Programm' >&$fd\"\n");
  chmod(script.c_str(), 0755);
  // CONFIG.RA's command for ALT-F1, a String[60] at 1491 + 61.
  WriteConfig();
  std::string config = ReadFileBytes(Path("CONFIG.RA"));
  std::string command = script + " *N *F *L";
  config[1552] = static_cast<char>(command.size());
  config.replace(1553, command.size(), command);
  WriteFileBytes(Path("CONFIG.RA"), config);
  WriteExitInfo(CallerExitInfo());
  WritePoll(SettingsBytes().QuestionCount(1), Question("Bier?").Bytes());
  StartAtMenu();
  door_->Press("\x1b[1;3P");  // ALT-F1
  ASSERT_TRUE(caller_.WaitForText("Hallo vom Programm")) << caller_.ScreenText();
  EXPECT_EQ(ReadFileBytes(Path("args.txt")), "1\nErika\nMuster\n");
  // The caller goes on at the menu.
  caller_.Type(kDown);
  caller_.Type(kEnter);
  ASSERT_TRUE(caller_.WaitForText("Bier?")) << caller_.ScreenText();
  door_->Press(kAltQ);
  EXPECT_EQ(door_->WaitForExit(), 0);
}

TEST_F(SysopKeysE2e, AltJGivesTheSysopAShellAndTheScreenBack) {
  WriteNode();
  std::string shell = Path("shell");
  WriteFileBytes(shell, "#!/bin/sh\nprintf 'Sysop-Shell' | tee shell-ran\nsleep 0.3\n");
  chmod(shell.c_str(), 0755);
  RunOptions options;
  options.DataDir = node_.Path();
  options.Env = {{"RA", node_.Path()}, {"PLEBISCAN_LINE", "socket:3"}, {"COMSPEC", shell}};
  options.InheritFd = caller_.DoorSocket();
  door_ = std::make_unique<DoorRun>(std::vector<std::string>{}, options);
  door_->Start();
  caller_.ReleaseDoorSocket();
  ASSERT_TRUE(CallerAtMenu()) << caller_.ScreenText();
  ASSERT_TRUE(door_->WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door_->ScreenText();
  door_->Press("\x1bj");
  // The shell has the terminal, then the door draws its whole screen again.
  ASSERT_TRUE(door_->WaitForText("Sysop-Shell")) << door_->ScreenText();
  ASSERT_TRUE(door_->WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door_->ScreenText();
  EXPECT_EQ(door_->ScreenText().find("Sysop-Shell"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(Path("shell-ran")), "Sysop-Shell");
  // The caller is still served.
  caller_.Type(kDown);
  caller_.Type(kEnter);
  ASSERT_TRUE(caller_.WaitForText("Bier?")) << caller_.ScreenText();
  door_->Press(kAltQ);
  EXPECT_EQ(door_->WaitForExit(), 0);
}

// The main menu over the screen file: the kit finds PLEBISC.ANS in the
// node's directory; with the poll elsewhere and nothing for the kit to
// find, the data directory's PLEBISC.ANS is shown.
TEST_F(SysopKeysE2e, TheMainMenuIsDrawnOverTheScreenFile) {
  WriteConfig();
  for (bool inNode : {true, false}) {
    SCOPED_TRACE(inNode ? "in the node directory" : "in the data directory only");
    TempDir node, poll;
    TelnetCaller caller;
    std::string dataDir = inNode ? node.Path() : poll.Path();
    WriteFileBytes(node.PathOf("CONFIG.RA"), ReadFileBytes(Path("CONFIG.RA")));
    WriteFileBytes(node.PathOf("EXITINFO.BBS"), CallerExitInfo().Bytes());
    WriteFileBytes(dataDir + "/Plebisc.df",
                   SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1).Bytes());
    WriteFileBytes(dataDir + "/Plebisc.vb", Question("Bier?").Bytes());
    WriteFileBytes(dataDir + "/PLEBISC.ANS", "\x1b[2J\x1b[3;10HWillkommen im Plebiscan");
    RunOptions options;
    options.DataDir = dataDir;
    options.WorkDir = node.Path();
    options.Env = {{"PLEBISCAN_LINE", "socket:3"}};
    options.InheritFd = caller.DoorSocket();
    DoorRun door({}, options);
    door.Start();
    caller.ReleaseDoorSocket();
    ASSERT_TRUE(caller.WaitForTextAt(25, 20, " Zur Mailbox zurueckkehren ")) << caller.ScreenText();
    EXPECT_TRUE(caller.WaitForTextAt(10, 3, "Willkommen im Plebiscan")) << caller.ScreenText();
    door.Press(kAltQ);
    EXPECT_EQ(door.WaitForExit(), 0);
  }
}

// The small door of the kit: the status line stays, and its keys work.
class KitDoorE2e : public BbsCallE2e {
 protected:
  void StartKitDoor(std::vector<std::pair<std::string, std::string>> env = {}) {
    WriteConfig();
    WriteExitInfo(CallerExitInfo());
    RunOptions options;
    options.DataDir = node_.Path();
    options.Env = {{"RA", node_.Path()}, {"PLEBISCAN_LINE", "socket:3"}};
    options.Env.insert(options.Env.end(), env.begin(), env.end());
    options.InheritFd = caller_.DoorSocket();
    options.Program = KIT_TEST_DOOR_PATH;
    // Real time: on the virtual clock a moment without keys skips a minute
    // of the caller's time, and the status line shows the time left.
    options.Clock.clear();
    door_ = std::make_unique<DoorRun>(std::vector<std::string>{}, options);
    door_->Start();
    caller_.ReleaseDoorSocket();
    ASSERT_TRUE(caller_.WaitForText("Kit-Testtuer")) << caller_.ScreenText();
    ASSERT_TRUE(door_->WaitForTextAt(70, 25, "[F9]=Help")) << door_->ScreenText();
  }
  std::string Trimmed(int row) const {
    std::string text = door_->Row(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(KitDoorE2e, FunctionKeysSwitchTheStatusPages) {
  StartKitDoor();
  EXPECT_EQ(door_->Row(24).substr(0, 21), "Erika Muster of Bonn ");
  EXPECT_EQ(door_->Row(25).substr(0, 29), "Security: 100   Time: 60 mins");
  struct Page {
    std::string_view Key;
    int Column;
    std::string_view Text;
  };
  const Page pages[] = {
      {"\x1bOQ", 1, "Voice#: "},
      {"\x1bOR", 1, "UpLoads: 0k, 0 files"},
      {"\x1bOS", 1, "Last Caller: Otto"},
      {"\x1b[15~", 1, "Msgs posted    : 0"},
      {"\x1b[17~", 17, "Plebiscan door kit for RemoteAccess 2.x on Linux"},
      {"\x1b[18~", 1, "No EMSI session on this call"},
      {"\x1b[20~", 1, "ALT: [C]hat [E]dit [J]Dos shell"},
      {"\x1bOP", 1, "Erika Muster of Bonn"},
  };
  for (const Page& p : pages) {
    door_->Press(p.Key);
    EXPECT_TRUE(door_->WaitForTextAt(p.Column, 24, p.Text)) << p.Text << "\n"
                                                            << door_->ScreenText();
  }
  door_->Press("\x1b[19~");  // F8: the rows blank in the status colour
  door_->Settle();
  EXPECT_EQ(Trimmed(24), "");
  EXPECT_EQ(Trimmed(25), "");
  door_->Press("\x1bOP");
  ASSERT_TRUE(door_->WaitForTextAt(1, 24, "Erika Muster of Bonn")) << door_->ScreenText();
  // The caller's text scrolls in rows 1 to 23 below which the page stays.
  caller_.Type(std::string(29, 'a') + "b");
  ASSERT_TRUE(door_->WaitForTextAt(1, 22, "Taste 98")) << door_->ScreenText();
  EXPECT_EQ(door_->ScreenText().find("Kit-Testtuer"), std::string::npos) << door_->ScreenText();
  EXPECT_EQ(Trimmed(1), "Taste 97");
  EXPECT_EQ(Trimmed(21), "Taste 97");
  EXPECT_EQ(Trimmed(23), "");  // the cursor's row
  EXPECT_EQ(door_->Row(24).substr(0, 20), "Erika Muster of Bonn");
  door_->Press("\x1b[21~");  // F10: off
  door_->Settle();
  EXPECT_EQ(Trimmed(24), "");
  EXPECT_EQ(Trimmed(25), "");
  // The keys never reach the door, and the caller sees nothing of the
  // status line.
  caller_.Settle();
  EXPECT_EQ(caller_.Received().find("Taste 0,"), std::string::npos);
  EXPECT_EQ(caller_.Received().find("Erika Muster of"), std::string::npos);
  EXPECT_EQ(caller_.Received().find("Security:"), std::string::npos);
  door_->Type("q");
  EXPECT_EQ(door_->WaitForExit(), 0);
  EXPECT_EQ(DropFile()[kStatusLineMode], 10);
}

// Switching the status line off and giving the sysop a shell leave the
// sysop's cursor where it was: the door's next line lands in the same cell
// on the sysop's screen as on the caller's, and every cell agrees.
TEST_F(KitDoorE2e, TheSysopsCursorStaysWhereItWasAfterPageTenAndAShell) {
  std::string shell = Path("shell");
  WriteFileBytes(shell, "#!/bin/sh\nprintf 'Sysop-Shell'\n");
  chmod(shell.c_str(), 0755);
  StartKitDoor({{"COMSPEC", shell}});
  caller_.Type("a");
  ASSERT_TRUE(door_->WaitForTextAt(1, 2, "Taste 97")) << door_->ScreenText();
  const struct {
    const char* name;
    std::string_view keys;
    std::string key, line;
  } cases[] = {
      {"F10: page 10", "\x1b[21~", "b", "Taste 98"},
      {"ALT-J with page 1 on", "\x1bOP\x1bj", "c", "Taste 99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    door_->Press(c.keys);
    door_->Settle();
    caller_.Type(c.key);
    ASSERT_TRUE(caller_.WaitForText(c.line)) << caller_.ScreenText();
    ASSERT_TRUE(door_->WaitForText(c.line)) << door_->ScreenText();
    door_->Settle();
    caller_.Settle();
    for (int row = 1; row <= 23; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ScreenCell sysop = door_->Cell(column, row), caller = caller_.Screen().Cell(column, row);
        ASSERT_TRUE(sysop.Text == caller.Text && sysop.Attr() == caller.Attr())
            << "column " << column << ", row " << row << "\n"
            << door_->ScreenText() << caller_.ScreenText();
      }
    }
  }
  door_->Type("q");
  EXPECT_EQ(door_->WaitForExit(), 0);
}

TEST_F(KitDoorE2e, AltSWithSevenAndFourZerosGivesSevenThousand) {
  StartKitDoor();
  door_->Press(kAltS);
  ASSERT_TRUE(door_->WaitForTextAt(1, 24, "Enter new security: 100_")) << door_->ScreenText();
  door_->Type("7000");
  ASSERT_TRUE(door_->WaitForTextAt(1, 24, "Enter new security: 7000_")) << door_->ScreenText();
  door_->Type("0");  // 70000 is past 65535
  door_->Type(kEnter);
  ASSERT_TRUE(door_->WaitForTextAt(1, 25, "Security: 7000")) << door_->ScreenText();
  door_->Type("q");
  EXPECT_EQ(door_->WaitForExit(), 0);
  std::string drop = DropFile();
  EXPECT_EQ(static_cast<uint8_t>(drop[kSecurityLevel]) |
                static_cast<uint8_t>(drop[kSecurityLevel + 1]) << 8,
            7000);
}

TEST_F(KitDoorE2e, AltOSetsThePagingStatus) {
  StartKitDoor();
  door_->Press(kAltO);
  ASSERT_TRUE(door_->WaitForTextAt(1, 24, "Paging options: Paging Hours/Off/oN. (H/O/N)"))
      << door_->ScreenText();
  door_->Type("n");
  ASSERT_TRUE(door_->WaitForTextAt(59, 24, "[PAGE ON]")) << door_->ScreenText();
  door_->Press(kAltO);
  door_->Type("o");
  ASSERT_TRUE(door_->WaitForTextAt(59, 24, "[PAGE OFF]")) << door_->ScreenText();
  door_->Type("q");
  EXPECT_EQ(door_->WaitForExit(), 0);
  EXPECT_EQ(ReadFileBytes(Path("PageStat.RA")).substr(0, 1), "2");
}

}  // namespace
}  // namespace e2e
