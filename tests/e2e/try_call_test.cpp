// The one-caller try-out: tools/try-call waits on a loopback port with the
// sysop's screen on one pty, Debian's telnet client calls it from another
// and moves through the main menu with the cursor keys; the script ends
// with the door's exit code; and the script as a socket-activation
// service's door.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/door_run.h"
#include "tests/e2e/poll_fixtures.h"
#include "tests/e2e/telnet_caller.h"

namespace e2e {
namespace {

// A loopback port nobody listens on just now.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// tools/try-call waiting on a free port with the sysop's screen on one pty,
// and Debian's telnet calling it from another.
class TryCallE2e : public ::testing::Test {
 protected:
  // Started in workDir (default: the node directory); env adds to or
  // replaces the node's settings.
  void StartScript(std::vector<std::pair<std::string, std::string>> env = {},
                   std::string workDir = "") {
    RunOptions options;
    options.Program = TRY_CALL_SCRIPT;
    options.DataDir = node_.Path();
    options.WorkDir = workDir;
    options.Clock = "";  // a real call: no minutes skipped while telnet talks
    options.Env = {{"NODE", node_.Path()},
                   {"PLEBISC", DoorBinary()},
                   {"RAFILE", RAFILE_PATH},
                   {"POLLFILE", POLLFILE_PATH}};
    options.Env.insert(options.Env.end(), env.begin(), env.end());
    sysop_ = std::make_unique<DoorRun>(std::vector<std::string>{port_}, options);
    sysop_->Start();
    ASSERT_TRUE(sysop_->WaitForText("Listening on 127.0.0.1:" + port_)) << sysop_->ScreenText();
  }

  // bbsTerminal: telnet shows the door's CP437 bytes as they come, with the
  // PC's wrap, as a BBS terminal does; else an ordinary UTF-8 terminal with
  // xterm's wrap.
  DoorRun& Call(bool bbsTerminal) {
    RunOptions options;
    options.Program = "/usr/bin/telnet";
    options.DataDir = elsewhere_.Path();
    options.CallerOnPty = bbsTerminal;
    options.Clock = "";
    caller_ = std::make_unique<DoorRun>(std::vector<std::string>{"localhost", port_}, options);
    caller_->Start();
    return *caller_;
  }

  TempDir node_, elsewhere_;
  std::string port_ = std::to_string(FreePort());
  std::unique_ptr<DoorRun> sysop_, caller_;
};

TEST_F(TryCallE2e, TelnetCallsTheScriptAndUsesTheMenuWithTheCursorKeys) {
  StartScript();
  DoorRun& sysop = *sysop_;
  DoorRun& caller = Call(true);
  ASSERT_TRUE(caller.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ", 10000))
      << caller.ScreenText();
  ASSERT_TRUE(sysop.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << sysop.ScreenText();
  // The selector bar on " Stimme abgeben " (row 9), then one down.
  caller.Settle();
  uint8_t bar = caller.Cell(31, 9).Attr();
  uint8_t plain = caller.Cell(31, 10).Attr();
  ASSERT_NE(bar, plain);
  caller.Type(kDown);
  caller.Settle();
  EXPECT_EQ(caller.Cell(31, 10).Attr(), bar);
  EXPECT_EQ(caller.Cell(31, 9).Attr(), plain);
  sysop.Settle();
  EXPECT_EQ(sysop.Cell(31, 10).Attr(), bar);  // the sysop sees the same
  caller.Type(kUp);
  caller.Type(kUp);  // round to the last entry
  caller.Type(kEnter);
  ASSERT_TRUE(caller.WaitForText("Moechten Sie Plebiscan wirklich verlassen ? "))
      << caller.ScreenText();
  caller.Type(kEnter);
  ASSERT_TRUE(caller.WaitForText("Moeglichkeit zum Eingeben einer Nachricht"))
      << caller.ScreenText();
  caller.Type("Hallo\r");
  ASSERT_TRUE(caller.WaitForText("Kehre nun zurueck zur Plebiscan Try-out")) << caller.ScreenText();
  EXPECT_TRUE(caller.WaitForText("Connection closed by foreign host."));
  ASSERT_TRUE(sysop.WaitForText("plebisc ended with exit code 0")) << sysop.ScreenText();
  EXPECT_EQ(sysop.WaitForExit(), 0);  // the script ends with the door's exit code
  caller.WaitForExit();
  EXPECT_NE(ReadFileBytes(node_.PathOf("RA.LOG")).find(">> Test Caller online <<"),
            std::string::npos);
}

TEST_F(TryCallE2e, RelativeDirectoriesCountFromWhereItIsStarted) {
  TempDir here;
  StartScript({{"NODE", "node"}, {"PLEBS", "poll"}}, here.Path());
  EXPECT_TRUE(PathExists(here.PathOf("node/EXITINFO.BBS")));
  EXPECT_TRUE(PathExists(here.PathOf("node/CONFIG.RA")));
  // A new poll: one vote per caller, own answers and multi-line questions,
  // questions kept 30 days.
  EXPECT_EQ(ReadFileBytes(here.PathOf("poll/Plebisc.df")), SettingsBytes()
                                                               .OneVote(true)
                                                               .UserAnswers(true)
                                                               .MultiLine(true)
                                                               .DaysToKeep(30)
                                                               .LocalSysopName("Sysop")
                                                               .Bytes());
  EXPECT_EQ(ReadFileBytes(here.PathOf("poll/Plebisc.vb")), "");
}

TEST_F(TryCallE2e, TelnetInAnOrdinaryTerminalSeesTheDoorsScreens) {
  WriteFileBytes(node_.PathOf("Plebisc.df"), SettingsBytes().LastMessage("Hallo").Bytes());
  WriteFileBytes(node_.PathOf("Plebisc.vb"), "");
  StartScript();
  DoorRun& caller = Call(false);
  // Below the title bar, whose lines fill their rows to the last column.
  ASSERT_TRUE(caller.WaitForTextAt(1, 12, "Der letzte Waehler sagte: \"Hallo\"", 10000))
      << caller.ScreenText();
  std::string line;
  for (int i = 0; i < 80; ++i) line += "\u2500";
  EXPECT_EQ(caller.Row(1), line) << caller.ScreenText();
  EXPECT_EQ(caller.Row(3), line);
  EXPECT_NE(caller.Row(2).find("Plebiscan v1.0b3"), std::string::npos);
  caller.Type(kEnter);
  ASSERT_TRUE(caller.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << caller.ScreenText();
  caller.Type("\x1b");
  ASSERT_TRUE(sysop_->WaitForText("plebisc ended with exit code 0")) << sysop_->ScreenText();
  EXPECT_EQ(sysop_->WaitForExit(), 0);
  caller.WaitForExit();
}

// A socket-activation service's door: the connection on standard input
// and output, a fresh node directory that goes with the call, the call's
// BBS log on standard error (here the pty).
TEST_F(TryCallE2e, AnInetdCallLeavesNoNodeDirectoryBehind) {
  TempDir tmp;
  TelnetCaller caller;
  RunOptions options;
  options.Program = TRY_CALL_SCRIPT;
  options.DataDir = node_.Path();  // the shared poll
  options.Clock = "";
  options.InheritFd = caller.DoorSocket();
  options.InheritOnStandardIo = true;
  options.Env = {{"TMPDIR", tmp.Path()},
                 {"PLEBISC", DoorBinary()},
                 {"RAFILE", RAFILE_PATH},
                 {"POLLFILE", POLLFILE_PATH}};
  DoorRun door({"--inetd"}, options);
  door.Start();
  caller.ReleaseDoorSocket();
  ASSERT_TRUE(caller.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ", 10000))
      << caller.ScreenText();
  EXPECT_FALSE(std::filesystem::is_empty(tmp.Path()));  // the node meanwhile
  caller.Type(kEscape);
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_TRUE(door.WaitForText(">> Test Caller online <<")) << door.ScreenText();
  EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
  EXPECT_TRUE(PathExists(node_.PathOf("Plebisc.df")));
}

}  // namespace
}  // namespace e2e
