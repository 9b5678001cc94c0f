// The paging decision: PAGESTAT.RA's switch and the paging hours.
#include "kit/bbs/paging_hours.h"

#include "bbs_files_fixture.h"
#include "kit/bbs/page_stat.h"

namespace kit {
namespace {

TEST(PagingHoursTest, LimitsAreExclusiveAndMayRunAcrossMidnight) {
  struct Case {
    std::string_view Now, Start, End;
    bool Allowed;
  };
  // With the start before the end, the time must lie strictly between them. Otherwise the hours
  // run over midnight, and a time after the start or before the end will do: 23:30 and 05:59 fit
  // 22:00 to 06:00, and 12:00 does not. Equal limits of 00:00 leave noon open.
  for (Case c : {Case{"08:01", "08:00", "22:00", true}, Case{"08:00", "08:00", "22:00", false},
                 Case{"22:00", "08:00", "22:00", false}, Case{"21:59", "08:00", "22:00", true},
                 Case{"23:30", "22:00", "06:00", true}, Case{"05:59", "22:00", "06:00", true},
                 Case{"06:00", "22:00", "06:00", false}, Case{"12:00", "22:00", "06:00", false},
                 Case{"12:00", "00:00", "00:00", true}}) {
    EXPECT_EQ(WithinPagingHours(c.Now, c.Start, c.End), c.Allowed)
        << c.Now << " in " << c.Start << "-" << c.End;
  }
}

class PagingTest : public bbs_test::BbsFilesTest {
 protected:
  void SetUp() override {
    BbsFilesTest::SetUp();
    // The fixture's clock stands at Monday 13:07.
    DoorState.ConfigRec.PagingStart[1] = "08:00";
    // Index 1 is Monday. The hours end before 13:07, so on their own they refuse, and a permission
    // in the tests must come from the switch or from changed hours.
    DoorState.ConfigRec.PagingEnd[1] = "12:00";
  }
};

TEST_F(PagingTest, TheSwitchDecidesBeforeTheHours) {
  struct Case {
    std::string_view Content;
    bool Allowed;
  };
  // The number may have blanks around it and is cut to one byte: 259 - 256 = 3, which permits
  // paging. Text that is no number, an empty file and unknown numbers do not permit it here.
  for (Case c :
       {Case{"2\r\n", false}, Case{"3\r\n", true}, Case{" 3 \n", true}, Case{"1\r\n", false},
        Case{"x\r\n", false}, Case{"", false}, Case{"259\r\n", true},  // its low byte, 3
        Case{"7\r\n", false}}) {
    WriteText(Ra("PAGESTAT.RA"), c.Content);
    EXPECT_EQ(PagingAllowed(), c.Allowed) << c.Content;
  }
}

TEST_F(PagingTest, WithoutTheFileTheHoursDecide) {
  EXPECT_FALSE(PagingAllowed());
  // 13:07 now lies between 08:00 and 14:00, so the same call permits paging without any file.
  DoorState.ConfigRec.PagingEnd[1] = "14:00";
  EXPECT_TRUE(PagingAllowed());
}

TEST_F(PagingTest, SetPageStatusWritesTheNumber) {
  SetPageStatus(kPageOn);
  EXPECT_EQ(ReadText(Ra("PageStat.RA")), "3\r\n");
  EXPECT_EQ(ReadPageStatus(), kPageOn);
  // Removed so that the file in capitals is the one spelling present when the status is set again.
  std::filesystem::remove(Ra("PageStat.RA"));
  WriteText(Ra("PAGESTAT.RA"), "3 and more\r\n");
  SetPageStatus(kPageOff);  // an existing file of another spelling is replaced
  EXPECT_EQ(ReadText(Ra("PAGESTAT.RA")), "2\r\n");
  EXPECT_FALSE(std::filesystem::exists(Ra("PageStat.RA")));
}

TEST_F(PagingTest, AnUnwritableStatusEndsTheProgram) {
  // The directory does not exist, so the file cannot be created, and the program ends with
  // run-time error 3, path not found.
  DoorState.SystemDir = Ra("missing/");
  EXPECT_EXIT(SetPageStatus(kPageOn), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace kit
