// The status line on a started kit: each page as exact rows 24 and 25, its
// colours, the window it leaves the caller, the clock refresh, and that the
// caller receives none of it.
#include "kit/terminal/status_line.h"

#include <utility>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/terminal/caller_line.h"
#include "kit/terminal/services.h"
#include "kit/terminal/terminal_emulation.h"
#include "kit/terminal/text_device.h"
#include "platform/keyboard.h"

namespace kit {
namespace {

// A row put together from texts at their columns.
std::string At(std::vector<std::pair<int, std::string>> parts) {
  std::string row;
  for (auto& [column, text] : parts) {
    // Columns count from 1, so a part at column 59 needs 58 characters before it: kName has 33,
    // and resize adds 25 blanks. resize also shortens, so a part whose column lies inside the text
    // before it cuts that text off; give the parts in ascending order and without overlap.
    row.resize(static_cast<size_t>(column - 1), ' ');
    row += text;
  }
  return row;
}

// Lays a known caller, node and set of colours over the base fixture, so that the expected rows
// can be written out as fixed text. A test changes just the fields it is about and then draws a
// page.
class StatusLineTest : public CallerLine {
 protected:
  void SetUp() override {
    CallerLine::SetUp();
    ExitInfoRecord& r = DoorState.ExitInfo;
    r.UserName = "Anna Berg";
    r.UserLocation = "Hamburg";
    r.ConnectSpeed = 28800;
    r.SecurityLevel = 100;
    r.TimeLeft = 45;
    // One digit is padded to two places: node 2 gives "[Line: 2]", node 12 gives "[Line:12]", and
    // both end in column 78.
    DoorState.NodeNumber = 2;
    // Paging hours that do not include 10:00 on this Tuesday.
    DoorState.ConfigRec.PagingStart[2] = "11:00";
    DoorState.ConfigRec.PagingEnd[2] = "12:00";
    // Foreground 14 on background 1 makes the attribute 0x1E (1 * 16 + 14). The highlight pair, 15
    // on 4, makes 0x4F, and with the blink bit 0x80 it becomes 0xCF.
    DoorState.ConfigRec.StatusForeground = 14;
    DoorState.ConfigRec.StatusBackground = 1;
    DoorState.ConfigRec.StatusHighlightForeground = 15;
    DoorState.ConfigRec.StatusHighlightBackground = 4;
    DoorState.AnsiOn = false;
    DoorState.ShowStatusPageHook = ShowStatusPage;
  }
  void TearDown() override {
    // A test that sends the caller something on purpose, such as a cursor move, has to take it
    // with Received() before it ends, or this check fails.
    EXPECT_EQ(Received(), "") << "the status line is the sysop's only";
    CallerLine::TearDown();
  }
};

// One state of the caller with the two rows it must give. Set is a plain function pointer, so its
// lambda cannot capture; it runs in the test body, after SetUp, and changes only what differs from
// the fixture's values.
struct CallerPageCase {
  const char* Name;
  void (*Set)();
  std::string Line1, Line2;
};

// These two strings must stand above kCallerPages: objects at namespace scope in one source file
// are initialised in the order of their definitions, and the table copies from them.
const std::string kName = "Anna Berg of Hamburg at 28800 bps";
const std::string kTime = "Security: 100   Time: 45 mins";

const CallerPageCase kCallerPages[] = {
    {"no flags", [] {}, At({{1, kName}, {59, "[PAGE OFF]"}, {70, "[Line: 2]"}}),
     At({{1, kTime}, {70, "[F9]=Help"}})},
    {"every flag",
     [] {
       ExitInfoRecord& r = DoorState.ExitInfo;
       r.SysopNextFlag = r.EmsiUsed = r.ErrorFreeConnect = true;
       // This suffix has no leading slash and the row shows "28800/ARQ/V34"; the "/MNP" of the
       // next case brings its own and the row shows "28800/MNP". Either way there is one slash
       // after the speed.
       DoorState.ModemRec.ErrorFreeSuffix = "ARQ/V34";
       DoorState.AnsiOn = DoorState.AvatarOn = true;
       DoorState.NodeNumber = 12;
     },
     At({{1, "Anna Berg of Hamburg at 28800/ARQ/V34 bps"},
         {52, "[EMSI]"},
         {59, "[PAGE OFF]"},
         {70, "[Line:12]"}}),
     At({{1, kTime}, {39, "[SN]"}, {44, "[ANSI]"}, {51, "[AVT]"}, {70, "[F9]=Help"}})},
    {"rip hides ansi and avatar",
     [] {
       // AnsiOn and AvatarOn are set as well, so the missing [ANSI] and [AVT] come from RipMode
       // and not from flags that are off.
       DoorState.ExitInfo.RipMode = true;
       DoorState.ExitInfo.ErrorFreeConnect = true;
       DoorState.ModemRec.ErrorFreeSuffix = "/MNP";
       DoorState.AnsiOn = DoorState.AvatarOn = true;
       // With the end left at 12:00 the paging hours now include 10:00, which turns [PAGE OFF]
       // into [PAGE ON].
       DoorState.ConfigRec.PagingStart[2] = "09:00";
     },
     At({{1, "Anna Berg of Hamburg at 28800/MNP bps"}, {59, "[PAGE ON]"}, {70, "[Line: 2]"}}),
     At({{1, kTime}, {44, "[RIP]"}, {70, "[F9]=Help"}})},
    {"wants chat blinks in the highlight colour", [] { DoorState.ExitInfo.WantsChat = true; },
     At({{1, kName}, {59, "[PAGE OFF]"}, {70, "[Line: 2]"}}),
     At({{1, kTime}, {57, "[WANTS CHAT]"}, {70, "[F9]=Help"}})},
    {"a long name is cut before the paging flag",
     [] {
       // The name takes 35 characters and " of " 4, so 11 letters of the location fill the text up
       // to column 50. The rest of the location and the speed are dropped, and column 51 stays
       // blank before [EMSI].
       DoorState.ExitInfo.UserName = std::string(35, 'N');
       DoorState.ExitInfo.UserLocation = std::string(25, 'L');
       DoorState.ExitInfo.EmsiUsed = true;
     },
     At({{1, std::string(35, 'N') + " of " + std::string(11, 'L')},
         {52, "[EMSI]"},
         {59, "[PAGE OFF]"},
         {70, "[Line: 2]"}}),
     At({{1, kTime}, {70, "[F9]=Help"}})},
};

// Joins the fixture with the table's parameter. Every case is a test of its own with a fresh
// SetUp, so flags set by one case do not leak into the next.
class CallerPageTable : public StatusLineTest,
                        public testing::WithParamInterface<CallerPageCase> {};

TEST_P(CallerPageTable, PageOneShowsTheCallerAndItsFlagsAtTheirColumns) {
  const CallerPageCase& c = GetParam();
  SCOPED_TRACE(c.Name);
  c.Set();
  // Page numbers 11 to 20 mean pages 1 to 10 drawn by force; a plain 1 would draw nothing if page
  // 1 already counted as shown.
  ShowStatusPage(11);
  EXPECT_EQ(Row(24), c.Line1);
  EXPECT_EQ(Row(25), c.Line2);
  EXPECT_EQ(CellAt(1, 24).Attr, 0x1E);  // yellow on blue
  // "[WANTS CHAT]" is 12 characters long and covers columns 57 to 68. Both ends are checked, and
  // column 69 shows that the highlight stops there.
  bool chat = DoorState.ExitInfo.WantsChat;
  EXPECT_EQ(CellAt(57, 25).Attr, chat ? 0xCF : 0x1E);  // white on red, blinking
  EXPECT_EQ(CellAt(68, 25).Attr, chat ? 0xCF : 0x1E);
  EXPECT_EQ(CellAt(69, 25).Attr, 0x1E);
}

INSTANTIATE_TEST_SUITE_P(Flags, CallerPageTable, testing::ValuesIn(kCallerPages));

TEST_F(StatusLineTest, PagesTwoToNineAsExactRows) {
  ExitInfoRecord& r = DoorState.ExitInfo;
  r.VoicePhone = "040-123456";
  r.DataPhone = "040-654321";
  r.LastCallTime = "20:15";
  // Dates are kept as month-day-year and shown as day, month name, year: "12-20-26" becomes
  // 20-Dec-26, and "03-01-95" becomes 01-Mar-95.
  r.LastCallDate = "12-20-26";
  r.FirstCallDate = "03-01-95";
  r.CallCount = 321;
  r.BirthDate = "12-23-70";  // 56 tomorrow
  r.UploadKb = 1200;
  r.UploadCount = 4;
  r.DownloadKb = 56000;
  r.DownloadCount = 77;
  // The lowest bit is the leftmost place: 0x01 shows as X------- and 0x80 as -------X.
  r.UserFlags = {0x01, 0x80, 0xFF, 0x00};
  r.LastCallerName = "Otto Meier";
  r.SystemCallCount = 12345;
  r.EventStatus = 1;
  r.EventStartTime = "04:30";
  r.EventErrorlevel = 99;
  r.UserComment = "  pays in cash ";
  r.PostCount = 17;
  r.HighestRead = 4711;
  r.UserGroup = 3;
  r.NetmailCredit = 50;
  r.UserHandle = "Anni";
  r.EmsiUsed = true;
  // The software name and its version are parted at the last blank, since the name has a blank
  // itself: "Terminate Pro" and "5.00".
  r.EmsiSoftware = "Terminate Pro 5.00";
  r.EmsiRequests = "PUA,HAT";
  DoorState.LanguageRec.Name = "Deutsch";
  // N is the plain page number; the loop adds 10 to force the drawing. Page 6 is not in the table,
  // as only the centring of its lines is checked, further down.
  struct Page {
    int N;
    std::string Line1, Line2;
  };
  const Page pages[] = {
      {2,
       At({{1, "Voice#: 040-123456"},
           {23, "Last Call    : 20:15 on 20-Dec-26  First Call : 01-Mar-95"}}),
       At({{1, "Data #: 040-654321"},
           {23, "Times Called : 321"},
           {48, "Age : 55"},
           {59, "Birthdate : 23-Dec-70"}})},
      {3, At({{1, "UpLoads: 1200k, 4 files"}, {33, "Downloads: 56000k, 77 files"}}),
       "Flags: (A):X-------  (B):-------X  (C):XXXXXXXX  (D):--------"},
      {4, At({{1, "Last Caller: Otto Meier    Total System Calls : 12345"}, {68, "[Time:10:00]"}}),
       "Next Event: 04:30, errlvl: 99, Com: pays in cash"},
      {5,
       At({{1, "Msgs posted    : 17"},
           {30, "Highread : 4711"},
           {59, "Deutsch"},
           {68, "Group : 3"}}),
       At({{1, "Netmail credit : 50"}, {30, "Handle   : Anni"}})},
      {7, "EMSI software: Terminate Pro", At({{1, "EMSI version : 5.00"}, {73, "PUA,HAT"}})},
      {8, "", ""},
      {9, "ALT: [C]hat [E]dit [J]Dos shell [H]angup [L]ockOut [N]extOn [Q]uit to BBS",
       "     [S]ecurity [O]verride Paging  \x18-Inc Time \x19-Dec Time  [F1]-[F7]=Extra Stats"},
  };
  // The pages are drawn over one another, so an exact row also proves that nothing of a longer
  // page before it is left; page 8 must leave both rows blank. Column 80 shows that the status
  // colour reaches the edge even where there is no text.
  for (const Page& p : pages) {
    ShowStatusPage(p.N + 10);
    EXPECT_EQ(Row(24), p.Line1) << p.N;
    EXPECT_EQ(Row(25), p.Line2) << p.N;
    EXPECT_EQ(CellAt(80, 25).Attr, 0x1E) << p.N;
  }
  EXPECT_EQ(StatusPageLines(9)[1].size(), 79u);

  // EventErrorlevel is still 99 here, but without an active event the page shows "none" and 0. A
  // comment of blanks alone drops the "Com:" part too.
  r.EventStatus = 0;
  r.UserComment = "   ";
  r.EmsiUsed = false;
  EXPECT_EQ(StatusPageLines(4)[1], "Next Event: none, errlvl: 0");
  EXPECT_EQ(StatusPageLines(7)[0], "No EMSI session on this call");
  EXPECT_EQ(StatusPageLines(7)[1], "");
  for (const std::string& line : StatusPageLines(6)) {
    size_t first = line.find_first_not_of(' ');
    // A text of n characters starts at index 40 - n / 2, with the half rounded down: 20 characters
    // start at index 20 + 10 = 30, and so do 21.
    EXPECT_EQ(first, 40 - (line.size() - first) / 2) << line;
  }
}

TEST_F(StatusLineTest, TheCallersAgeCountsTwoDigitYearsOverTheCentury) {
  struct Case {
    const char* Birth;
    const char* Today;
    int Age;
  };
  // The age is the difference of the years, less one if the birthday is still to come, plus 100 if
  // that is below zero. Born 12-30-26, on 12-22-26: 0 - 1 + 100 = 99. Born 06-01-99, on 01-01-00:
  // -99 - 1 + 100 = 0. An empty date, a month 13, a day 32 or a character that is no digit gives
  // 0.
  const Case cases[] = {
      {"12-22-70", "12-22-26", 56}, {"12-23-70", "12-22-26", 55}, {"11-30-70", "12-22-26", 56},
      {"01-15-05", "12-22-26", 21}, {"12-22-26", "12-22-26", 0},  {"12-30-26", "12-22-26", 99},
      {"13-01-70", "12-22-26", 0},  {"12-32-70", "12-22-26", 0},  {"", "12-22-26", 0},
      {"1x-01-70", "12-22-26", 0},  {"06-01-99", "01-01-00", 0},  {"06-01-98", "07-01-00", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(CallerAge(c.Birth, c.Today), c.Age) << c.Birth;
}

TEST_F(StatusLineTest, ThePageIsDrawnOnlyWhenItChangesUnlessForced) {
  ShowStatusPage(1);
  ASSERT_EQ(DoorState.ExitInfo.StatusLineMode, 1);
  // PutCell counts from 0 and CellAt from 1, so this is column 1 of row 24. The mark stays as long
  // as the page is not drawn again.
  platform::PutCell(0, 23, {'#', 7});
  ShowStatusPage(1);
  EXPECT_EQ(CellAt(1, 24).Char, '#');
  ShowStatusPage(11);
  EXPECT_EQ(CellAt(1, 24).Char, 'A');
  // Numbers outside 1 to 20 are ignored and leave the page on show as it is.
  for (int n : {0, 21, -3}) {
    ShowStatusPage(n);
    EXPECT_EQ(DoorState.ExitInfo.StatusLineMode, 1) << n;
  }
}

TEST_F(StatusLineTest, APageTakesRowsTwentyFourAndTwentyFiveAndPageTenGivesThemBack) {
  // Starts with the status line off, so that showing a page has to take the two rows from the
  // window.
  DoorState.ExitInfo.StatusLineMode = 10;
  MoveCursor(7, 25);
  Received();
  ShowStatusPage(3);
  // Bottom counts from 0, so 22 is row 23. The cursor stood in row 25, outside the smaller window,
  // and is moved up to its last row with the column kept.
  EXPECT_EQ(platform::Screen.Window.Bottom, 22);
  EXPECT_EQ(WhereColumn(), 7);
  EXPECT_EQ(WhereRow(), 23);
  EXPECT_TRUE(StatusLineShown());

  // The caller's text scrolls within rows 1 to 23.
  MoveCursor(1, 23);
  // The line end in the window's last row scrolls the text up to row 22; the status rows below
  // must not move with it.
  Write("unten\r\n");
  Received();
  EXPECT_EQ(Row(22), "unten");
  EXPECT_EQ(Row(24), At({{1, "UpLoads: 0k, 0 files"}, {33, "Downloads: 0k, 0 files"}}));

  ShowStatusPage(10);
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(Row(25), "");
  EXPECT_EQ(CellAt(1, 24).Attr, 7);
  EXPECT_EQ(platform::Screen.Window.Bottom, 24);
  EXPECT_FALSE(StatusLineShown());

  // Off stays off: nothing is written, not even with the redraw.
  platform::PutCell(0, 24, {'#', 0x4F});
  ShowStatusPage(20);
  EXPECT_EQ(CellAt(1, 25).Char, '#');
  EXPECT_EQ(platform::Screen.Window.Bottom, 24);
  EXPECT_EQ(LocalAttr(), 7);
}

TEST_F(StatusLineTest, TheLocalColourAndCursorStayAsTheyWere) {
  // 0x2A is neither the default 7 nor one of the status colours, so a colour that is not put back
  // would be noticed.
  platform::Screen.TextAttr = 0x2A;
  MoveCursor(12, 5);
  Received();
  ShowStatusPage(1);
  EXPECT_EQ(LocalAttr(), 0x2A);
  EXPECT_EQ(WhereColumn(), 12);
  EXPECT_EQ(WhereRow(), 5);
}

TEST_F(StatusLineTest, TheClockRefreshRedrawsTheTimeAsTenCharactersAndTheChatFlag) {
  ShowStatusPage(1);
  DoorState.ExitInfo.TimeLeft = 5;
  RefreshStatusClock();
  std::string row = Row(25);
  // "Security: 100   Time: " is 22 characters long, so the time starts at index 22. Padding it to
  // ten characters wipes the end of the longer "45 mins" that stood there.
  EXPECT_EQ(row.substr(22, 10), "5 mins    ");
  EXPECT_EQ(row.substr(69), "[F9]=Help");

  DoorState.ExitInfo.WantsChat = true;
  RefreshStatusClock();
  EXPECT_EQ(Row(25).substr(56, 12), "[WANTS CHAT]");
  EXPECT_EQ(CellAt(57, 25).Attr, 0xCF);

  // A chat wish that is gone does not stay on the line.
  DoorState.ExitInfo.WantsChat = false;
  RefreshStatusClock();
  EXPECT_EQ(Row(25), At({{1, "Security: 100   Time: 5 mins"}, {70, "[F9]=Help"}}));

  // Nothing changed: nothing is drawn.
  platform::PutCell(22, 24, {'#', 7});
  // The mark sits on the first character of the time, the place a needless refresh would
  // overwrite.
  RefreshStatusClock();
  EXPECT_EQ(CellAt(23, 25).Char, '#');
}

TEST_F(StatusLineTest, PageFoursClockFollowsTheMinute) {
  ShowStatusPage(4);
  EXPECT_EQ(Row(24).substr(67), "[Time:10:00]");
  // The clock moves only by these calls: after 59 seconds it is still 10:00, and after 61 seconds
  // the next refresh shows 10:01.
  platform::AdvanceClock(59'000);
  RefreshStatusClock();
  EXPECT_EQ(Row(24).substr(67), "[Time:10:00]");
  platform::AdvanceClock(2'000);
  RefreshStatusClock();
  EXPECT_EQ(Row(24).substr(67), "[Time:10:01]");
}

TEST_F(StatusLineTest, FunctionKeysSwitchPagesUntilTheDoorRuns) {
  struct Case {
    int Scan;
    int Page;
  };
  for (Case c : {Case{59, 1}, Case{60, 2}, Case{61, 3}, Case{62, 4}, Case{63, 5}, Case{64, 6},
                 Case{65, 7}, Case{66, 8}, Case{67, 9}, Case{68, 10}}) {
    // A function key arrives as a zero byte followed by its scan code; F1 to F10 are 59 to 68.
    platform::QueueLocalKeys(std::string{'\0', static_cast<char>(c.Scan)});
    EXPECT_FALSE(PollInput()) << c.Scan;  // the key never reaches the door
    EXPECT_EQ(DoorState.ExitInfo.StatusLineMode, c.Page) << c.Scan;
  }
  // While a door runs, F1 is still swallowed, but the page stays at 10, where the last case left
  // it.
  DoorState.DoorRunning = true;
  platform::QueueLocalKeys(std::string{'\0', 59});
  EXPECT_FALSE(PollInput());
  EXPECT_EQ(DoorState.ExitInfo.StatusLineMode, 10);
}

}  // namespace
}  // namespace kit
