// LIMITS.RA: the record chosen for a new security level, the minutes and
// the download limit by connect speed.
#include "kit/bbs/limits.h"

#include "bbs_files_fixture.h"

namespace kit {
namespace {

using bbs_test::Bytes;
using bbs_test::Pattern;
using bbs_test::PutU16;

// A record whose limit fields each hold their own offset plus level, so a
// limit shows which field it came from.
Bytes LimitsRecordBytes(uint16_t level, uint16_t minutes) {
  Bytes b = Pattern(kLimitsSize);
  PutU16(b, 0, level);
  PutU16(b, 2, minutes);
  for (size_t offset :
       {4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 38, 40, 42, 44, 46, 48, 63, 65}) {
    // Level 20 at offset 44, for example, gives 20 * 1000 + 44 = 20044. Levels above 65 would
    // overflow the 16 bits and lose this meaning.
    PutU16(b, offset, static_cast<uint16_t>(level * 1000 + offset));
  }
  return b;
}

Bytes LimitsFile(std::initializer_list<std::pair<uint16_t, uint16_t>> levels) {
  Bytes file;
  for (auto [level, minutes] : levels) {
    Bytes b = LimitsRecordBytes(level, minutes);
    file.insert(file.end(), b.begin(), b.end());
  }
  return file;
}

TEST(LimitsRecordTest, FieldsSitAtTheirOffsets) {
  Bytes b = LimitsRecordBytes(10, 60);
  LimitsRecord r = DecodeRecord<LimitsRecord>(b);
  EXPECT_EQ(r.Security, 10);
  EXPECT_EQ(r.MinutesPerDay, 60);
  EXPECT_EQ(r.Limit300, 10004);
  EXPECT_EQ(r.Limit19200, 10022);
  EXPECT_EQ(r.LimitOther, 10024);
  EXPECT_EQ(r.LimitLocal, 10026);
  EXPECT_EQ(r.Limit21600, 10038);
  EXPECT_EQ(r.Limit64000, 10048);
  EXPECT_EQ(r.Limit31200, 10063);
  EXPECT_EQ(r.Limit33600, 10065);
  LimitsBytes back = EncodeRecord(r);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), b.begin()));
}

TEST(LimitsRecordTest, EachSpeedTakesItsOwnField) {
  // At level 0 each limit field holds its bare offset, so the limit returned can be compared with
  // the offset directly.
  LimitsRecord r = DecodeRecord<LimitsRecord>(LimitsRecordBytes(0, 0));
  struct Case {
    uint16_t Speed;
    uint16_t Offset;
  };
  // Speed 0 is a local caller and takes the field at 26. Speeds without a field of their own, here
  // 38400 and 110, share the one at 24. The fields for 31200 and 33600 lie apart from the others,
  // at 63 and 65.
  for (Case c :
       {Case{0, 26},     Case{300, 4},    Case{1200, 6},   Case{2400, 8},   Case{4800, 10},
        Case{7200, 12},  Case{9600, 14},  Case{12000, 16}, Case{14400, 18}, Case{16800, 20},
        Case{19200, 22}, Case{21600, 38}, Case{24000, 40}, Case{26400, 42}, Case{28800, 44},
        Case{57600, 46}, Case{64000, 48}, Case{31200, 63}, Case{33600, 65}, Case{38400, 24},
        Case{110, 24}}) {
    EXPECT_EQ(DownloadLimitFor(r, c.Speed), c.Offset) << c.Speed;
  }
}

class ApplySecurityLevelTest : public bbs_test::BbsFilesTest {};

TEST_F(ApplySecurityLevelTest, TheHighestLevelNotAboveTheNewOneWins) {
  // The levels are out of order on purpose, so a search that stops at the first record above 25
  // would miss the right one. Level 30 is too high and 20 beats 10. Of the two records for 20 the
  // first counts: 60 minutes less 15 used gives 45.
  WriteFile(Ra("limits.ra"), LimitsFile({{10, 30}, {30, 90}, {20, 60}, {20, 99}}));
  DoorState.ExitInfo.ConnectSpeed = 28800;
  DoorState.ExitInfo.MinutesUsedToday = 15;
  ApplySecurityLevel(25);
  EXPECT_EQ(DoorState.ExitInfo.SecurityLevel, 25);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 45);  // the first record of level 20
  EXPECT_EQ(DoorState.ExitInfo.DownloadLimitKb, 20044);
}

TEST_F(ApplySecurityLevelTest, MinutesUsedUpLeaveOneMinute) {
  WriteFile(Ra("LIMITS.RA"), LimitsFile({{10, 30}}));
  // 30 - 40 is below zero, and the time left is raised to the minimum of 1.
  DoorState.ExitInfo.MinutesUsedToday = 40;
  ApplySecurityLevel(10);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 1);
}

TEST_F(ApplySecurityLevelTest, NegativeMinutesUsedAddToTheDay) {
  WriteFile(Ra("LIMITS.RA"), LimitsFile({{10, 30}}));
  // A negative count is subtracted like any other: 30 - (-5) = 35, more than the day's allowance
  // in the record.
  DoorState.ExitInfo.MinutesUsedToday = -5;
  ApplySecurityLevel(10);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 35);
}

TEST_F(ApplySecurityLevelTest, TheNodesOwnFileComesFirst) {
  WriteFile(Ra("LIMITS.RA"), LimitsFile({{10, 30}}));
  WriteFile(Node("Limits.Ra"), LimitsFile({{10, 50}}));
  ApplySecurityLevel(10);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 50);
}

TEST_F(ApplySecurityLevelTest, BelowEveryLevelTheZeroRecordApplies) {
  WriteFile(Ra("LIMITS.RA"), LimitsFile({{10, 30}}));
  // Set beforehand so that the change to 0 can be seen. With no record at or below level 5, both
  // limits count as 0, and the minutes then rise to the minimum of 1.
  DoorState.ExitInfo.DownloadLimitKb = 500;
  ApplySecurityLevel(5);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 1);
  EXPECT_EQ(DoorState.ExitInfo.DownloadLimitKb, 0);
}

TEST_F(ApplySecurityLevelTest, WithoutAFileOnlyTheLevelChanges) {
  DoorState.ExitInfo.TimeLeft = 20;
  DoorState.ExitInfo.DownloadLimitKb = 500;
  // No LIMITS.RA exists here. Unlike a file without a fitting record, that leaves the minutes and
  // the download limit as they were.
  ApplySecurityLevel(99);
  EXPECT_EQ(DoorState.ExitInfo.SecurityLevel, 99);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 20);
  EXPECT_EQ(DoorState.ExitInfo.DownloadLimitKb, 500);
}

TEST_F(ApplySecurityLevelTest, ATruncatedLastRecordIsIgnored) {
  Bytes file = LimitsFile({{10, 30}, {20, 60}});
  // The 40 bytes left of the second record still hold its level and its minutes. It is skipped all
  // the same, so level 20 falls back to the record for 10 with 30 minutes.
  file.resize(kLimitsSize + 40);
  WriteFile(Ra("LIMITS.RA"), file);
  ApplySecurityLevel(20);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 30);
}

}  // namespace
}  // namespace kit
