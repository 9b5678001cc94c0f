// StartDoor on hand-laid BBS files: detection, the drop files, when the
// line is opened and when not, a second start, a deep node directory.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bbs_files_fixture.h"
#include "kit/bbs/caller_drop_file.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/modem_ra.h"
#include "kit/terminal/door_start_up.h"
#include "kit/terminal/line.h"
#include "kit/terminal/watchdogs.h"
#include "platform/line_port.h"
#include "platform/termination_signals.h"

namespace kit {
namespace {

using bbs_test::Bytes;
using bbs_test::PutStr;
using bbs_test::PutU16;

class DoorCallStartTest : public bbs_test::BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    unsetenv("RA");
    setenv("PLEBISCAN_LINE", "/nonexistent/line", 1);  // opening it would end the program
    WriteNode(Root / "node");
  }
  void TearDown() override {
    platform::CloseLinePort();
    platform::SetTerminationHandler(nullptr);
    unsetenv("PLEBISCAN_LINE");
    BbsFilesTest::TearDown();
  }
  // CONFIG.RA (system directory ra/, multi-line) and a local caller's drop
  // file in the node directory dir.
  void WriteNode(const std::filesystem::path& dir, uint16_t speed = 0,
                 std::string_view name = "Hans Meier") {
    DoorState.StartDir = dir.string() + "/";
    Bytes config(6331);
    PutU16(config, 0, 0x0200);
    PutStr(config, 1056, Ra(""));
    PutStr(config, 1258, "Testbox");
    config[1538] = 1;
    WriteFile((dir / "CONFIG.RA").string(), config);
    WriteFile(Ra("MODEM.RA"), Bytes(kModemRaSize));
    Bytes drop(kExitInfoSize);
    PutU16(drop, 0, speed);
    PutStr(drop, 241, name);
    drop[675] = 0x08;
    PutU16(drop, 1293, 30);
    WriteFile((dir / "EXITINFO.BBS").string(), drop);
  }
};

TEST_F(DoorCallStartTest, CONFIGRAInTheNodeDirectoryIsFoundWithoutRA) {
  StartDoor();
  EXPECT_TRUE(DoorState.KitActive);
  EXPECT_EQ(DoorState.BbsDetectState, 0);
  EXPECT_EQ(DoorState.SystemDir, Ra(""));
  EXPECT_EQ(DoorState.ConfigRec.SystemName, "Testbox");
  EXPECT_EQ(DoorState.ExitInfo.UserName, "Hans Meier");
  EXPECT_TRUE(DoorState.LocalCall);
  EXPECT_TRUE(DoorState.AnsiOn);
  EXPECT_TRUE(Watchdogs.Armed);
  EXPECT_NE(DoorState.MinuteHook, nullptr);
  EXPECT_NE(DoorState.InactivityHook, nullptr);
}

// The kit's banner goes to the node's activity file, not to anyone's screen.
TEST_F(DoorCallStartTest, TheStartBannerReachesOnlyTheActivityFile) {
  StartDoor();
  EXPECT_EQ(ReadText(Ra("UserDoes.1")), "Entering a door\r\n");
  for (int row = 0; row < 25; ++row) EXPECT_EQ(ScreenRow(row), "") << row;
}

// RA in DOS form is mapped to its Linux directory as CONFIG.RA's own paths
// are, both where the BBS is detected and where CONFIG.RA is read.
TEST_F(DoorCallStartTest, CONFIGRAIsFoundInADosFormRA) {
  std::filesystem::remove(Node("CONFIG.RA"));
  std::filesystem::create_directories(Root / "ra" / "RA");
  Bytes config(6331);
  PutU16(config, 0, 0x0200);
  PutStr(config, 1056, Ra(""));
  PutStr(config, 1258, "Dosbox");
  config[1538] = 1;
  WriteFile((Root / "ra" / "RA" / "CONFIG.RA").string(), config);
  setenv("PLEBISCAN_DRIVE_C", Ra("").c_str(), 1);
  setenv("RA", "C:\\RA", 1);
  StartDoor();
  unsetenv("RA");
  unsetenv("PLEBISCAN_DRIVE_C");
  EXPECT_EQ(DoorState.BbsDetectState, 0);
  EXPECT_EQ(DoorState.ConfigRec.SystemName, "Dosbox");
}

// A CONFIG.RA in the node directory that is there but cannot be read (a
// FIFO in its place) hands over to the RA directory's.
TEST_F(DoorCallStartTest, AnUnopenableNodeCONFIGRAFallsBackToTheRADirectory) {
  std::filesystem::remove(Node("CONFIG.RA"));
  ASSERT_EQ(mkfifo(Node("CONFIG.RA").c_str(), 0666), 0);
  Bytes config(6331);
  PutU16(config, 0, 0x0200);
  PutStr(config, 1056, Ra(""));
  PutStr(config, 1258, "Rabox");
  config[1538] = 1;
  WriteFile(Ra("CONFIG.RA"), config);
  setenv("RA", Ra("").c_str(), 1);
  StartDoor();
  unsetenv("RA");
  EXPECT_EQ(DoorState.BbsDetectState, 0);
  EXPECT_EQ(DoorState.ConfigRec.SystemName, "Rabox");
}

// The drop file found in the node directory is not the one read where a
// single-line system's CONFIG.RA puts it in the system directory.
TEST_F(DoorCallStartTest, ASingleLineSystemReadsTheSystemDirectorysDropFile) {
  Bytes config(6331);
  PutU16(config, 0, 0x0200);
  PutStr(config, 1056, Ra(""));
  WriteFile(Node("CONFIG.RA"), config);
  Bytes drop(kExitInfoSize);
  PutStr(drop, 241, "Anna Ra");
  drop[675] = 0x08;
  WriteFile(Ra("EXITINFO.BBS"), drop);
  ASSERT_TRUE(FindDropFile());
  StartDoor();
  EXPECT_EQ(DoorState.ExitInfoPath, Ra("EXITINFO.BBS"));
  EXPECT_EQ(DoorState.ExitInfo.UserName, "Anna Ra");
}

TEST_F(DoorCallStartTest, ALocalCallNeverOpensTheLine) {
  WriteText(Node("DORINFO1.DEF"), "Testbox\r\nSam\r\nSysop\r\nCOM2\r\n");
  StartDoor();
  EXPECT_EQ(DoorState.ComPort, 2);
  EXPECT_FALSE(LineInUse);
  EXPECT_FALSE(platform::LinePortOpen());
}

// Without a line there is no carrier: the first watchdog pass ends it.
TEST_F(DoorCallStartTest, ARemoteCallWithoutACallerOpensNoLine) {
  WriteNode(Root / "node", 9600, "");
  EXPECT_EXIT(
      {
        platform::AddExitProc([] { std::fprintf(stderr, "line=%d\n", LineInUse); });
        StartDoor();
      },
      testing::ExitedWithCode(0), "^(plebisc: .*MODEM.RA\n)?line=0\n$");
}

// Without DORINFO1.DEF the port is 0 - 1: a serial line has no such port.
TEST_F(DoorCallStartTest, ARemoteCallWithoutAPortHasNoSerialLine) {
  WriteNode(Root / "node", 9600);
  setenv("PLEBISCAN_LINE", "serial", 1);
  EXPECT_EXIT(StartDoor(), testing::ExitedWithCode(0), "Unable to initialize fossil driver!!");
}

TEST_F(DoorCallStartTest, ASecondStartKeepsTheDropFileRecord) {
  StartDoor();
  DoorState.ExitInfo.TimeLeft = 7;
  StartDoor();
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 7);
  EXPECT_EQ(DoorState.ExitInfo.UserName, "Hans Meier");
  EXPECT_TRUE(DoorState.ConfigLoaded);
}

TEST_F(DoorCallStartTest, ADeepNodeDirectoryWorks) {
  std::filesystem::path deep = Root / "node" / std::string(60, 'n') / std::string(60, 'o');
  std::filesystem::create_directories(deep);
  WriteNode(deep);
  StartDoor();
  EXPECT_EQ(DoorState.ExitInfoPath, (deep / "EXITINFO.BBS").string());
  EXPECT_TRUE(DoorState.ExitInfoLoaded);
  EXPECT_GT(DoorState.StartDir.size(), 120u);
}

}  // namespace
}  // namespace kit
