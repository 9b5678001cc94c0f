// CONFIG.RA and MODEM.RA against hand-laid bytes, where they are looked
// for, and what a missing, short, old or oversized file does.
#include "kit/bbs/system_config.h"

#include <cstdlib>

#include "bbs_files_fixture.h"
#include "kit/bbs/config_ra.h"
#include "kit/bbs/modem_ra.h"

namespace kit {
namespace {

using bbs_test::Bytes;
using bbs_test::Pattern;
using bbs_test::PutStr;
using bbs_test::PutU16;

// Builds a whole CONFIG.RA of version 2 in memory. Pattern fills the bytes that no line below
// sets, and systemDir is a parameter so that a test can point the config at its own temporary
// directory.
Bytes FullConfig(std::string_view systemDir) {
  Bytes b = Pattern(kConfigRaSize);
  PutU16(b, 0, 0x0200);
  // Both time tables step by six bytes, and the seven start times end at 595 + 7 * 6 = 637, where
  // the end times begin. The hour carries the day's number, so a wrong step shows at once: day 6
  // ends at "26:00", which is no real time but a clear mark.
  for (size_t day = 0; day < 7; ++day) {
    PutStr(b, 595 + 6 * day, "0" + std::to_string(day) + ":00");
    PutStr(b, 637 + 6 * day, "2" + std::to_string(day) + ":00");
  }
  PutStr(b, 812, "C:\\RA\\TXT\\");
  PutStr(b, 995, "C:\\RA\\MSG");
  PutStr(b, 1056, systemDir);
  PutStr(b, 1258, "Die Box");
  PutStr(b, 1374, "Sysop Name");
  PutStr(b, 1410, "RA*N.LOG");
  b[1475] = 1;
  b[1476] = 0;
  b[1496] = 1;
  b[1524] = 14;
  b[1525] = 1;
  b[1528] = 15;
  b[1529] = 4;
  b[1538] = 1;
  b[1547] = 0;
  // The ten commands lie 61 bytes apart, the first at 1491 + 61 = 1552 and the tenth at 1491 + 610
  // = 2101.
  for (size_t k = 1; k <= 10; ++k) PutStr(b, 1491 + 61 * k, "key" + std::to_string(k));
  b[3026] = 1;
  PutStr(b, 3027, "C:\\RA\\NODES");
  return b;
}

TEST(ConfigRecordTest, FieldsSitAtTheirOffsets) {
  Bytes b = FullConfig("C:\\RA");
  ConfigRecord r = DecodeRecord<ConfigRecord>(b);
  EXPECT_EQ(r.Version, 0x0200);
  EXPECT_EQ(r.PagingStart[0], "00:00");
  EXPECT_EQ(r.PagingStart[6], "06:00");
  EXPECT_EQ(r.PagingEnd[0], "20:00");
  EXPECT_EQ(r.PagingEnd[6], "26:00");
  EXPECT_EQ(r.TextFilesDir, "C:\\RA\\TXT\\");
  EXPECT_EQ(r.MessageBaseDir, "C:\\RA\\MSG");
  EXPECT_EQ(r.SystemDir, "C:\\RA");
  EXPECT_EQ(r.SystemName, "Die Box");
  EXPECT_EQ(r.SysopName, "Sysop Name");
  EXPECT_EQ(r.LogFileName, "RA*N.LOG");
  EXPECT_TRUE(r.DirectScreen);
  EXPECT_FALSE(r.SnowCheck);
  EXPECT_TRUE(r.CommandCodeAllowed);
  EXPECT_EQ(r.StatusForeground, 14);
  EXPECT_EQ(r.StatusBackground, 1);
  EXPECT_EQ(r.StatusHighlightForeground, 15);
  EXPECT_EQ(r.StatusHighlightBackground, 4);
  EXPECT_TRUE(r.MultiLine);
  EXPECT_FALSE(r.ShortLogLines);
  EXPECT_EQ(r.FunctionKeyCommands[0], "key1");
  EXPECT_EQ(r.FunctionKeyCommands[9], "key10");
  EXPECT_TRUE(r.ShellMacroM);
  EXPECT_EQ(r.NodeFileDir, "C:\\RA\\NODES");
  // Encoding the decoded record must give the same bytes back, including those the checks above do
  // not look at. A member written to a wrong offset, or bytes lost between members, would fail
  // here.
  ConfigBytes back = EncodeRecord(r);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), b.begin()));
}

TEST(ModemRecordTest, FieldsSitAtTheirOffsets) {
  Bytes b = Pattern(kModemRaSize);
  b[10] = 1;
  PutStr(b, 843, "/ARQ");
  ModemRecord r = DecodeRecord<ModemRecord>(b);
  EXPECT_TRUE(r.BreakOnPurge);
  EXPECT_EQ(r.ErrorFreeSuffix, "/ARQ");
  ModemBytes back = EncodeRecord(r);
  // As with the config, the bytes beside the two checked fields have to survive decoding and
  // encoding.
  EXPECT_TRUE(std::equal(back.begin(), back.end(), b.begin()));
}

class SystemConfigTest : public bbs_test::BbsFilesTest {
 protected:
  // DoorState and the environment outlast a single test, so both are put into a known state. An RA
  // variable set on the machine would otherwise send the search to a real directory, and the
  // defaults are what a short file falls back on.
  void SetUp() override {
    BbsFilesTest::SetUp();
    unsetenv("RA");
    ApplyConfigDefaults(DoorState.ConfigRec, "/home/door/");
    DoorState.BbsDetectState = 0;
  }
  // One test sets RA for the whole process, so it is removed here before the next test can see it.
  void TearDown() override {
    unsetenv("RA");
    BbsFilesTest::TearDown();
  }
};

TEST_F(SystemConfigTest, ReadsTheNodesConfigAndTakesTheSystemDirectoryFromIt) {
  // The config names the test's own Ra directory as system directory, and that is where MODEM.RA
  // is then looked for.
  Bytes config = FullConfig(Ra(""));
  config[1538] = 0;  // single line: the drop file lives in the system directory
  // The lower-case name is on purpose part of the test: the file has to be found on a file system
  // that tells case apart.
  WriteFile(Node("config.ra"), config);
  // The file is 300 bytes longer than the record, and the surplus must not stop it from being
  // read.
  Bytes modem(kModemRaSize + 300, 0);
  modem[10] = 1;
  WriteFile(Ra("MODEM.RA"), modem);
  ReadSystemConfig();
  EXPECT_TRUE(DoorState.ConfigLoaded);
  EXPECT_EQ(DoorState.SystemDir, Ra(""));
  EXPECT_EQ(DoorState.ExitInfoPath, Ra("EXITINFO.BBS"));
  EXPECT_EQ(DoorState.BbsDetectState, 0);
  EXPECT_TRUE(DoorState.ModemLoaded);
  EXPECT_TRUE(DoorState.ModemRec.BreakOnPurge);
}

TEST_F(SystemConfigTest, TheRaDirectoryIsTriedAfterTheNodesDirectory) {
  setenv("RA", Ra("").c_str(), 1);
  // No config lies in the node's directory here, so this one can only be found through RA.
  WriteFile(Ra("Config.RA"), FullConfig(Ra("")));
  ReadSystemConfig();
  EXPECT_TRUE(DoorState.ConfigLoaded);
  EXPECT_EQ(DoorState.ExitInfoPath, Node("EXITINFO.BBS"));  // multi-line: unchanged
  EXPECT_FALSE(DoorState.ModemLoaded);
}

TEST_F(SystemConfigTest, AShortConfigKeepsTheDefaultsBeyondItsEnd) {
  Bytes config = FullConfig(Ra(""));
  // The cut at 1400 keeps the system directory at 1056 but drops the log name at 1410 and the
  // colours at 1525 and 1528. Those keep the defaults from SetUp, 7 and 7, and not the 1 and 15
  // that FullConfig wrote.
  config.resize(1400);
  WriteFile(Node("CONFIG.RA"), config);
  ReadSystemConfig();
  EXPECT_EQ(DoorState.ConfigRec.SystemDir, Ra(""));
  EXPECT_EQ(DoorState.ConfigRec.LogFileName, "/home/door/DIRO.LOG");
  EXPECT_EQ(DoorState.ConfigRec.StatusBackground, 7);
  EXPECT_EQ(DoorState.ConfigRec.StatusHighlightForeground, 7);
}

TEST_F(SystemConfigTest, AnOldVersionIsNotRemoteAccessTwo) {
  Bytes config = FullConfig(Ra(""));
  PutU16(config, 0, 0x0150);
  WriteFile(Node("CONFIG.RA"), config);
  // A full-sized MODEM.RA is present, so ModemLoaded staying false shows that reading stops at the
  // version and not for want of the file.
  WriteFile(Ra("MODEM.RA"), Bytes(kModemRaSize, 1));
  ReadSystemConfig();
  EXPECT_EQ(DoorState.BbsDetectState, 2);
  EXPECT_FALSE(DoorState.ModemLoaded);
}

TEST_F(SystemConfigTest, AnEmptyConfigIsReadAsVersionZero) {
  WriteFile(Node("CONFIG.RA"), Bytes{});
  ReadSystemConfig();
  // ConfigLoaded is true for a file that opens, even with nothing in it. Whether the config is
  // usable shows in BbsDetectState, where version 0 gives 2 just as an old version does.
  EXPECT_TRUE(DoorState.ConfigLoaded);
  EXPECT_EQ(DoorState.BbsDetectState, 2);
  EXPECT_EQ(DoorState.SystemDir, "");
}

TEST_F(SystemConfigTest, NoConfigLeavesItUnloaded) {
  ReadSystemConfig();
  EXPECT_FALSE(DoorState.ConfigLoaded);
  EXPECT_EQ(DoorState.BbsDetectState, 2);
  EXPECT_EQ(ScreenRow(0), "\xFE Error opening CONFIG.RA!");
  // The empty second row shows that no complaint about MODEM.RA follows once the config is
  // missing.
  EXPECT_EQ(ScreenRow(1), "");
}

TEST_F(SystemConfigTest, NoModemSaysSoAndGoesOn) {
  WriteFile(Node("CONFIG.RA"), FullConfig(Ra("")));
  ReadSystemConfig();
  // A missing MODEM.RA costs a line on the screen but leaves the detect state at 0, unlike a
  // missing config.
  EXPECT_EQ(DoorState.BbsDetectState, 0);
  EXPECT_FALSE(DoorState.ModemLoaded);
  EXPECT_EQ(ScreenRow(0), "\xFE Error opening MODEM.RA");
  EXPECT_EQ(ScreenRow(1), "");
}

TEST_F(SystemConfigTest, NodeFilesLiveInTheirOwnDirectoryOrTheSystemDirectory) {
  DoorState.SystemDir = "/srv/ra/";
  DoorState.ConfigRec.NodeFileDir = "";
  EXPECT_EQ(NodeFileDir(), "/srv/ra/");
  // Blanks at both ends are dropped and the closing slash is added, so callers can put a file name
  // straight behind the result.
  DoorState.ConfigRec.NodeFileDir = " /srv/nodes ";
  EXPECT_EQ(NodeFileDir(), "/srv/nodes/");
}

}  // namespace
}  // namespace kit
