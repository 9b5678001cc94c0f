// EXITINFO.BBS against hand-laid bytes: every named field at its offset,
// every other byte back as read, and the read and write-back rules.
#include "kit/bbs/drop_file.h"

#include "bbs_files_fixture.h"
#include "kit/bbs/exit_info.h"

namespace kit {
namespace {

using bbs_test::Bytes;
using bbs_test::Pattern;
using bbs_test::PutStr;
using bbs_test::PutU16;
using bbs_test::PutU32;

// A drop file with every named field set to a value of its own, on a
// pattern that fills the reserved bytes.
Bytes FullExitInfo() {
  Bytes b = Pattern(kExitInfoSize);
  PutU16(b, 0, 28800);
  PutU32(b, 2, 123456);
  // The offset passed to PutStr is that of the length byte, and the letters follow it. The user
  // name, for example, has its length at 241 and up to 35 letters from 242 to 276, right up to the
  // location at 277.
  PutStr(b, 6, "Last Caller");
  PutStr(b, 241, "Hans Meier");
  PutStr(b, 277, "Bremen");
  PutStr(b, 354, "Weg 1");
  PutStr(b, 405, "Weg 2");
  PutStr(b, 456, "Weg 3");
  PutStr(b, 507, "Hansi");
  PutStr(b, 543, "Kommentar");
  PutStr(b, 628, "0421-111");
  PutStr(b, 644, "0421-222");
  PutStr(b, 660, "12:34");
  PutStr(b, 666, "12-31-95");
  b[675] = 0x0A;
  b[676] = 0x02;
  // Four neighbouring bytes with different values, so that a wrong order in the decoded array
  // would show.
  b[677] = 1;
  b[678] = 2;
  b[679] = 4;
  b[680] = 8;
  // Negative values test that the field is signed. Read as unsigned, this one would be 4294967294,
  // and the 0xFFF6 further down would be 65526 instead of 65526 - 65536 = -10.
  PutU32(b, 681, 0xFFFFFFFE);  // -2
  PutU16(b, 689, 77);
  PutU16(b, 691, 100);
  PutU32(b, 693, 5000);
  PutU32(b, 697, 42);
  PutU32(b, 701, 3);
  PutU32(b, 705, 4);
  PutU32(b, 709, 300);
  PutU32(b, 713, 400);
  PutU16(b, 721, 0xFFF6);  // -10
  PutU16(b, 723, 25);
  PutU16(b, 726, 6);
  PutStr(b, 1128, "01-02-90");
  PutStr(b, 1137, "03-04-70");
  PutStr(b, 1146, "05-06-99");
  b[1156] = 2;
  b[1157] = 4;
  PutStr(b, 1158, "Forward");
  PutU16(b, 1194, 11);
  PutU16(b, 1196, 12);
  b[1198] = 'Z';
  PutU16(b, 1199, 13);
  b[1202] = 2;
  PutU16(b, 1207, 14);
  b[1257] = 1;
  PutStr(b, 1258, "04:30");
  b[1264] = 99;
  PutU16(b, 1293, 55);
  PutU16(b, 1299, 0xFFFF);  // -1
  PutU16(b, 1303, 9);
  PutU16(b, 1305, 2048);
  PutStr(b, 1307, "11:11");
  b[1317] = 1;
  b[1971] = 1;
  // The one 0 between two flags set to 1, so that an offset wrong by one byte turns this flag true
  // or a neighbour false.
  b[1972] = 0;
  b[1973] = 1;
  PutStr(b, 2097, "Requests");
  PutStr(b, 2138, "Software");
  b[2263] = 3;
  b[2276] = 1;
  return b;
}

TEST(ExitInfoRecordTest, NamedFieldsSitAtTheirOffsets) {
  ExitInfoRecord r = DecodeRecord<ExitInfoRecord>(FullExitInfo());
  EXPECT_EQ(r.ConnectSpeed, 28800);
  EXPECT_EQ(r.SystemCallCount, 123456);
  EXPECT_EQ(r.LastCallerName, "Last Caller");
  EXPECT_EQ(r.UserName, "Hans Meier");
  EXPECT_EQ(r.UserLocation, "Bremen");
  EXPECT_EQ(r.UserAddress1, "Weg 1");
  EXPECT_EQ(r.UserAddress2, "Weg 2");
  EXPECT_EQ(r.UserAddress3, "Weg 3");
  EXPECT_EQ(r.UserHandle, "Hansi");
  EXPECT_EQ(r.UserComment, "Kommentar");
  EXPECT_EQ(r.DataPhone, "0421-111");
  EXPECT_EQ(r.VoicePhone, "0421-222");
  EXPECT_EQ(r.LastCallTime, "12:34");
  EXPECT_EQ(r.LastCallDate, "12-31-95");
  EXPECT_EQ(r.UserAttr1, 0x0A);
  EXPECT_EQ(r.UserAttr2, 0x02);
  EXPECT_EQ(r.UserFlags, (std::array<uint8_t, 4>{1, 2, 4, 8}));
  EXPECT_EQ(r.NetmailCredit, -2);
  EXPECT_EQ(r.PostCount, 77);
  EXPECT_EQ(r.SecurityLevel, 100);
  EXPECT_EQ(r.HighestRead, 5000);
  EXPECT_EQ(r.CallCount, 42);
  EXPECT_EQ(r.UploadCount, 3);
  EXPECT_EQ(r.DownloadCount, 4);
  EXPECT_EQ(r.UploadKb, 300);
  EXPECT_EQ(r.DownloadKb, 400);
  EXPECT_EQ(r.MinutesUsedToday, -10);
  EXPECT_EQ(r.ScreenLines, 25);
  EXPECT_EQ(r.UserGroup, 6);
  EXPECT_EQ(r.FirstCallDate, "01-02-90");
  EXPECT_EQ(r.BirthDate, "03-04-70");
  EXPECT_EQ(r.SubscriptionDate, "05-06-99");
  EXPECT_EQ(r.LanguageNumber, 2);
  EXPECT_EQ(r.DateFormat, 4);
  EXPECT_EQ(r.ForwardTo, "Forward");
  EXPECT_EQ(r.MessageArea, 11);
  EXPECT_EQ(r.FileArea, 12);
  EXPECT_EQ(r.DefaultProtocol, 'Z');
  EXPECT_EQ(r.FileGroup, 13);
  EXPECT_EQ(r.Sex, 2);
  EXPECT_EQ(r.MessageGroup, 14);
  EXPECT_EQ(r.EventStatus, 1);
  EXPECT_EQ(r.EventStartTime, "04:30");
  EXPECT_EQ(r.EventErrorlevel, 99);
  EXPECT_EQ(r.TimeLeft, 55);
  EXPECT_EQ(r.UserRecordNo, -1);
  EXPECT_EQ(r.PageCount, 9);
  EXPECT_EQ(r.DownloadLimitKb, 2048);
  EXPECT_EQ(r.CreationTime, "11:11");
  EXPECT_TRUE(r.WantsChat);
  EXPECT_TRUE(r.ErrorFreeConnect);
  EXPECT_FALSE(r.SysopNextFlag);
  EXPECT_TRUE(r.EmsiUsed);
  EXPECT_EQ(r.EmsiRequests, "Requests");
  EXPECT_EQ(r.EmsiSoftware, "Software");
  EXPECT_EQ(r.StatusLineMode, 3);
  EXPECT_TRUE(r.RipMode);
}

TEST(ExitInfoRecordTest, EncodingChangesOnlyTheFieldsThatChanged) {
  Bytes original = FullExitInfo();
  ExitInfoRecord r = DecodeRecord<ExitInfoRecord>(original);
  // An unchanged record must come back byte for byte, including the pattern in the reserved bytes
  // that have no named field.
  ExitInfoBytes same = EncodeRecord(r);
  EXPECT_TRUE(std::equal(same.begin(), same.end(), original.begin()));

  // The two bytes of the value differ, so a swapped byte order or a write of one byte would show
  // at offset 691.
  r.SecurityLevel = 0x1234;
  r.UserName = "Anna";
  r.SysopNextFlag = true;
  ExitInfoBytes changed = EncodeRecord(r);
  Bytes expected = original;
  PutU16(expected, 691, 0x1234);
  PutStr(expected, 241, "Anna");  // the old name's tail stays behind the length
  expected[1972] = 1;
  EXPECT_TRUE(std::equal(changed.begin(), changed.end(), expected.begin()));
}

TEST(ExitInfoRecordTest, OddBytesOfUnchangedFieldsStay) {
  Bytes original = FullExitInfo();
  // Encoding from the decoded values alone would turn this byte into 1 and the length below into
  // 35. A field whose value has not changed must therefore keep its raw bytes, or other programs'
  // files would be altered by a mere read and write.
  original[1317] = 0x80;  // a true that is not 1
  original[241] = 200;    // a length byte above the capacity
  ExitInfoRecord r = DecodeRecord<ExitInfoRecord>(original);
  EXPECT_TRUE(r.WantsChat);
  // The length of 200 is cut to the 35 letters that the field can hold, so decoding does not run
  // on into the location.
  EXPECT_EQ(r.UserName.size(), 35u);
  ExitInfoBytes back = EncodeRecord(r);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), original.begin()));
}

class DropFileTest : public bbs_test::BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    // With 0 ReadExitInfo goes to the file, and with 2, as one test below sets it, it returns
    // without reading. The value is set after the base class's SetUp, so it has the last word.
    DoorState.BbsDetectState = 0;
  }
};

TEST_F(DropFileTest, ReadTakesTheRecordAndTheTerminalFlags) {
  Bytes b = FullExitInfo();
  PutU16(b, 1293, 0);
  WriteFile(Node("exitinfo.bbs"), b);  // any case of the name
  ReadExitInfo();
  EXPECT_TRUE(DoorState.ExitInfoLoaded);
  EXPECT_EQ(DoorState.ExitInfo.UserName, "Hans Meier");
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 1);  // 0 read becomes 1
  EXPECT_TRUE(DoorState.AnsiOn);
  EXPECT_TRUE(DoorState.AvatarOn);
}

TEST_F(DropFileTest, AShortFileFillsOnlyItsLength) {
  DoorState.ExitInfo.UserName = "Before";
  DoorState.ExitInfo.TimeLeft = 30;
  Bytes b = FullExitInfo();
  // 100 bytes cover the connect speed at 0 and the last caller at 6, but neither the user name at
  // 241 nor the time left at 1293. Those two keep what the state held before the read.
  b.resize(100);
  WriteFile(Node("EXITINFO.BBS"), b);
  ReadExitInfo();
  EXPECT_EQ(DoorState.ExitInfo.ConnectSpeed, 28800);
  EXPECT_EQ(DoorState.ExitInfo.LastCallerName, "Last Caller");
  EXPECT_EQ(DoorState.ExitInfo.UserName, "Before");
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 30);
  EXPECT_EQ(DoorState.ExitInfo.Raw[99], b[99]);
  EXPECT_EQ(DoorState.ExitInfo.Raw[100], 0);
}

TEST_F(DropFileTest, AnEmptyOrOversizedFileIsReadAsFarAsTheRecordGoes) {
  WriteFile(Node("EXITINFO.BBS"), Bytes{});
  ReadExitInfo();
  // No byte was read, yet the minimum of one minute is applied all the same.
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 1);

  Bytes b = FullExitInfo();
  // The 500 bytes behind the record are ignored, and the fields come out as from a file of the
  // exact size.
  b.resize(kExitInfoSize + 500, 0xEE);
  WriteFile(Node("EXITINFO.BBS"), b);
  ReadExitInfo();
  EXPECT_EQ(DoorState.ExitInfo.UserName, "Hans Meier");
}

TEST_F(DropFileTest, WithoutRemoteAccessNothingIsRead) {
  DoorState.BbsDetectState = 2;
  ReadExitInfo();  // no file, yet no end of the program
  EXPECT_FALSE(DoorState.ExitInfoLoaded);
}

TEST_F(DropFileTest, MissingFileEndsTheProgram) {
  // ShowScreenAtExit has to come first in the child process, since the pattern also matches the
  // screen's content. The message appears twice: once with the square as a Unicode character, and
  // once in the screen dump, where the same square is byte FE of code page 437 and is spelled out
  // as an escape. Exit code 0 marks this as an ordinary end, not a run-time error.
  EXPECT_EXIT(
      {
        ShowScreenAtExit();
        ReadExitInfo();
      },
      ::testing::ExitedWithCode(0),
      // Headless, the sysop reads it on standard error before the screen.
      "^plebisc: \u25A0 Error opening EXITINFO\\.BBS! \\(READ\\)\n"
      "\\\\xFE Error opening EXITINFO\\.BBS! \\(READ\\)\\|\\|");
}

TEST_F(DropFileTest, WriteBackKeepsEveryByteButTheChangedOnesAndStampsTheTime) {
  Bytes original = FullExitInfo();
  WriteFile(Node("EXITINFO.BBS"), original);
  ReadExitInfo();
  // The clock takes milliseconds, here 300000. The fixture's 13:07 plus five minutes gives the
  // 13:12 expected in the creation time at 1307.
  platform::AdvanceClock(5 * 60 * 1000);  // written five minutes after reading
  DoorState.ExitInfo.TimeLeft = 54;
  WriteExitInfo();
  Bytes expected = original;
  // Two fields differ from the original: the time left, set by the test, and the creation time,
  // stamped by WriteExitInfo itself. The rest of the file, reserved bytes included, must be as it
  // was.
  PutU16(expected, 1293, 54);
  PutStr(expected, 1307, "13:12");
  EXPECT_EQ(ReadFile(Node("EXITINFO.BBS")), expected);
  EXPECT_TRUE(DoorState.ExitInfoWritten);
}

TEST_F(DropFileTest, WriteBackOfAShortFileMakesAWholeRecord) {
  Bytes b = FullExitInfo();
  // The cut lies far before the creation time at 1307, so the stamp does not disturb the
  // comparison of the first 300 bytes below.
  b.resize(300);
  WriteFile(Node("EXITINFO.BBS"), b);
  ReadExitInfo();
  WriteExitInfo();
  Bytes written = ReadFile(Node("EXITINFO.BBS"));
  // An assertion that stops the test, because the comparison and the index below need a file of
  // full length.
  ASSERT_EQ(written.size(), kExitInfoSize);
  EXPECT_TRUE(std::equal(b.begin(), b.end(), written.begin()));
  // The time left was beyond the short file, so what gets written is the minimum of one minute
  // that ReadExitInfo put there.
  EXPECT_EQ(written[1293], 1);
}

TEST_F(DropFileTest, WriteWithoutARecordOrAFileEndsTheProgram) {
  // The pattern starts with two row ends, so the first rows of the screen must be empty and
  // nothing may come before them.
  EXPECT_EXIT(
      {
        ShowScreenAtExit();
        WriteExitInfo();
      },
      ::testing::ExitedWithCode(0), "^\\|\\|");  // at once, saying nothing
  // The flag and the path are set by hand to get past the check for a loaded record. The failure
  // is then that of opening a file that is not there, and this one is reported on two screen rows
  // before the program ends.
  DoorState.ExitInfoLoaded = true;
  DoorState.ExitInfoPath = Node("GONE.BBS");
  EXPECT_EXIT(
      {
        ShowScreenAtExit();
        WriteExitInfo();
      },
      ::testing::ExitedWithCode(0),
      "^Error while opening: " + Node("GONE\\.BBS") +
          " \\(Write\\)\\|Please check this out and run again\\.\\|\\|");
}

}  // namespace
}  // namespace kit
