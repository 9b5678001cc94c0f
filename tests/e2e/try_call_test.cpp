// The one-caller try-out: tools/try-call waits on a loopback port with the
// sysop's screen on one pty, Debian's telnet client calls it from another
// and moves through the main menu with the cursor keys.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/door_run.h"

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

TEST(TryCallE2e, TelnetCallsTheScriptAndUsesTheMenuWithTheCursorKeys) {
  TempDir node;
  std::string port = std::to_string(FreePort());
  RunOptions sysopOptions;
  sysopOptions.Program = TRY_CALL_SCRIPT;
  sysopOptions.DataDir = node.Path();
  sysopOptions.Clock = "";  // a real call: no minutes skipped while telnet talks
  sysopOptions.Env = {{"NODE", node.Path()}, {"PLEBISC", PLEBISC_PATH}, {"RAFILE", RAFILE_PATH}};
  DoorRun sysop({port}, sysopOptions);
  sysop.Start();
  ASSERT_TRUE(sysop.WaitForText("Listening on 127.0.0.1:" + port)) << sysop.ScreenText();

  TempDir elsewhere;
  RunOptions callerOptions;
  callerOptions.Program = "/usr/bin/telnet";
  callerOptions.DataDir = elsewhere.Path();
  callerOptions.CallerOnPty = true;  // telnet shows the door's CP437 bytes as they come
  callerOptions.Clock = "";
  DoorRun caller({"localhost", port}, callerOptions);
  caller.Start();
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
  sysop.WaitForExit();
  caller.WaitForExit();
  EXPECT_NE(ReadFileBytes(node.PathOf("RA.LOG")).find(">> Test Caller online <<"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
