// Which drop file a call has and where, what a foreign one puts into the
// kit's state, the line it names, and that RemoteAccess's own files are
// optional beside it and it is never written back.
#include "kit/bbs/caller_drop_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "bbs_files_fixture.h"
#include "kit/bbs/drop_file.h"
#include "kit/bbs/system_config.h"

namespace kit {
namespace {

// Lays drop files into the scratch node directory and checks what the kit makes of them.
// FindDropFile picks a file and records its kind and path in DoorState, and ReadDropFiles then
// loads the caller from that record, so the tests keep to this order. TakeDropFilePlace, where
// used, comes before both and replaces the start directory as the place searched. Other tests
// check the line setting derived from a call and the optional reading of CONFIG.RA.
constexpr std::string_view kDoor32 =
    "2\r\n7\r\n38400\r\nMystic\r\n1\r\nHans Meier\r\nHansi\r\n100\r\n45\r\n1\r\n3\r\n";
// The sysop's name is spread over lines two and three, so Otto and Sysop are expected back as
// "Otto Sysop"; COM2 on line four becomes ComPort 2.
constexpr std::string_view kDorInfo =
    "Die Box\nOtto\nSysop\nCOM2\n9600 BAUD,N,8,1\n0\nHans\nMeier\nBremen\n1\n50\n30\n-1\n";

class CallerDropFileTest : public bbs_test::BbsFilesTest {
 protected:
  void TearDown() override {
    // Environment variables outlive a test in the same process, so they are removed here, which
    // also covers a test that an ASSERT ended early.
    unsetenv("PLEBISCAN_USER_NAME");
    unsetenv("RA");
    BbsFilesTest::TearDown();
  }
};

TEST_F(CallerDropFileTest, TheStartDirectoryIsSearchedInTheirOrder) {
  struct Case {
    std::vector<std::string_view> Files;
    DropFileKind Kind;
    std::string_view Found;
  };
  // From the third row on, a file of higher rank lies beside one of lower rank, giving the order
  // EXITINFO.BBS, DOOR32.SYS, DOOR.SYS, DORINFO1.DEF. The expected path has the name in capitals
  // even where the file on disk is in small letters.
  for (const Case& c : {
           Case{{}, DropFileKind::None, ""},
           Case{{"DORINFO1.DEF"}, DropFileKind::DorInfo, "DORINFO1.DEF"},
           Case{{"dorinfo1.def", "door.sys"}, DropFileKind::DoorSys, "DOOR.SYS"},
           Case{{"DOOR.SYS", "door32.sys"}, DropFileKind::Door32Sys, "DOOR32.SYS"},
           Case{{"door32.sys", "EXITINFO.BBS"}, DropFileKind::ExitInfo, "EXITINFO.BBS"},
       }) {
    // A file left from the row before could outrank this row's, so each row starts with an empty
    // directory.
    std::filesystem::remove_all(Root / "node");
    std::filesystem::create_directories(Root / "node");
    for (std::string_view name : c.Files) WriteText(Node(name), "x\n");
    EXPECT_EQ(FindDropFile(), c.Kind != DropFileKind::None) << c.Found;
    EXPECT_EQ(DoorState.DropFile, c.Kind) << c.Found;
    // Names are looked up ignoring case.
    EXPECT_EQ(DoorState.DropFilePath, c.Found.empty() ? "" : Node(c.Found));
  }
}

TEST_F(CallerDropFileTest, TheDoorCommandNamesADirectoryOrAFile) {
  std::filesystem::create_directories(Root / "node7");
  WriteText(Node("EXITINFO.BBS"), "x");
  WriteText((Root / "node7" / "door.sys").string(), "x\n");
  WriteText(Ra("drop.txt"), "x\n");
  WriteText(Ra("DORINFO4.DEF"), "x\n");

  // A place that does not exist, or an empty one, is refused and leaves DropFilePlace as it was.
  EXPECT_FALSE(TakeDropFilePlace((Root / "none").string()));
  EXPECT_FALSE(TakeDropFilePlace(""));
  EXPECT_EQ(DoorState.DropFilePlace, "");

  // EXITINFO.BBS in the start directory would outrank door.sys, so finding DOOR.SYS shows that
  // only the named directory was searched.
  ASSERT_TRUE(TakeDropFilePlace((Root / "node7").string()));
  ASSERT_TRUE(FindDropFile());
  EXPECT_EQ(DoorState.DropFile, DropFileKind::DoorSys);
  EXPECT_EQ(DoorState.DropFilePath, (Root / "node7" / "DOOR.SYS").string());

  ASSERT_TRUE(TakeDropFilePlace(Ra("DORINFO4.DEF")));
  ASSERT_TRUE(FindDropFile());
  EXPECT_EQ(DoorState.DropFile, DropFileKind::DorInfo);
  EXPECT_EQ(DoorState.DropFilePath, Ra("DORINFO4.DEF"));

  // A file whose name is no drop file's is none.
  ASSERT_TRUE(TakeDropFilePlace(Ra("drop.txt")));
  // The place was accepted because the file exists; its name is judged only here. The search does
  // not fall back to EXITINFO.BBS in the start directory, and the DorInfo kind found before is
  // cleared.
  EXPECT_FALSE(FindDropFile());
  EXPECT_EQ(DoorState.DropFile, DropFileKind::None);
}

TEST_F(CallerDropFileTest, AForeignCallFillsTheKitsState) {
  WriteText(Node("DOOR32.SYS"), kDoor32);
  ASSERT_TRUE(FindDropFile());
  EXPECT_TRUE(ForeignDropFile());
  ReadDropFiles();
  const ExitInfoRecord& caller = DoorState.ExitInfo;
  EXPECT_EQ(caller.UserName, "Hans Meier");
  EXPECT_EQ(caller.UserHandle, "Hansi");
  EXPECT_EQ(caller.SecurityLevel, 100);
  EXPECT_EQ(caller.TimeLeft, 45);
  EXPECT_EQ(caller.ConnectSpeed, 38400);
  EXPECT_TRUE(DoorState.ExitInfoLoaded);
  EXPECT_TRUE(DoorState.AnsiOn);
  EXPECT_FALSE(DoorState.AvatarOn);
  EXPECT_EQ(DoorState.NodeNumber, 3);
  // The 7 in DOOR32.SYS is a socket descriptor and not a COM port, so it shows up in DropFileLine
  // only.
  EXPECT_EQ(DoorState.ComPort, 0);
  EXPECT_EQ(DoorState.DropFileLine, "socket:7");
  // DOOR32.SYS names neither the BBS nor its sysop.
  EXPECT_EQ(DoorState.ConfigRec.SystemName, "BBS");
  EXPECT_EQ(DoorState.ConfigRec.SysopName, "Sysop");
}

TEST_F(CallerDropFileTest, TheSysopMayChooseTheAlias) {
  WriteText(Node("DOOR32.SYS"), kDoor32);
  setenv("PLEBISCAN_USER_NAME", "alias", 1);
  ASSERT_TRUE(FindDropFile());
  ReadDropFiles();
  EXPECT_EQ(DoorState.ExitInfo.UserName, "Hansi");
  // Without an alias the real name stays.
  WriteText(Node("DOOR32.SYS"), "2\n7\n38400\nMystic\n1\nHans Meier\n\n100\n45\n1\n3\n");
  // Reads the path found earlier again, so no second FindDropFile is needed after the file's
  // contents change.
  ReadDropFiles();
  EXPECT_EQ(DoorState.ExitInfo.UserName, "Hans Meier");
}

TEST_F(CallerDropFileTest, NamesComeFromTheDropFileThenConfigRaThenDefaults) {
  DoorState.ConfigRec.SystemName = "Aus CONFIG.RA";
  DoorState.ConfigRec.SysopName = "Config Sysop";
  WriteText(Node("DORINFO1.DEF"), kDorInfo);
  ASSERT_TRUE(FindDropFile());
  ReadDropFiles();
  EXPECT_EQ(DoorState.ConfigRec.SystemName, "Die Box");
  EXPECT_EQ(DoorState.ConfigRec.SysopName, "Otto Sysop");
  EXPECT_EQ(DoorState.ComPort, 2);

  // The first half overwrote both names with the drop file's, so they are set again to show that
  // DOOR32.SYS leaves them alone.
  DoorState.ConfigRec.SystemName = "Aus CONFIG.RA";
  DoorState.ConfigRec.SysopName = "Config Sysop";
  std::filesystem::remove(Node("DORINFO1.DEF"));
  WriteText(Node("DOOR32.SYS"), kDoor32);
  ASSERT_TRUE(FindDropFile());
  ReadDropFiles();
  EXPECT_EQ(DoorState.ConfigRec.SystemName, "Aus CONFIG.RA");
  EXPECT_EQ(DoorState.ConfigRec.SysopName, "Config Sysop");
}

TEST_F(CallerDropFileTest, ABadDropFileEndsTheProgramWithItsLine) {
  // A death test matches standard error only, while the message goes to the local screen; the exit
  // procedure copies it over.
  ShowScreenAtExit();
  WriteText(Node("DOOR32.SYS"), "2\n7\n");
  ASSERT_TRUE(FindDropFile());
  // The four backslashes reach the regular expression as two and match one literal backslash,
  // because ShowScreenAtExit prints byte 0xFE as the text \xFE.
  EXPECT_EXIT(ReadDropFiles(), ::testing::ExitedWithCode(0),
              "\\\\xFE DOOR32.SYS is too short: 2 lines, 11 needed");
}

TEST_F(CallerDropFileTest, ExitInfoKeepsTheRemoteAccessPath) {
  // Without RemoteAccess detected the record is not read.
  WriteText(Node("EXITINFO.BBS"), "x");
  ASSERT_TRUE(FindDropFile());
  EXPECT_FALSE(ForeignDropFile());
  DoorState.BbsDetectState = 2;
  ReadDropFiles();
  EXPECT_FALSE(DoorState.ExitInfoLoaded);

  // A zeroed record with just a speed at offset 0 and the user name's length byte at 241, enough
  // to tell that this file was read.
  bbs_test::Bytes record(kExitInfoSize);
  bbs_test::PutU16(record, 0, 2400);
  bbs_test::PutStr(record, 241, "Anna");
  std::filesystem::create_directories(Root / "node2");
  std::string named = (Root / "node2" / "EXITINFO.BBS").string();
  WriteFile(named, record);
  ASSERT_TRUE(TakeDropFilePlace(named));
  ASSERT_TRUE(FindDropFile());
  // With the detect state back at 0 the record is read, and ExitInfoPath moves to the named file.
  DoorState.BbsDetectState = 0;
  ReadDropFiles();
  EXPECT_EQ(DoorState.ExitInfoPath, named);
  EXPECT_EQ(DoorState.ExitInfo.UserName, "Anna");
}

TEST_F(CallerDropFileTest, AForeignDropFileIsNeverWrittenBackNorReadAgain) {
  WriteText(Node("DOOR32.SYS"), kDoor32);
  ASSERT_TRUE(FindDropFile());
  ReadDropFiles();
  // Changed in memory only, while the file still says 45. A second read would bring 45 back, and a
  // write would alter DOOR32.SYS or create EXITINFO.BBS.
  DoorState.ExitInfo.TimeLeft = 3;
  WriteExitInfo();
  ReadExitInfo();
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 3);
  EXPECT_EQ(ReadText(Node("DOOR32.SYS")), kDoor32);
  EXPECT_FALSE(platform::FileExists(DoorState.ExitInfoPath));
}

TEST_F(CallerDropFileTest, TheLineTheCallNames) {
  DropFileCall call;
  EXPECT_EQ(DropFileLineSetting(call), "");
  call.Comm = CommType::Telnet;
  call.Port = 5;
  EXPECT_EQ(DropFileLineSetting(call), "socket:5");

  // A serial line: the caller on a socket or pipe on standard input is the
  // line whatever the port; else the serial port.
  call.Comm = CommType::Serial;
  call.Port = 2;
  // Standard input is replaced several times below, so the original is kept and put back at the
  // end for the tests that follow.
  int saved = dup(0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  dup2(pipeFds[0], 0);
  EXPECT_EQ(DropFileLineSetting(call), "");
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  dup2(sockets[0], 0);
  EXPECT_EQ(DropFileLineSetting(call), "");
  // /dev/null is neither socket nor pipe, so the serial port is chosen.
  int null = open("/dev/null", O_RDONLY);
  dup2(null, 0);
  EXPECT_EQ(DropFileLineSetting(call), "serial");
  // DOOR32.SYS's descriptor of a terminal the BBS left open is that line.
  call.PortIsDescriptor = true;
  // An open descriptor is not enough: /dev/null is no terminal, so the setting stays "serial".
  call.Port = null;
  EXPECT_EQ(DropFileLineSetting(call), "serial");
  // The master side of a pseudo-terminal serves as the open terminal; O_NOCTTY keeps it from
  // becoming the test's controlling terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  call.Port = master;
  EXPECT_EQ(DropFileLineSetting(call), "/proc/self/fd/" + std::to_string(master));
  dup2(saved, 0);
  for (int fd : {saved, pipeFds[0], pipeFds[1], sockets[0], sockets[1], null, master}) close(fd);
}

TEST_F(CallerDropFileTest, RemoteAccessFilesAreOptionalBesideAForeignDropFile) {
  setenv("RA", (Root / "ra").c_str(), 1);
  // RA names a directory that holds no CONFIG.RA yet. The system directory is still taken from RA,
  // with a slash added, and the detect state is 0 although nothing was loaded.
  ReadOptionalSystemConfig();
  EXPECT_FALSE(DoorState.ConfigLoaded);
  EXPECT_EQ(DoorState.BbsDetectState, 0);
  EXPECT_EQ(DoorState.SystemDir, (Root / "ra").string() + "/");
  EXPECT_EQ(ScreenRow(0), "");  // no complaint about CONFIG.RA

  // The bytes not set here stay zero, so the system directory string at offset 1056 has length 0.
  bbs_test::Bytes config(kConfigRaSize);
  bbs_test::PutU16(config, 0, 0x0200);
  bbs_test::PutStr(config, 1258, "Die Box");
  bbs_test::PutStr(config, 1374, "Otto");
  bbs_test::PutStr(config, 1410, "plebs.log");
  WriteFile(Ra("CONFIG.RA"), config);
  ReadOptionalSystemConfig();
  EXPECT_TRUE(DoorState.ConfigLoaded);
  // No MODEM.RA was written, and its absence does not keep CONFIG.RA from loading.
  EXPECT_FALSE(DoorState.ModemLoaded);
  EXPECT_EQ(DoorState.ConfigRec.SystemName, "Die Box");
  EXPECT_EQ(DoorState.ConfigRec.LogFileName, "plebs.log");
  // A CONFIG.RA without a system directory keeps RA's.
  EXPECT_EQ(DoorState.SystemDir, (Root / "ra").string() + "/");
  EXPECT_EQ(ScreenRow(0), "");
}

#ifdef RAFILE_PATH
TEST_F(CallerDropFileTest, AConfigRaMadeByRafileServes) {
  // The command goes through a shell, so the path and the values with spaces are in single quotes.
  std::string command = std::string(RAFILE_PATH) + " make config '" + Node("CONFIG.RA") +
                        "' 'SystemName=Die Box' 'SysopName=Otto' LogFileName=plebs.log";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  WriteText(Node("DOOR32.SYS"), kDoor32);
  ASSERT_TRUE(FindDropFile());
  // CONFIG.RA is read first so that its names are in place when DOOR32.SYS, which has none, is
  // loaded; otherwise the defaults would fill them.
  ReadOptionalSystemConfig();
  ReadDropFiles();
  EXPECT_EQ(DoorState.ConfigRec.SystemName, "Die Box");
  EXPECT_EQ(DoorState.ConfigRec.SysopName, "Otto");
  EXPECT_EQ(DoorState.ConfigRec.LogFileName, "plebs.log");
}
#endif

}  // namespace
}  // namespace kit
