// External programs: the macros as a table of commands and the words they
// become, and real programs (small shell scripts) run by RunExternal with a
// caller on a telnet socket who is still there when they end.
#include "kit/terminal/external_program.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "kit/bbs/drop_file.h"
#include "kit/bbs/exit_info.h"
#include "kit/terminal/caller_charset.h"
#include "kit/terminal/services.h"
#include "kit/terminal/status_line.h"
#include "kit/terminal/sysop_keys.h"
#include "kit/terminal/terminal_emulation.h"
#include "kit/terminal/text_device.h"
#include "kit/terminal/watchdogs.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "tests/kit/bbs/bbs_files_fixture.h"
#include "tests/kit/terminal/reading_caller.h"

namespace kit {
namespace {

using Words = std::vector<std::string>;

// One command with the words it must become. The flags default to false, so a row names them only
// when a macro sets one.
struct MacroCase {
  const char* Command;
  Words Expected;
  bool KeepLine = false;
  bool ClearWantsChat = false;
};

class MacroTest : public bbs_test::BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    ExitInfoRecord& r = DoorState.ExitInfo;
    r.UserName = "Anna Berg";
    r.TimeLeft = 25;
    r.ConnectSpeed = 28800;
    // Negative, while the word expected for *R in the table below is 0.
    r.UserRecordNo = -3;
    DoorState.NodeNumber = 2;
    DoorState.ComPort = 1;
    DoorState.AnsiOn = true;
    // CommandProcessor reads this variable, so the tests do not depend on the machine's own
    // setting.
    setenv("COMSPEC", "/usr/local/bin/a-command-processor-with-a-rather-long-path", 1);
  }
  void TearDown() override {
    unsetenv("COMSPEC");
    BbsFilesTest::TearDown();
  }
};

TEST_F(MacroTest, MacrosAreFilledInWordByWord) {
  // Macros work in either case and also inside a word, as in --node=2/25. A word that expands to
  // nothing disappears, so *H and *# leave only their flag behind, while unknown ones such as *X
  // stay as typed. After *C the caller's names are dropped: "*C -c *F *L" ends with -c.
  const MacroCase cases[] = {
      {"DOOR.EXE *N *T", {"DOOR.EXE", "2", "25"}},
      {"  door *B *G *P *R", {"door", "28800", "1", "1", "0"}},
      {"greet *F *L", {"greet", "Anna", "Berg"}},
      {"door *h *N", {"door", "2"}, true},
      {"door *H", {"door"}, true},
      {"door *# *M *! *0 *1 *a *d", {"door"}, false, true},
      {"door *X x* * *", {"door", "*X", "x*", "*", "*"}},
      {"door --node=*N/*T", {"door", "--node=2/25"}},
      {"*C*M", {"/usr/local/bin/a-command-processor-with-a-rather-long-path"}},
      {"*C -c *F *L", {"/usr/local/bin/a-command-processor-with-a-rather-long-path", "-c"}},
  };
  for (const MacroCase& c : cases) {
    ExpandedCommand run = ExpandCommand(c.Command);
    EXPECT_EQ(run.Words, c.Expected) << c.Command;
    EXPECT_EQ(run.KeepLine, c.KeepLine) << c.Command;
    EXPECT_EQ(run.ClearWantsChat, c.ClearWantsChat) << c.Command;
    EXPECT_FALSE(run.TooLong) << c.Command;
  }
  DoorState.ExitInfo.UserName = "Otto";
  // A name without a space serves as both first and last name.
  EXPECT_EQ(ExpandCommand("greet *F *L").Words, (Words{"greet", "Otto", "Otto"}));
}

TEST_F(MacroTest, ACallersNameStaysOneWordWhateverItHolds) {
  struct Case {
    const char* Name;
    Words Expected;
  };
  // The command is split into words before the macros are filled in, so "touch x" stays one word.
  // *F takes the name up to its first space and *L the rest. The last row shows that a macro
  // inside a name is not expanded again.
  const Case cases[] = {
      {"Anna; touch x", {"prog", "Anna;", "touch x"}},
      {"$(id) `id`", {"prog", "$(id)", "`id`"}},
      {"\"quoted name\"", {"prog", "\"quoted", "name\""}},
      {"*T*N", {"prog", "*T*N", "*T*N"}},
  };
  for (const Case& c : cases) {
    DoorState.ExitInfo.UserName = c.Name;
    EXPECT_EQ(ExpandCommand("prog *F *L").Words, c.Expected) << c.Name;
  }
}

TEST_F(MacroTest, AnExpandedLineOverTwoHundredFiftyFiveCharactersIsRefused) {
  DoorState.ExitInfo.UserName = std::string(35, 'n');
  std::string command = "p";
  for (int i = 0; i < 7; ++i) command += " *F";  // 1 + 7 * 36 = 253
  EXPECT_FALSE(ExpandCommand(command).TooLong);
  EXPECT_FALSE(ExpandCommand(command + " x").TooLong);  // 255 is the limit
  // 253 + 3 = 256, one over the limit.
  EXPECT_TRUE(ExpandCommand(command + " xy").TooLong);
  // The length counts after expansion: " *F" is three characters in the command but adds 36,
  // giving 289.
  EXPECT_TRUE(ExpandCommand(command + " *F").TooLong);
  EXPECT_FALSE(ExpandCommand("p *N").TooLong);
}

TEST_F(MacroTest, TheCommandProcessorIsComspecOrTheSysopsShell) {
  EXPECT_EQ(CommandProcessor(), "/usr/local/bin/a-command-processor-with-a-rather-long-path");
  // COMSPEC wins while it is set, so it has to go before SHELL can be seen.
  unsetenv("COMSPEC");
  setenv("SHELL", "/bin/dash", 1);
  EXPECT_EQ(CommandProcessor(), "/bin/dash");
}

// What a socket line asks of the caller's telnet client whenever it opens:
// WILL ECHO, WILL and DO SUPPRESS-GO-AHEAD.
constexpr std::string_view kTelnetModes = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03";

// A started remote call with its caller on a telnet socket.
class RunExternalTest : public bbs_test::BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    kept_ = std::filesystem::current_path();
    // Programs run here, while the door itself works in "ra"; the two differ so that a test can
    // tell whether the directory was changed and put back.
    DoorState.StartDirRaw = (Root / "node").string();
    ExitInfoRecord& r = DoorState.ExitInfo;
    r.UserName = "Anna Berg";
    r.TimeLeft = 25;
    r.ConnectSpeed = 28800;
    r.StatusLineMode = 10;
    DoorState.ComPort = 1;
    DoorState.BbsDetectState = 0;
    DoorState.ExitInfoLoaded = true;
    // The drop file must exist on disk with the same contents as the record in memory, since
    // programs read it and the door loads it again afterwards.
    WriteFile(DoorState.ExitInfoPath, EncodeRecord(r));
    caller_.emplace(platform::LineKind::TelnetSocket);
    // Names the line's descriptor as "socket:" plus its number. The scripts strip the prefix to
    // write to the caller, so the caller has to exist first.
    setenv("PLEBISCAN_LINE", ("socket:" + std::to_string(caller_->DoorFd())).c_str(), 1);
    DoorState.KitActive = true;
    DoorState.AnsiOn = true;
    DoorState.ShowStatusPageHook = ShowStatusPage;
    // Puts up status page 1, so that a test can check it comes back after a program has used the
    // screen.
    ShowStatusPage(1);
    std::filesystem::current_path(Root / "ra");
  }
  void TearDown() override {
    // The current directory is put back before the base class's own clean-up.
    std::filesystem::current_path(kept_);
    caller_.reset();
    unsetenv("PLEBISCAN_LINE");
    BbsFilesTest::TearDown();
  }
  // An executable script in the node directory; returns its path.
  std::string Script(const std::string& name, const std::string& body) {
    std::string path = Node(name);
    WriteText(path, "#!/bin/sh\n" + body);
    // Without the execute bit the script could not be started as a program.
    chmod(path.c_str(), 0755);
    return path;
  }

  std::filesystem::path kept_;
  std::optional<ReadingCaller> caller_;
};

TEST_F(RunExternalTest, TheProgramGetsItsArgumentsAndTheCallerIsServedAfterwards) {
  // bash for the write: dash takes no descriptor above 9 in a redirection,
  // and a whole test binary run in one process has the line's that high.
  std::string prog = Script("prog", R"(for a in "$@"; do printf '%s\n' "$a"; done > args.txt
fd=${PLEBISCAN_LINE#socket:}
bash -c "printf 'vom Programm' >&$fd"
)");
  DoorState.NodeNumber = 2;
  // *N becomes the node number 2 and *T the 25 minutes left, each handed over as its own argument.
  RunExternal(prog + " *N *T");
  EXPECT_EQ(ReadText(Node("args.txt")), "2\n25\n");  // run in the start directory
  EXPECT_EQ(std::filesystem::current_path(), Root / "ra");
  // The line opened again after the program.
  EXPECT_EQ(caller_->Received(), "vom Programm" + std::string(kTelnetModes));

  // Both directions are tried after the program, because the reopened line has to send as well as
  // receive.
  Write("wieder da");
  EXPECT_EQ(caller_->Received(), "wieder da");
  caller_->Types("k");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_FALSE(DoorState.InShell);
}

TEST_F(RunExternalTest, ACallersNameReachesTheProgramAsOneArgumentAndStartsNothing) {
  std::string prog = Script("prog", R"(for a in "$@"; do printf '[%s]\n' "$a"; done > args.txt
)");
  for (const char* name : {"Anna; touch x", "$(touch y)"}) {
    DoorState.ExitInfo.UserName = name;
    RunExternal(prog + " *F *L");
    std::string args = ReadText(Node("args.txt"));
    // The two names split at their first space, giving "Anna;" with "touch x" and "$(touch" with
    // "y)". A shell in between would have split them further or run them.
    EXPECT_TRUE(args == "[Anna;]\n[touch x]\n" || args == "[$(touch]\n[y)]\n") << args;
  }
  for (const char* made : {"x", "y"}) {
    // Both directories are searched, as a command started by mistake could have run in the
    // program's or in the door's.
    EXPECT_FALSE(std::filesystem::exists(Root / "node" / made));
    EXPECT_FALSE(std::filesystem::exists(Root / "ra" / made));
  }
}

TEST_F(RunExternalTest, TheProgramSeesTheCurrentDropFileAndItsChangesComeBack) {
  // Changed in memory only, while the file from SetUp still says 25. The program can see 33 only
  // if RunExternal writes the record before starting it.
  DoorState.ExitInfo.TimeLeft = 33;
  DoorState.ExitInfo.WantsChat = true;
  std::string prog =
      Script("prog", std::string(RAFILE_PATH) + " show EXITINFO.BBS > seen.txt\n" RAFILE_PATH
                                                " set EXITINFO.BBS TimeLeft=10\n");
  RunExternal(prog);
  EXPECT_NE(ReadText(Node("seen.txt")).find("TimeLeft = 33\n"), std::string::npos);
  // The script wrote 10 into the file, so this value can come only from reading it back.
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 10);
  EXPECT_TRUE(DoorState.ExitInfo.WantsChat);  // kept without *#
  // The status line is back, and shows the shorter time.
  EXPECT_EQ(DoorState.ExitInfo.StatusLineMode, 1);
  EXPECT_TRUE(StatusLineShown());

  // *# adds no argument; it makes RunExternal clear the chat request that the run before left
  // standing.
  RunExternal(prog + " *#");
  EXPECT_FALSE(DoorState.ExitInfo.WantsChat);
}

// The drop file read back asks for AVATAR again; a UTF-8 caller stays on
// ANSI.
TEST_F(RunExternalTest, AUtf8CallerStaysOffAvatarAfterAProgram) {
  std::string prog = Script("prog", "true\n");
  // Bit 0x02 is the request for AVATAR. It goes out with the drop file and comes back with it, so
  // it is seen anew after each program.
  DoorState.ExitInfo.UserAttr2 |= 0x02;
  Charset.Charset = CallerCharset::Utf8;
  RunExternal(prog);
  EXPECT_FALSE(DoorState.AvatarOn);
  Charset.Charset = CallerCharset::Cp437;
  RunExternal(prog);
  // The same record turns AVATAR on once the character set is CP437, so it was the UTF-8 setting
  // alone that held it off before.
  EXPECT_TRUE(DoorState.AvatarOn);
}

// The door ignores the keyboard's interrupt and quit while it waits for the
// program; the program gets them back at their defaults, as the sysop's
// shell expects.
TEST_F(RunExternalTest, TheProgramGetsInterruptAndQuitAtTheirDefaults) {
  // $$ is the script's own shell, so the mask read is the one the started program was given.
  std::string prog = Script("prog", "grep SigIgn /proc/$$/status > ignored.txt\n");
  RunExternal(prog);
  std::string line = ReadText(Node("ignored.txt"));
  ASSERT_TRUE(line.starts_with("SigIgn:")) << line;
  // The mask is hexadecimal with signal n at bit n - 1: SIGINT, 2, is 0x2 and SIGQUIT, 3, is 0x4.
  // The 7 skips "SigIgn:", and stoull skips the blank after it.
  uint64_t ignored = std::stoull(line.substr(7), nullptr, 16);
  for (int sig : {SIGINT, SIGQUIT}) {
    EXPECT_EQ(ignored & (uint64_t{1} << (sig - 1)), 0u) << strsignal(sig);
  }
}

TEST_F(RunExternalTest, TheTimeInTheProgramIsNeitherChargedNorIdle) {
  std::string prog = Script("prog", "true\n");
  // As if the program had run for ten minutes since the last poll.
  Watchdogs.LastBiosTicks = platform::TickCount() - 10 * kTicksPerMinute;
  Watchdogs.IdleTicks = 3 * kTicksPerMinute;
  RunExternal(prog);
  EXPECT_FALSE(DoorState.InShell);
  // Both checks run after the program, because it is the first poll after the return that would
  // charge the gap.
  RunTimeWatchdog();
  CheckInactivity(false);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 25);
  EXPECT_LT(Watchdogs.MinuteTicks, kTicksPerMinute);
  EXPECT_LT(Watchdogs.IdleTicks, kTicksPerMinute);
}

TEST_F(RunExternalTest, AProgramThatCannotStartIsNotReportedAndRunsNoExitRoutine) {
  // Static because the exit routine is a lambda without captures and could not reach a local
  // variable.
  static std::string marker;
  marker = Node("exit-routine-ran");
  platform::AddExitProc([] { std::ofstream(marker) << "x"; });
  RunExternal("/nonexistent/program *N");
  // A failed start must end without running the door's exit routines, which would leave this
  // marker behind.
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The caller gets the telnet requests of the reopened line and no error text.
  EXPECT_EQ(caller_->Received(), kTelnetModes);
  platform::ResetProgramExit();
}

TEST_F(RunExternalTest, ARefusedCommandLineRunsNothing) {
  std::string prog = Script("prog", "touch ran\n");
  DoorState.ExitInfo.UserName = std::string(35, 'n');
  std::string command = prog;
  // Eight names add 8 * 36 = 288 characters, over 255 however short the script's path is.
  for (int i = 0; i < 8; ++i) command += " *F";
  RunExternal(command);
  EXPECT_FALSE(std::filesystem::exists(Root / "node" / "ran"));
  // The same script with a short line does run, so the file was missing before because of the
  // refusal and not because of the script.
  RunExternal(prog);
  EXPECT_TRUE(std::filesystem::exists(Root / "node" / "ran"));
}

TEST_F(RunExternalTest, FunctionKeysTextCodesAndTheShellRunPrograms) {
  std::string prog = Script("prog", R"(printf '%s\n' "$@" >> args.txt
)");
  InstallSysopKeys();
  DoorState.RunCommandHook = RunExternal;
  DoorState.NodeNumber = 3;

  // The commands are indexed from Alt-F1, so entry 4 belongs to the key with scan code kScanAltF1
  // + 4.
  DoorState.ConfigRec.FunctionKeyCommands[4] = prog + " key *N";
  // A function key arrives as two bytes, a zero and then the scan code; PollInput picks it up and
  // runs the command.
  platform::QueueLocalKeys(std::string{'\0', static_cast<char>(kScanAltF1 + 4)});
  PollInput();

  DoorState.ConfigRec.CommandCodeAllowed = true;
  // \x18 starts a command inside a text and the bar ends it. "nach" must still reach the caller
  // after the program.
  Write("vor\x18" + prog + " code *T|nach");

  // The script now stands in for the command processor, so Alt-J leaves its mark in the same
  // args.txt.
  setenv("COMSPEC", prog.c_str(), 1);
  DoorState.ConfigRec.ShellMacroM = true;
  DoorState.ChatText72 = "\r\nShell\r\n";
  DoorState.ChatText73 = "\r\nBack\r\n";
  MoveCursor(5, 7);
  Write("Bild");
  platform::QueueLocalKeys(std::string{'\0', static_cast<char>(kScanAltJ)});
  PollInput();
  unsetenv("COMSPEC");

  // The script appends, so the file shows the three runs in order: function key, text code, shell.
  // The shell run has no arguments, and printf then prints one empty line, the last \n.
  EXPECT_EQ(ReadText(Node("args.txt")), "key\n3\ncode\n25\n\n");
  std::string got = caller_->Received();
  EXPECT_NE(got.find("vor"), std::string::npos);
  EXPECT_NE(got.find("nach"), std::string::npos);
  EXPECT_NE(got.find("\r\nShell\r\n"), std::string::npos);
  // Nothing may follow the closing text, so putting the sysop's screen back must not send anything
  // to the caller.
  EXPECT_TRUE(got.ends_with("\r\nBack\r\n")) << got;
  // The sysop's screen and status line are back as they were.
  std::array<char, platform::kScreenColumns> row;
  // RowText counts from 0, so row 7, column 5 is row 6, offset 4.
  EXPECT_EQ(std::string(platform::RowText(6, row)).substr(4, 4), "Bild");
  EXPECT_EQ(DoorState.ExitInfo.StatusLineMode, 1);
  EXPECT_EQ(std::string(platform::RowText(23, row)).substr(0, 9), "Anna Berg");
}

}  // namespace
}  // namespace kit
