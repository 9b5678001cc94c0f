// DOOR32.SYS, DOOR.SYS and DORINFO1.DEF from small hand-written files: the
// same caller from each, Windows line ends alike, and a short file, a bad
// number or a missing file as one line for the sysop.
#include <functional>

#include "bbs_files_fixture.h"
#include "kit/bbs/door32_sys.h"
#include "kit/bbs/door_sys.h"
#include "kit/bbs/dor_info.h"

namespace kit {
namespace {

using Reader = std::function<bool(const std::string&, DropFileCall&, DropFileText&)>;

// Each line gets its end, the last one too, and an empty entry becomes an empty line. That keeps
// the line numbers the tests use equal to the places in the list.
std::string Lines(std::initializer_list<std::string_view> lines, std::string_view end = "\n") {
  std::string text;
  for (std::string_view line : lines) (text += line) += end;
  return text;
}

// These are exactly the 11 lines the reader needs. The tests change them by number: 1 comm type, 3
// speed, 6 name, 8 security level, 9 minutes left, 10 emulation and 11 node.
std::string Door32(std::string_view end = "\n") {
  return Lines(
      {"2", "5", "38400", "Mystic 1.12", "7", "Hans Meier", "Hansi", "100", "45", "1", "3"}, end);
}

std::string DoorSys(std::string_view end = "\n") {
  return Lines(
      {"COM1:",    "38400",      "8",          "3",        "38400",    "Y",      "N",    "Y",
       "Y",        "Hans Meier", "Bremen",     "0421-111", "0421-222", "secret", "100",  "12",
       "01-02-26", "2700",       "45",         "GR",       "23",       "N",      "",     "",
       "12-31-99", "7",          "Z",          "0",        "0",        "0",      "9999", "03-04-70",
       "",         "",           "Otto Sysop", "Hansi",    "none",     "Y",      "N",    "Y",
       "7",        "0",          "01-02-26",   "13:07",    "12:34",    "32768",  "0",    "0",
       "0",        "Kommentar",  "0",          "5"},
      end);
}

// First and last names have lines of their own, the sysop's in 2 and 3 and the caller's in 7 and
// 8, and the reader has to join each pair with a blank. The 13th line is beyond the 12 it needs.
std::string DorInfo(std::string_view end = "\n") {
  return Lines({"Die Box", "Otto", "Sysop", "COM1", "38400 BAUD,N,8,1", "0", "Hans", "Meier",
                "Bremen", "1", "100", "45", "-1"},
               end);
}

// Text with line (from 1) replaced.
std::string WithLine(const std::string& text, size_t number, std::string_view line) {
  // The text is cut at LF alone and each line, the last too, has to end in one. In a CR LF text
  // the other lines keep their CR, while the new line ends in a bare LF, so the result has mixed
  // line ends.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  // The number counts from 1 as in the readers' messages, so it has to lie between 1 and the
  // number of lines.
  lines[number - 1] = line;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The first lines of text only.
std::string FirstLines(const std::string& text, size_t count) {
  // After each step end lies just behind an LF. For "a\nb\nc\n" and a count of 2 it goes from 0 to
  // 2 to 4, and the first four characters are kept. The text must have at least count lines.
  size_t end = 0;
  for (size_t i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// What the shared tests need to know of a drop file type, so that one loop can run the same checks
// on each of the three readers.
struct FileType {
  std::string_view Name;
  Reader Read;
  std::function<std::string(std::string_view)> Good;
  size_t Needed;        // lines the reader needs
  size_t SecurityLine;  // where the security level is
};

// The order is fixed: tests pick a type by its index, 0 for DOOR32.SYS, 1 for DOOR.SYS and 2 for
// DORINFO1.DEF, and one table of expected values runs parallel to it. The list is built at the
// first call and then shared.
const std::vector<FileType>& FileTypes() {
  static const std::vector<FileType> types = {
      {"DOOR32.SYS", ReadDoor32Sys, Door32, 11, 8},
      {"DOOR.SYS", ReadDoorSys, DoorSys, 21, 15},
      {"DORINFO1.DEF", ReadDorInfoCall, DorInfo, 12, 11},
  };
  return types;
}

class TextDropFilesTest : public bbs_test::BbsFilesTest {
 protected:
  // Reads text as the type's file; problem holds what the reader said.
  bool Read(const FileType& type, const std::string& text, DropFileCall& call,
            std::string& problem) {
    std::string path = Node(type.Name);
    WriteText(path, text);
    // A new DropFileText for each read keeps the problem of an earlier file out of the answer, so
    // problem is empty again after a good read.
    DropFileText file;
    bool ok = type.Read(path, call, file);
    problem = file.Problem;
    return ok;
  }
};

TEST_F(TextDropFilesTest, EachTypeGivesTheSameCaller) {
  for (const FileType& type : FileTypes()) {
    // With CR LF ends no CR may stay on a value, or the names and numbers below would not match.
    for (std::string_view end : {"\n", "\r\n"}) {
      DropFileCall call;
      std::string problem;
      ASSERT_TRUE(Read(type, type.Good(end), call, problem)) << type.Name << ": " << problem;
      EXPECT_EQ(problem, "");
      const ExitInfoRecord& caller = call.Caller;
      EXPECT_EQ(caller.UserName, "Hans Meier") << type.Name;
      EXPECT_EQ(caller.SecurityLevel, 100) << type.Name;
      EXPECT_EQ(caller.TimeLeft, 45) << type.Name;
      EXPECT_EQ(caller.ConnectSpeed, 38400) << type.Name;
      // The terminal is kept as bits of the caller's attribute bytes, so only the one bit is
      // compared and other bits may be set.
      EXPECT_EQ(caller.UserAttr1 & 0x08, 0x08) << type.Name << ": ANSI";
      EXPECT_EQ(caller.UserAttr2 & 0x02, 0) << type.Name << ": no AVATAR";
      EXPECT_NE(call.Comm, CommType::Local) << type.Name;
    }
  }
}

TEST_F(TextDropFilesTest, EachTypeGivesWhatOnlyItHolds) {
  struct Expected {
    CommType Comm;
    int Port;
    uint8_t Node;
    std::string_view Alias, Location, BbsName, SysopName;
  };
  // DOOR32.SYS's line 4 is the BBS's software, not its name.
  const Expected expected[] = {
      {CommType::Telnet, 5, 3, "Hansi", "", "", ""},
      {CommType::Serial, 1, 3, "Hansi", "Bremen", "", "Otto Sysop"},
      {CommType::Serial, 1, 1, "", "Bremen", "Die Box", "Otto Sysop"},
  };
  // The index joins the type with its row of expected values, so both lists have to stay in the
  // same order.
  for (size_t i = 0; i < FileTypes().size(); ++i) {
    const FileType& type = FileTypes()[i];
    const Expected& e = expected[i];
    DropFileCall call;
    std::string problem;
    ASSERT_TRUE(Read(type, type.Good("\r\n"), call, problem)) << problem;
    EXPECT_EQ(call.Comm, e.Comm) << type.Name;
    EXPECT_EQ(call.Port, e.Port) << type.Name;
    // Only DOOR32.SYS hands over a descriptor. Its 5 is an open connection's number, while the 1
    // of the other two comes from COM1.
    EXPECT_EQ(call.PortIsDescriptor, i == 0) << type.Name;
    EXPECT_EQ(call.NodeNumber, e.Node) << type.Name;
    EXPECT_EQ(call.Caller.UserHandle, e.Alias) << type.Name;
    EXPECT_EQ(call.Caller.UserLocation, e.Location) << type.Name;
    EXPECT_EQ(call.BbsName, e.BbsName) << type.Name;
    EXPECT_EQ(call.SysopName, e.SysopName) << type.Name;
  }
  DropFileCall call;
  std::string problem;
  ASSERT_TRUE(Read(FileTypes()[1], DoorSys(), call, problem));
  EXPECT_EQ(call.Caller.ScreenLines, 23);
  EXPECT_EQ(call.Caller.VoicePhone, "0421-111");
  // A file without a screen length gets the usual 24 lines.
  ASSERT_TRUE(Read(FileTypes()[0], Door32(), call, problem));
  EXPECT_EQ(call.Caller.ScreenLines, 24);
  EXPECT_EQ(call.Caller.UserAttr1 & 0x02, 0x02);  // the screen may be cleared
}

TEST_F(TextDropFilesTest, BadFilesGiveOneLineForTheSysop) {
  for (const FileType& type : FileTypes()) {
    std::string name(type.Name);
    struct Case {
      std::string What, Text, Problem;
    };
    std::vector<Case> cases = {
        {"short", FirstLines(type.Good("\n"), type.Needed - 1),
         "\xFE " + name + " is too short: " + std::to_string(type.Needed - 1) + " lines, " +
             std::to_string(type.Needed) + " needed"},
        {"empty", "",
         "\xFE " + name + " is too short: 0 lines, " + std::to_string(type.Needed) + " needed"},
        {"garbage number", WithLine(type.Good("\n"), type.SecurityLine, "lots"),
         "\xFE " + name + " line " + std::to_string(type.SecurityLine) +
             " (security level): \"lots\" is no number"},
        {"negative number", WithLine(type.Good("\n"), type.SecurityLine, "-5"),
         "\xFE " + name + " line " + std::to_string(type.SecurityLine) +
             " (security level): \"-5\" is no number"},
        {"binary junk",
         std::string("\x01\xFF\x00\x7F", 4) + "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
                                              "\n\n\n\n\n\n",
         ""},
    };
    for (const Case& c : cases) {
      DropFileCall call;
      std::string problem;
      EXPECT_FALSE(Read(type, c.Text, call, problem)) << name << " " << c.What;
      // An empty Problem in the table means that the exact words do not matter. The checks below
      // still ask for a message and for no line break in it.
      if (!c.Problem.empty()) {
        EXPECT_EQ(problem, c.Problem) << name << " " << c.What;
      }
      EXPECT_NE(problem, "") << name << " " << c.What;
      EXPECT_EQ(problem.find('\n'), std::string::npos) << name << " " << c.What;
    }
    DropFileCall call;
    DropFileText file;
    // The reader is called directly because the fixture's Read would create the file first. The
    // message carries the type's usual name and not the "missing" of the path.
    EXPECT_FALSE(type.Read(Node("missing"), call, file)) << name;
    EXPECT_EQ(file.Problem, "\xFE Error opening " + name + "! (READ)");
  }
}

// A name is what its line holds, to the line end a CR LF or LF makes, and
// at most the 35 characters of the record's name field.
TEST_F(TextDropFilesTest, ANameIsOneLineOfAtMost35Characters) {
  const std::string forty(40, 'x');
  struct Case {
    const char* Name;
    int Type;
    std::vector<std::pair<size_t, std::string>> Lines;
    std::string UserName;
  };
  // A CR inside a line belongs to the name, and only one that stands right before the LF is part
  // of the line end. In the last case the joined name has 40 + 1 + 40 = 81 characters, so its
  // first 35 all come from the first name.
  const Case cases[] = {
      {"DOOR32.SYS, CR in the name", 0, {{6, "Eve\rAnna"}}, "Eve\rAnna"},
      {"DOOR32.SYS, 40 characters", 0, {{6, forty}}, std::string(35, 'x')},
      {"DOOR.SYS, CR in the name", 1, {{10, "Eve\rAnna"}}, "Eve\rAnna"},
      {"DOOR.SYS, 40 characters", 1, {{10, forty}}, std::string(35, 'x')},
      {"DORINFO1.DEF, 40 and 40 characters", 2, {{7, forty}, {8, forty}}, std::string(35, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const FileType& type = FileTypes()[c.Type];
    for (std::string_view end : {"\n", "\r\n"}) {
      std::string text = type.Good(end);
      // WithLine ends the line it puts in with a bare LF, so in the CR LF round the name's line
      // differs from its neighbours and must still be read the same.
      for (const auto& [line, value] : c.Lines) text = WithLine(text, line, value);
      DropFileCall call;
      std::string problem;
      ASSERT_TRUE(Read(type, text, call, problem)) << problem;
      EXPECT_EQ(call.Caller.UserName, c.UserName);
    }
  }
}

TEST_F(TextDropFilesTest, TheFirstWordOfANumberLineCounts) {
  DropFileCall call;
  std::string problem;
  // The blank in front is skipped and "minutes" is ignored. In "45min" the first word is the whole
  // text, which is no number, so that file is refused.
  ASSERT_TRUE(Read(FileTypes()[0], WithLine(Door32(), 9, " 45 minutes"), call, problem));
  EXPECT_EQ(call.Caller.TimeLeft, 45);
  EXPECT_FALSE(Read(FileTypes()[0], WithLine(Door32(), 9, "45min"), call, problem));
  EXPECT_EQ(problem, "\xFE DOOR32.SYS line 9 (minutes left): \"45min\" is no number");
}

TEST_F(TextDropFilesTest, NumbersPastTheRecordAreItsHighest) {
  DropFileCall call;
  std::string problem;
  // Too large a number is held at the top of its field and must not wrap. Cut to 16 bits, 115200
  // would become 49664 and 70000 would become 4464, and the node 300 would become 44 in a byte.
  // The security level does not even fit in 32 bits.
  std::string text = WithLine(WithLine(Door32(), 3, "115200"), 8, "99999999999");
  text = WithLine(WithLine(text, 9, "70000"), 11, "300");
  ASSERT_TRUE(Read(FileTypes()[0], text, call, problem)) << problem;
  EXPECT_EQ(call.Caller.ConnectSpeed, 65535);
  EXPECT_EQ(call.Caller.SecurityLevel, 65535);
  EXPECT_EQ(call.Caller.TimeLeft, 65535);
  EXPECT_EQ(call.NodeNumber, 255);
}

TEST_F(TextDropFilesTest, CommTypeAndPortSayWhetherTheCallIsLocal) {
  struct Case {
    int Type;  // into FileTypes()
    size_t Line;
    std::string_view Value;
    CommType Comm;
    uint16_t Speed;
  };
  // Each file still names a speed of 38400, yet a local call must come out with speed 0. Port 0
  // means local in DOOR.SYS and DORINFO1.DEF, with or without the colon, while DOOR32.SYS says it
  // by comm type.
  for (Case c :
       {Case{0, 1, "0", CommType::Local, 0}, Case{0, 1, "1", CommType::Serial, 38400},
        Case{0, 1, "2", CommType::Telnet, 38400}, Case{1, 1, "COM0:", CommType::Local, 0},
        Case{1, 1, "COM2:", CommType::Serial, 38400}, Case{2, 4, "COM0", CommType::Local, 0}}) {
    const FileType& type = FileTypes()[c.Type];
    DropFileCall call;
    std::string problem;
    ASSERT_TRUE(Read(type, WithLine(type.Good("\n"), c.Line, c.Value), call, problem))
        << type.Name << " " << c.Value << ": " << problem;
    EXPECT_EQ(call.Comm, c.Comm) << type.Name << " " << c.Value;
    EXPECT_EQ(call.Caller.ConnectSpeed, c.Speed) << type.Name << " " << c.Value;
  }
  DropFileCall call;
  std::string problem;
  // An unknown comm type is a well-formed number, so it gets a message of its own and is not taken
  // for local or remote.
  EXPECT_FALSE(Read(FileTypes()[0], WithLine(Door32(), 1, "3"), call, problem));
  EXPECT_EQ(problem, "\xFE DOOR32.SYS line 1 (comm type): 3 is none of 0, 1 and 2");
}

TEST_F(TextDropFilesTest, ARemoteCallWithoutSpeedAndNoMinutesLeft) {
  // Telnet BBSes often give no speed; a remote call must not look local.
  DropFileCall call;
  std::string problem;
  // Speed 0 is what a local call carries, so the remote one gets the highest value, 65535,
  // instead. No minutes left becomes 1, the smallest time the record is given here.
  ASSERT_TRUE(Read(FileTypes()[0], WithLine(WithLine(Door32(), 3, "0"), 9, "0"), call, problem));
  EXPECT_EQ(call.Caller.ConnectSpeed, 65535);
  EXPECT_EQ(call.Caller.TimeLeft, 1);
}

TEST_F(TextDropFilesTest, EmulationAndGraphicsGiveTheTerminal) {
  struct Case {
    int Type;
    size_t Line;
    std::string_view Value;
    bool Ansi, Avatar, Rip;
  };
  // The same digit differs between files: 2 means ANSI with AVATAR in DOOR32.SYS but only ANSI in
  // DORINFO1.DEF. AVATAR and RIP come with the ANSI bit set, and DOOR.SYS's word is read in either
  // case.
  for (Case c : {Case{0, 10, "0", false, false, false}, Case{0, 10, "2", true, true, false},
                 Case{0, 10, "3", true, false, true}, Case{0, 10, "4", true, false, false},
                 Case{1, 20, "NG", false, false, false}, Case{1, 20, "gr", true, false, false},
                 Case{1, 20, "RIP", true, false, true}, Case{2, 10, "0", false, false, false},
                 Case{2, 10, "2", true, false, false}}) {
    const FileType& type = FileTypes()[c.Type];
    DropFileCall call;
    std::string problem;
    ASSERT_TRUE(Read(type, WithLine(type.Good("\n"), c.Line, c.Value), call, problem)) << problem;
    // The bit is turned into a bool first, as the masked value 0x08 would not equal true.
    EXPECT_EQ((call.Caller.UserAttr1 & 0x08) != 0, c.Ansi) << type.Name << " " << c.Value;
    EXPECT_EQ((call.Caller.UserAttr2 & 0x02) != 0, c.Avatar) << type.Name << " " << c.Value;
    EXPECT_EQ(call.Caller.RipMode, c.Rip) << type.Name << " " << c.Value;
  }
}

TEST_F(TextDropFilesTest, TheFirstFormOfDoorSysHasNoAliasNorSysop) {
  DropFileCall call;
  std::string problem;
  ASSERT_TRUE(Read(FileTypes()[1], FirstLines(DoorSys(), 31), call, problem)) << problem;
  EXPECT_EQ(call.Caller.UserName, "Hans Meier");
  EXPECT_EQ(call.Caller.UserHandle, "");
  EXPECT_EQ(call.SysopName, "");
}

}  // namespace
}  // namespace kit
