// DORINFO1.DEF's port and the caller's node from USERON.BBS, and the
// write-back of the caller's USERON.BBS record.
#include "kit/bbs/dor_info.h"

#include "bbs_files_fixture.h"
#include "kit/bbs/user_on.h"

namespace kit {
namespace {

using bbs_test::Bytes;
using bbs_test::Pattern;
using bbs_test::PutStr;

// The tests lay out files through Ra and Node, call ReadDorInfo and look at what it left in
// DoorState. The one call covers both sources, the port from DORINFO1.DEF and the node from
// USERON.BBS, and WriteUserOnRecord then relies on what it found.
class DorInfoTest : public bbs_test::BbsFilesTest {};

TEST_F(DorInfoTest, LineFourGivesThePort) {
  struct Case {
    std::string_view Line4;
    uint8_t Port;
  };
  // The digit behind COM is the port and the rest of the line is ignored, so "COM1 19200" gives 1.
  // A line too short to hold a digit, or one with a letter in its place, gives 0.
  for (Case c :
       {Case{"COM2", 2}, Case{"COM0", 0}, Case{"COM1 19200", 1}, Case{"CO", 0}, Case{"COMX", 0}}) {
    // Each case starts from 0, so the 2 of the first case cannot be carried over into a later one.
    DoorState.ComPort = 0;
    WriteText(Ra("DORINFO1.DEF"),
              "BBS\r\nSYSOP\r\nNAME\r\n" + std::string(c.Line4) + "\r\n9600\r\n");
    ReadDorInfo();
    EXPECT_EQ(DoorState.ComPort, c.Port) << c.Line4;
    EXPECT_TRUE(DoorState.DorInfoLoaded);
  }
}

TEST_F(DorInfoTest, MultiLineSystemsKeepItInTheNodeDirectory) {
  DoorState.ConfigRec.MultiLine = true;
  // The two files name different ports, so the 4 proves that the node's copy was read. Line ends
  // without a carriage return are accepted too.
  WriteText(Ra("DorInfo1.Def"), "a\nb\nc\nCOM3\n");
  WriteText(Node("dorinfo1.def"), "a\nb\nc\nCOM4\n");
  ReadDorInfo();
  EXPECT_EQ(DoorState.ComPort, 4);
}

TEST_F(DorInfoTest, AReadErrorIsARunTimeError) {
  // A file that opens but cannot be read.
  std::filesystem::create_symlink("/proc/self/mem", Ra("DORINFO1.DEF"));
  // The call runs in a child process, so its exit does not end the test run. The exit code repeats
  // the run-time error number, 100 for a failed read.
  EXPECT_EXIT(ReadDorInfo(), ::testing::ExitedWithCode(100), "Runtime error 100 at ");
}

TEST_F(DorInfoTest, MissingFileLeavesNoPort) {
  ReadDorInfo();
  EXPECT_EQ(DoorState.ComPort, 0);
  EXPECT_FALSE(DoorState.DorInfoLoaded);
}

// Builds one record per caller. The pattern underneath fills the bytes that no field sets, so a
// write that strays outside its field shows up in a comparison.
Bytes UserOnFile(std::initializer_list<std::pair<std::string_view, uint8_t>> callers) {
  Bytes file;
  for (auto [name, line] : callers) {
    Bytes b = Pattern(kUserOnSize);
    PutStr(b, 0, name);
    PutStr(b, 36, "Handle");
    b[72] = line;
    PutStr(b, 75, "City");
    b[101] = 255;
    PutStr(b, 103, "In door");
    file.insert(file.end(), b.begin(), b.end());
  }
  return file;
}

TEST(UserOnRecordTest, FieldsSitAtTheirOffsets) {
  Bytes b = UserOnFile({{"Hans Meier", 7}});
  UserOnRecord r = DecodeRecord<UserOnRecord>(b);
  EXPECT_EQ(r.Name, "Hans Meier");
  EXPECT_EQ(r.Handle, "Handle");
  EXPECT_EQ(r.Line, 7);
  EXPECT_EQ(r.City, "City");
  EXPECT_EQ(r.Status, 255);
  EXPECT_EQ(r.StatusDescription, "In door");
  UserOnBytes back = EncodeRecord(r);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), b.begin()));
}

TEST_F(DorInfoTest, TheLastRecordWithTheCallersNameGivesTheNode) {
  DoorState.ExitInfo.UserName = "Hans Meier";
  // Records 0 and 2 carry the exact name and the later one wins, hence index 2, counted from 0,
  // and node 5 from its line byte. Anna's record behind them shows that the last record as such is
  // not taken.
  WriteFile(Ra("useron.bbs"),
            UserOnFile({{"Hans Meier", 2}, {"hans meier", 3}, {"Hans Meier", 5}, {"Anna", 6}}));
  ReadDorInfo();
  EXPECT_EQ(DoorState.NodeNumber, 5);
  EXPECT_EQ(DoorState.UserOnIndex, 2);
  EXPECT_EQ(DoorState.UserOnRec.Line, 5);
}

TEST_F(DorInfoTest, NoMatchingRecordKeepsNodeOne) {
  DoorState.ExitInfo.UserName = "Nobody Here";
  WriteFile(Ra("USERON.BBS"), UserOnFile({{"Anna", 4}}));
  ReadDorInfo();
  EXPECT_EQ(DoorState.NodeNumber, 1);
  EXPECT_EQ(DoorState.UserOnIndex, 0);
}

TEST_F(DorInfoTest, ATruncatedLastRecordIsNotRead) {
  DoorState.ExitInfo.UserName = "Hans Meier";
  Bytes file = UserOnFile({{"Anna", 4}, {"Hans Meier", 9}});
  // Cuts the second record after 100 bytes. Its name at 0 and its line byte at 72 are still there,
  // yet a partial record does not count, so the node is 1 and not 9.
  file.resize(kUserOnSize + 100);
  WriteFile(Ra("USERON.BBS"), file);
  ReadDorInfo();
  EXPECT_EQ(DoorState.NodeNumber, 1);
}

TEST_F(DorInfoTest, WriteBackChangesOnlyNameHandleAndCityOfTheCallersRecord) {
  DoorState.ExitInfo.UserName = "Hans Meier";
  Bytes original = UserOnFile({{"Anna", 1}, {"Hans Meier", 2}, {"Otto", 3}});
  WriteFile(Ra("USERON.BBS"), original);
  ReadDorInfo();
  DoorState.ExitInfo.UserHandle = "Neuer";
  DoorState.ExitInfo.UserLocation = "Kiel";
  WriteUserOnRecord();
  Bytes expected = original;
  // Skipping one record size reaches the caller's record, the second. "Neuer" is one letter
  // shorter than "Handle", whose last letter stays in the file behind the new text.
  PutStr(std::span(expected).subspan(kUserOnSize), 36, "Neuer");
  PutStr(std::span(expected).subspan(kUserOnSize), 75, "Kiel");
  EXPECT_EQ(ReadFile(Ra("USERON.BBS")), expected);
}

TEST_F(DorInfoTest, WithoutARecordOfItsOwnNothingIsWritten) {
  DoorState.ExitInfo.UserName = "Nobody Here";
  Bytes original = UserOnFile({{"Anna", 1}});
  WriteFile(Ra("USERON.BBS"), original);
  ReadDorInfo();
  // The index is 0 here, the same as for a match on the first record, so the index alone must not
  // decide whether to write. Otherwise Anna's record would be overwritten.
  WriteUserOnRecord();
  EXPECT_EQ(ReadFile(Ra("USERON.BBS")), original);
}

}  // namespace
}  // namespace kit
