// BBS calls of the real door with the drop files of today's Linux BBS
// packages: DOOR32.SYS naming the caller's socket, DOOR.SYS with the
// caller on standard input/output, RemoteAccess's files optional, nothing
// written back; and a UTF-8 caller who sees the glyphs a CP437 caller sees.
#include "tests/e2e/bbs_call.h"

namespace e2e {
namespace {

// Erika on a telnet connection the door inherits as descriptor 3.
constexpr std::string_view kDoor32 =
    "2\r\n3\r\n38400\r\nTestBBS 1.0\r\n17\r\nErika Muster\r\nEri\r\n100\r\n60\r\n1\r\n2\r\n";

// The 52 lines, Erika on COM1 with ANSI.
std::string DoorSys() {
  std::string text =
      "COM1:\r\n38400\r\n8\r\n2\r\n38400\r\nY\r\nN\r\nY\r\nY\r\nErika Muster\r\nBonn\r\n"
      "0228-1\r\n0228-2\r\ngeheim\r\n100\r\n12\r\n12-01-26\r\n3600\r\n60\r\nGR\r\n24\r\n";
  for (int line = 22; line <= 52; ++line) {
    text += line == 35 ? "Dora Sysop" : line == 36 ? "Eri" : "0";
    text += "\r\n";
  }
  return text;
}

constexpr std::string_view kProbe = "\r\xC3\xA4\x1b[6n\r\x1b[K";

class DropFilesE2e : public BbsCallE2e {
 protected:
  void WriteQuestion() {
    WritePoll(SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1), Question("Bier?").Bytes());
  }
  // Without RA and PLEBISCAN_LINE: the drop file says where the caller is.
  std::unique_ptr<DoorRun> Start(TelnetCaller& caller, RunOptions options,
                                 std::vector<std::string> args = {}) {
    options.DataDir = node_.Path();
    options.InheritFd = caller.DoorSocket();
    auto door = std::make_unique<DoorRun>(std::move(args), options);
    door->Start();
    caller.ReleaseDoorSocket();
    return door;
  }
};

TEST_F(DropFilesE2e, Door32SysNamingTheSocketIsACallWithoutRemoteAccess) {
  WriteQuestion();
  WriteFileBytes(Path("door32.sys"), kDoor32);
  door_ = Start(caller_, RunOptions());
  ASSERT_TRUE(CallerAtMenu()) << caller_.ScreenText() << door_->ScreenText();
  // The sysop watches the call on the door's terminal.
  ASSERT_TRUE(door_->WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door_->ScreenText();
  VoteTwoAndLeave("BBS");  // no name in DOOR32.SYS, no CONFIG.RA
  EXPECT_EQ(door_->WaitForExit(), 0);
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), Question("Bier?").Votes(2, 1).TotalVotes(1).Bytes());
  EXPECT_EQ(ReadFileBytes(Path("door32.sys")), kDoor32);  // nothing written back
  EXPECT_FALSE(PathExists(Path("EXITINFO.BBS")));
  EXPECT_NE(ReadFileBytes(Path("Plebisc.log")).find("Erika Muster startete Plebiscan"),
            std::string::npos);
}

TEST_F(DropFilesE2e, DoorSysNamedOnTheCommandLineWithTheCallerOnStandardIo) {
  WriteQuestion();
  std::string dropFile = DoorSys();
  WriteFileBytes(Path("DOOR.SYS"), dropFile);
  WriteConfig();  // gives the BBS's name and log
  TempDir elsewhere;
  RunOptions options;
  options.WorkDir = elsewhere.Path();
  options.Env = {{"RA", node_.Path()}};
  options.InheritOnStandardIo = true;
  // COM1 in the file, but the caller is on standard input/output.
  door_ = Start(caller_, options, {Path("DOOR.SYS")});
  ASSERT_TRUE(CallerAtMenu()) << caller_.ScreenText();
  VoteTwoAndLeave("Testbox");
  EXPECT_EQ(door_->WaitForExit(), 0);
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), Question("Bier?").Votes(2, 1).TotalVotes(1).Bytes());
  EXPECT_EQ(ReadFileBytes(Path("DOOR.SYS")), dropFile);
  EXPECT_NE(BbsLog().find(">> Erika Muster online <<"), std::string::npos) << BbsLog();
}

TEST_F(DropFilesE2e, ABadDropFileEndsTheCallWithItsLine) {
  WriteQuestion();
  WriteFileBytes(Path("DOOR32.SYS"), "2\r\n3\r\n38400\r\n");
  door_ = Start(caller_, RunOptions());
  EXPECT_EQ(door_->WaitForExit(), 0);
  EXPECT_NE(door_->Transcript().find("DOOR32.SYS is too short: 3 lines, 11 needed"),
            std::string::npos)
      << door_->Transcript();
  EXPECT_EQ(caller_.Received(), "");
}

TEST_F(DropFilesE2e, AParameterNamingAPlaceIsNoMode) {
  WriteQuestion();
  // The last keyword counts, the place after it does not replace it.
  RunOptions options;
  options.DataDir = node_.Path();
  DoorRun local({"/LOCAL", node_.Path()}, options);
  local.Start();
  EXPECT_TRUE(local.WaitForText("Welchen Namen moechten Sie benutzen : ")) << local.ScreenText();
  // A place without a drop file is a call without one.
  TempDir empty;
  DoorRun call({empty.Path()}, options);
  call.Start();
  EXPECT_TRUE(call.WaitForText("Kann EXITINFO.BBS nicht im Verzeichnis finden"))
      << call.ScreenText();
}

// A name with line ends in it, from any drop file, is one name in every
// line-based file: one line in the voter file, the activity log and the BBS
// log, and a one-vote question takes its one vote.
TEST_F(DropFilesE2e, ANameWithLineEndsIsOneNameInEveryFile) {
  std::string door32(kDoor32);
  door32.replace(door32.find("Erika Muster"), 12, "Eve\rAnna");
  std::string doorSys = DoorSys();
  doorSys.replace(doorSys.find("Erika Muster"), 12, "Eve\rAnna");
  const struct {
    const char* file;
    std::string bytes;
    std::string stored;
  } cases[] = {
      {"EXITINFO.BBS", CallerExitInfo().Text(kUserName, "Eve\r\nAnna").Bytes(), "Eve  Anna"},
      {"DOOR32.SYS", door32, "Eve Anna"},
      {"DOOR.SYS", doorSys, "Eve Anna"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* name :
         {"EXITINFO.BBS", "DOOR32.SYS", "DOOR.SYS", "Plebisc.U1", "Plebisc.log", "RA.LOG"}) {
      std::filesystem::remove(Path(name));
    }
    WriteConfig();
    WritePoll(SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1),
              Question("Bier?").OneVoteOnly(true).Bytes());
    WriteFileBytes(Path(c.file), c.bytes);
    TelnetCaller caller;
    RunOptions options;
    options.Env = {{"RA", node_.Path()}};
    std::vector<std::string> args;
    if (std::string_view(c.file) == "EXITINFO.BBS") {
      options.Env.push_back({"PLEBISCAN_LINE", "socket:3"});
    } else if (std::string_view(c.file) == "DOOR.SYS") {
      options.InheritOnStandardIo = true;
      args = {Path("DOOR.SYS")};
    }
    std::unique_ptr<DoorRun> door = Start(caller, options, args);
    const struct {
      const char* answer;
      bool stored;
    } votes[] = {{"1\r", true}, {"2\r", false}, {"1\r", false}};
    for (const auto& vote : votes) {
      ASSERT_TRUE(caller.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren "))
          << caller.ScreenText();
      caller.Type(kEnter);
      ASSERT_TRUE(caller.WaitForText("Welche ? [1-1,A=Auflisten] ")) << caller.ScreenText();
      caller.Type("1\r");
      ASSERT_TRUE(caller.WaitForText("Ihre Wahl? [1-2,0=Quit] ")) << caller.ScreenText();
      caller.Type(vote.answer);
      if (vote.stored) {
        ASSERT_TRUE(caller.WaitForText("Ergebnisse ansehen? J")) << caller.ScreenText();
        caller.Type("n");
        ASSERT_TRUE(caller.WaitForText("Welche ? [1-1,A=Auflisten] ")) << caller.ScreenText();
        caller.Type("\r");
      } else {
        ASSERT_TRUE(caller.WaitForText("Sorry, Sie haben bereits zu diesem Thema abgestimmt"))
            << caller.ScreenText();
        ASSERT_TRUE(caller.WaitForText("Ihre Wahl? [1-2,0=Quit] ")) << caller.ScreenText();
        caller.Type("0\r");
      }
    }
    ASSERT_TRUE(caller.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << caller.ScreenText();
    caller.Type(kEscape);
    EXPECT_EQ(door->WaitForExit(), 0);

    EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")),
              Question("Bier?").OneVoteOnly(true).Votes(1, 1).TotalVotes(1).Bytes());
    EXPECT_EQ(ReadFileBytes(Path("Plebisc.U1")), c.stored + "\r\n");
    std::string log = MaskTimes(ReadFileBytes(Path("Plebisc.log")));
    EXPECT_NE(log.find("\r\n> hh:mm:ss " + c.stored + " startete Plebiscan\r\n"), std::string::npos)
        << log;
    std::string bbsLog = BbsLog();
    EXPECT_NE(bbsLog.find(" >> " + c.stored + " online <<\r\n"), std::string::npos) << bbsLog;
    EXPECT_EQ(bbsLog.find(">> Anna"), std::string::npos) << bbsLog;
  }
}

// The same poll for a caller on a CP437 BBS terminal and one on a UTF-8
// terminal, each through a vote to the results.
class CharsetE2e : public DropFilesE2e {
 protected:
  struct Seen {
    std::string Menu, Vote, Results, Received;
    std::string SysopVote;     // the sysop's screen with the vote's
    std::string SysopResults;  // the sysop's screen meanwhile
  };
  Seen Call(TelnetCaller& caller, std::string_view charset) {
    WritePoll(SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1),
              Question("Gr\x81n oder Blau?").Votes(1, 2).TotalVotes(2).Bytes());
    std::filesystem::remove(Path("Plebisc.U1"));
    WriteFileBytes(Path("door32.sys"), kDoor32);
    RunOptions options;
    options.Env = {{"PLEBISCAN_CHARSET", std::string(charset)}};
    // Real time: on the virtual clock the moments the screens are read in
    // pass as minutes of silence, and a warning would join what is sent.
    options.Clock.clear();
    door_ = Start(caller, options);
    Seen seen;
    EXPECT_TRUE(caller.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << caller.ScreenText();
    caller.Settle();
    seen.Menu = caller.ScreenText();
    caller.Type(kEnter);
    EXPECT_TRUE(caller.WaitForText("Welche ? [1-1,A=Auflisten] ")) << caller.ScreenText();
    caller.Type("1\r");
    EXPECT_TRUE(caller.WaitForText("Ihre Wahl? [1-2,0=Quit] ")) << caller.ScreenText();
    caller.Settle();
    seen.Vote = caller.ScreenText();
    door_->Settle();
    seen.SysopVote = door_->ScreenText();
    caller.Type("1\r");
    EXPECT_TRUE(caller.WaitForText("Ergebnisse ansehen? J")) << caller.ScreenText();
    caller.Type("\r");
    EXPECT_TRUE(caller.WaitForText("Bitte druecken Sie <RETURN>")) << caller.ScreenText();
    caller.Settle();
    seen.Results = caller.ScreenText();
    door_->Settle();
    seen.SysopResults = door_->ScreenText();
    caller.Type("\r");
    EXPECT_TRUE(caller.WaitForText("Welche ? [1-1,A=Auflisten] ")) << caller.ScreenText();
    caller.Type("\r");
    EXPECT_TRUE(caller.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << caller.ScreenText();
    caller.Type(kEscape);
    EXPECT_EQ(door_->WaitForExit(), 0);
    seen.Received = caller.Received();
    return seen;
  }
};

// Rows first to last of a screen's text.
std::string Rows(const std::string& text, int first, int last) {
  std::string rows;
  size_t at = 0;
  for (int row = 1; row <= last && at < text.size(); ++row) {
    size_t end = text.find('\n', at);
    if (row >= first) rows += text.substr(at, end + 1 - at);
    at = end + 1;
  }
  return rows;
}

TEST_F(CharsetE2e, AUtf8CallerSeesWhatACp437CallerSees) {
  Seen cp437 = Call(caller_, "cp437");
  TelnetCaller utf8Caller(true);
  Seen utf8 = Call(utf8Caller, "auto");
  EXPECT_EQ(utf8.Menu, cp437.Menu);
  // A terminal of the xterm family holds the cursor at a full row's end;
  // the voting screen's full-width line is followed by a line end.
  EXPECT_EQ(utf8.Vote, cp437.Vote);
  EXPECT_EQ(Rows(utf8.Vote, 1, 23), Rows(utf8.SysopVote, 1, 23));
  EXPECT_EQ(utf8.Results, cp437.Results);
  EXPECT_EQ(utf8.SysopResults, cp437.SysopResults);  // the local screen is unchanged
  // The title bar's lines, the bars and the umlaut reached the UTF-8
  // caller as UTF-8.
  EXPECT_TRUE(utf8.Received.starts_with(kProbe));
  EXPECT_NE(utf8.Received.find("\xE2\x96\x93"), std::string::npos);  // ▓
  EXPECT_NE(utf8.Received.find("Gr\xC3\xBCn oder Blau?"), std::string::npos);
  EXPECT_NE(utf8.Results.find("Grün oder Blau?"), std::string::npos) << utf8.Results;
  EXPECT_EQ(cp437.Received.find("\xE2"), std::string::npos);
}

TEST_F(CharsetE2e, TheQuestionLeavesACp437CallersBytesAsTheyWere) {
  Seen plain = Call(caller_, "cp437");
  TelnetCaller asked;
  Seen detected = Call(asked, "auto");
  ASSERT_TRUE(detected.Received.starts_with(kProbe)) << detected.Received.substr(0, 20);
  EXPECT_EQ(MaskTimes(detected.Received.substr(kProbe.size())), MaskTimes(plain.Received));
  EXPECT_EQ(detected.Results, plain.Results);
}

}  // namespace
}  // namespace e2e
