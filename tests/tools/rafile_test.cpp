// The rafile tool, run as built: what show prints for hand-laid files, make
// then show, set keeping every other byte, and refusals with exit code 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/language.h"
#include "kit/bbs/language_choice.h"
#include "kit/terminal/services.h"
#include "tests/scratch_dir.h"
#include "tests/tools/tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

using tools::ToolRun;

// Tests that lay out binary files byte by byte, run the built tool on them through a shell, and
// check the exit code, the printed text and the bytes left on disk. Each test has its own scratch
// directory: Write and Read reach it by full path, while Rafile makes it the tool's current
// directory, so a bare name means the same file to both. Expected bytes are worked out in the
// test, so an error that make and show share still shows; one test also has the kit load what the
// tool made.
class RafileTest : public ::testing::Test {
 protected:
  // limits: shell commands run before the tool, such as a file size limit.
  ToolRun Rafile(const std::string& args, const std::string& limits = "") {
    // The limits run in the same shell as the tool, which inherits them, and end with that shell.
    // The args are shell text too, so names with brackets or values with spaces need quotes.
    return tools::RunTool("cd '" + Dir.string() + "' && " + limits + " " RAFILE_PATH " " + args +
                          " 2>&1");
  }

  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  void Write(const std::string& name, const Bytes& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the tool is started.
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  Bytes Read(const std::string& name) {
    // A file that cannot be opened reads as empty, so a comparison fails instead of throwing.
    std::ifstream in(Path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Must stay declared before Dir, which is initialised from it.
  tests::ScratchDir scratch_{"rafile"};
  const std::filesystem::path Dir = scratch_.Path();
};

// Since 7 is odd, 256 bytes in a row all differ, so a shifted or overwritten byte shows up. Index
// 36 gives 255, and index 37 gives 262, which wraps to 6.
Bytes Pattern(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  return b;
}

// Stores a length byte, then the text, and leaves the bytes after it alone. "J\x94rg" at 241 puts
// 4 there and the characters in 242 to 245. The caller must leave room in b; nothing is checked
// here.
void PutStr(Bytes& b, size_t offset, std::string_view text) {
  b[offset] = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), b.begin() + static_cast<long>(offset) + 1);
}

TEST_F(RafileTest, ShowPrintsEveryNamedFieldOfAHandLaidDropFile) {
  Bytes b(2363, 0);
  // Low byte first: 0x7080 is 28800.
  b[0] = 0x80;  // ConnectSpeed 28800
  b[1] = 0x70;
  PutStr(b, 241, "J\x94rg Meier");  // ö in CP437
  b[677] = 1;
  b[691] = 100;
  b[1317] = 1;
  Write("EXITINFO.BBS", b);
  // The lower-case name must still find the file and tell its type.
  ToolRun run = Rafile("show exitinfo.bbs");
  EXPECT_EQ(run.ExitCode, 0);
  for (std::string_view line :
       {"ConnectSpeed = 28800\n", "UserName = Jörg Meier\n", "UserFlags = 1,0,0,0\n",
        "SecurityLevel = 100\n", "WantsChat = true\n", "RipMode = false\n",
        "DefaultProtocol = \n"}) {
    EXPECT_NE(run.Output.find(line), std::string::npos) << line;
  }
  // The total catches a missing or extra line that the searches above would not notice.
  EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 57);

  ToolRun json = Rafile("show --json EXITINFO.BBS");
  EXPECT_EQ(json.ExitCode, 0);
  EXPECT_EQ(json.Output.front(), '{');
  EXPECT_NE(json.Output.find("\"UserName\": \"Jörg Meier\","), std::string::npos);
  EXPECT_NE(json.Output.find("\"UserFlags\": [1,0,0,0],"), std::string::npos);
  EXPECT_NE(json.Output.find("\"WantsChat\": true,"), std::string::npos);
}

TEST_F(RafileTest, MakeWritesTheFieldsGivenAndZerosElsewhere) {
  ToolRun made = Rafile("make EXITINFO.BBS drop.bbs 'UserName=Jörg' SecurityLevel=258 TimeLeft=30");
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  Bytes expected(2363, 0);
  PutStr(expected, 241, "J\x94rg");
  // 258 is 1 * 256 + 2, stored low byte first.
  expected[691] = 2;
  expected[692] = 1;
  expected[1293] = 30;
  EXPECT_EQ(Read("drop.bbs"), expected);
  // The name drop.bbs does not tell the type, so it is given.
  ToolRun shown = Rafile("show --type exitinfo drop.bbs");
  EXPECT_NE(shown.Output.find("UserName = Jörg\nUserLocation = \n"), std::string::npos);
  EXPECT_NE(shown.Output.find("SecurityLevel = 258\n"), std::string::npos);
}

TEST_F(RafileTest, AConfigIsMadeForTheVersionTheKitNeeds) {
  ASSERT_EQ(Rafile("make CONFIG.RA CONFIG.RA SystemName=Box MultiLine=true").ExitCode, 0);
  Bytes config = Read("CONFIG.RA");
  ASSERT_EQ(config.size(), 6331u);
  // Version was not among the arguments, so make fills it in: 0x0200, low byte first, is the 512
  // that show prints.
  EXPECT_EQ(config[0], 0x00);
  EXPECT_EQ(config[1], 0x02);
  EXPECT_EQ(config[1538], 1);
  EXPECT_NE(Rafile("show config.ra").Output.find("Version = 512\n"), std::string::npos);
}

TEST_F(RafileTest, RecordFilesNumberTheirRecords) {
  ASSERT_EQ(Rafile("make LIMITS.RA LIMITS.RA 'Security[1]=10' 'Security[2]=20' "
                   "'Limit28800[2]=300'")
                .ExitCode,
            0);
  Bytes limits = Read("LIMITS.RA");
  // The highest index given sets the size: two records of 80 bytes. Indices count from 1, so
  // record 2 starts at byte 80.
  ASSERT_EQ(limits.size(), 160u);
  EXPECT_EQ(limits[80], 20);
  EXPECT_EQ(limits[80 + 44], 300 & 0xFF);
  EXPECT_EQ(limits[80 + 45], 300 >> 8);
  ToolRun shown = Rafile("show LIMITS.RA");
  EXPECT_NE(shown.Output.find("Security[2] = 20\n"), std::string::npos);
  EXPECT_NE(shown.Output.find("Limit28800[2] = 300\n"), std::string::npos);
  // Record 3 does not exist, and set does not add records.
  EXPECT_EQ(Rafile("set LIMITS.RA 'Security[3]=30'").ExitCode, 2);
}

TEST_F(RafileTest, SetChangesOnlyTheFieldsGiven) {
  Bytes original = Pattern(2363 + 10);  // a longer file keeps its tail too
  Write("EXITINFO.BBS", original);
  ToolRun run = Rafile("set EXITINFO.BBS SecurityLevel=5 'UserHandle=Zz' SysopNextFlag=false");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  Bytes expected = original;
  expected[691] = 5;
  // The high byte must be cleared as well; the pattern left 239 there.
  expected[692] = 0;
  // Only the length and two characters change; the rest of the string's space keeps its old bytes.
  expected[507] = 2;
  expected[508] = 'Z';
  expected[509] = 'z';
  expected[1972] = 0;
  EXPECT_EQ(Read("EXITINFO.BBS"), expected);
}

TEST_F(RafileTest, RalFilesMadeByTheToolAreReadByTheKit) {
  // Text 2 is skipped, yet it counts: it exists as an empty text with colour 0.
  ASSERT_EQ(Rafile("make RAL test.ral 'Text[1]=Tür' 'Colour[1]=14' 'Text[3]=letzte'").ExitCode, 0);
  ToolRun shown = Rafile("show TEST.RAL");
  EXPECT_NE(shown.Output.find("TextCount = 3\nColour[1] = 14\nText[1] = Tür\nColour[2] = 0\n"),
            std::string::npos);
  ASSERT_EQ(Rafile("set test.ral 'Text[2]=zwei'").ExitCode, 0);

  // The kit's state is global, so it is reset before and after to keep tests apart. SystemDir and
  // LanguageNumber must be set before SelectLanguage.
  kit::ResetKitState();
  kit::DoorState.SystemDir = Dir.string() + "/";
  ASSERT_EQ(Rafile("make LANGUAGE.RA LANGUAGE.RA Name=Deutsch 'TextFile=" + Path("TEST.RAL") + "'")
                .ExitCode,
            0);
  kit::DoorState.ExitInfo.LanguageNumber = 1;
  kit::SelectLanguage();
  // Colour 14 becomes the prefix, while text 2 with colour 0 gets none.
  EXPECT_EQ(kit::GetText(1), "`A14:T\x81r");
  EXPECT_EQ(kit::GetText(2), "zwei");
  kit::CloseLanguage();
  kit::ResetKitState();
}

TEST_F(RafileTest, RefusalsSayWhyAndWriteNothing) {
  Bytes original = Pattern(2363);
  Write("EXITINFO.BBS", original);
  Write("SHORT.BBS", Bytes(100, 1));
  Write("LIMITS.RA", Bytes(90, 1));
  Write("BAD.RAL", Bytes{5, 0, 16, 0});
  Write("EMPTY.BBS", Bytes{});
  Write("EMPTY.RAL", Bytes{});
  // 0x40 is 64, in a file of 8 bytes.
  Write("FAR.RAL", Bytes{2, 0, 6, 0, 0x40, 0, 0, 'x'});  // text 2 starts beyond the end
  struct Case {
    std::string Args;
    std::string_view Says;
  };
  // Several values sit just past a limit: 65536 and 36 characters. The first case puts a valid
  // field before the unknown one, so a tool that wrote as it went would fail the comparison after
  // the loop.
  for (const Case& c :
       {Case{"set EXITINFO.BBS SecurityLevel=5 NoSuchField=1", "no field NoSuchField"},
        Case{"set EXITINFO.BBS SecurityLevel=65536", "0 to 65535"},
        Case{"set EXITINFO.BBS UserName=" + std::string(36, 'x'), "longer than 35"},
        Case{"set EXITINFO.BBS WantsChat=perhaps", "true or false"},
        Case{"set EXITINFO.BBS SecurityLevel", "not Field=value"},
        Case{"set EXITINFO.BBS 'UserName=\xE2\x82\xAC'", "no CP437 form"},
        Case{"show --type exitinfo SHORT.BBS", "at least 2363"},
        Case{"show LIMITS.RA", "whole number of 80-byte"}, Case{"show BAD.RAL", "past the end"},
        Case{"show --type exitinfo EMPTY.BBS", "0 bytes"}, Case{"show EMPTY.RAL", "too short"},
        Case{"show FAR.RAL", "text 1 points outside"},
        Case{"set --type exitinfo SHORT.BBS SecurityLevel=5", "at least 2363"},
        Case{"set FAR.RAL 'Text[1]=y'", "points outside"}, Case{"show unknown.dat", "type unknown"},
        Case{"show missing.ral", "cannot open"}, Case{"make EXITINFO.BBS EXITINFO.BBS", "exists"},
        Case{"make NOSUCH x.dat", "unknown type"}, Case{"frobnicate", "unknown command"}}) {
    ToolRun run = Rafile(c.Args);
    EXPECT_EQ(run.ExitCode, 2) << c.Args;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << c.Args << ": " << run.Output;
    // One line means no partial listing comes before the refusal.
    EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 1) << run.Output;
  }
  EXPECT_EQ(Read("EXITINFO.BBS"), original);
  EXPECT_EQ(Read("SHORT.BBS"), Bytes(100, 1));
  EXPECT_FALSE(std::filesystem::exists(Path("x.dat")));
}

TEST_F(RafileTest, AWriteThatFailsLeavesTheOldFileOrNone) {
  // A file size limit of 512 bytes stands in for a full disk: the write
  // fails with EFBIG instead of the signal.
  const std::string fullDisk = "trap '' XFSZ; ulimit -f 1;";
  Bytes original = Pattern(2363);
  Write("EXITINFO.BBS", original);
  // Each write must exceed 512 bytes to fail: nine limit records make 9 * 80 = 720, where six
  // would fit.
  for (const std::string& args :
       {std::string("set EXITINFO.BBS SecurityLevel=5"),
        std::string("make --force exitinfo EXITINFO.BBS"), std::string("make exitinfo NEW.BBS"),
        std::string("make LIMITS.RA LIMITS.RA 'Security[9]=1'")}) {
    ToolRun run = Rafile(args, fullDisk);
    EXPECT_EQ(run.ExitCode, 2) << args << ": " << run.Output;
    EXPECT_NE(run.Output.find("cannot write"), std::string::npos) << run.Output;
    EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 1) << run.Output;
  }
  EXPECT_EQ(Read("EXITINFO.BBS"), original);
  // The listing also catches a temporary file left behind.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(Dir))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"EXITINFO.BBS"});

  EXPECT_EQ(Rafile("make exitinfo NEW.BBS").ExitCode, 0);  // the limit was all that failed
}

}  // namespace
