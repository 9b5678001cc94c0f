// The sysop keys on a started kit: every key of the default table from an
// xterm-style terminal to its handler, and what each handler does to the
// call, the status rows and the caller's line.
#include "kit/terminal/sysop_keys.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/page_stat.h"
#include "kit/terminal/caller_line.h"
#include "kit/terminal/display_file.h"
#include "kit/terminal/line.h"
#include "kit/terminal/services.h"
#include "kit/terminal/status_line.h"
#include "kit/terminal/text_device.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/program_exit.h"
#include "tests/platform/pty_pair.h"
#include "tests/scratch_dir.h"

namespace kit {
namespace {

std::string Ext(uint8_t scan) {
  // The braces make a string of two characters. With parentheses the zero would be taken as a
  // count and the string would be empty.
  return std::string{'\0', static_cast<char>(scan)};
}

// Connects the status line and the sysop keys to a started call with page 1 on show, so that a
// test can press a key and look at the record, the rows and what the caller received.
class SysopKeysTest : public CallerLine {
 protected:
  void SetUp() override {
    CallerLine::SetUp();
    platform::ResetProgramExit();
    DoorState.ShowStatusPageHook = ShowStatusPage;
    DoorState.StatusLineClockHook = RefreshStatusClock;
    InstallSysopKeys();
    ExitInfoRecord& r = DoorState.ExitInfo;
    r.UserName = "Anna Berg";
    r.SecurityLevel = 100;
    r.TimeLeft = 45;
    // Marking the line as off first makes the next call draw page 1 in any case; a page that
    // already counts as shown would be skipped.
    DoorState.ExitInfo.StatusLineMode = 10;
    ShowStatusPage(1);
    // The paging status file, PageStat.RA, is looked for here, so the tests leave nothing outside
    // the scratch directory.
    DoorState.SystemDir = dir_.string() + "/";
  }
  void TearDown() override {
    platform::CloseLocalKeyboard();
    platform::ResetLocalKeyboard();
    CallerLine::TearDown();
  }
  // The sysop presses a key, typed ahead with what its prompt reads.
  void Press(const std::string& keys) {
    // A handler that prompts reads from this same queue before PollInput returns, so its keys must
    // be queued beforehand. If they run out inside the prompt, the program ends with code 100.
    platform::QueueLocalKeys(keys);
    PollInput();
  }

  tests::ScratchDir scratch_{"sysop-keys"};
  // Members are initialised in the order they are declared, so scratch_ has to stand before dir_,
  // which takes its path.
  const std::filesystem::path dir_ = scratch_.Path();
};

// Each key as an xterm (metaSendsEscape, the default modified function
// keys) sends it.
struct XtermKey {
  // Bytes is what the terminal sends, Scan the slot of the handler table it must reach. Several
  // rows may share a slot, as ALT-S with and without shift do.
  const char* Name;
  std::string Bytes;
  uint8_t Scan;
};

const XtermKey kXtermKeys[] = {
    {"alt j", "\x1bj", kScanAltJ},
    {"alt g", "\x1bg", kScanAltG},
    {"alt h", "\x1bh", kScanAltH},
    {"alt l", "\x1bl", kScanAltL},
    {"alt n", "\x1bn", kScanAltN},
    {"alt o", "\x1bo", kScanAltO},
    {"alt q", "\x1bq", kScanAltQ},
    {"alt s", "\x1bs", kScanAltS},
    {"alt shift s", "\x1bS", kScanAltS},
    {"alt h with the meta bit", "\xe8", kScanAltH},
    {"cursor up", "\x1b[A", kScanCursorUp},
    {"cursor up in application mode", "\x1bOA", kScanCursorUp},
    {"cursor down", "\x1b[B", kScanCursorDown},
    {"alt f1", "\x1b[1;3P", kScanAltF1},
    {"alt f2", "\x1b[1;3Q", kScanAltF1 + 1},
    {"alt f3", "\x1b[1;3R", kScanAltF1 + 2},
    {"alt f4", "\x1b[1;3S", kScanAltF1 + 3},
    {"alt f5", "\x1b[15;3~", kScanAltF1 + 4},
    {"alt f6", "\x1b[17;3~", kScanAltF1 + 5},
    {"alt f7", "\x1b[18;3~", kScanAltF1 + 6},
    {"alt f8", "\x1b[19;3~", kScanAltF1 + 7},
    {"alt f9", "\x1b[20;3~", kScanAltF1 + 8},
    {"alt f10", "\x1b[21;3~", kScanAltF10},
    {"esc then f1", "\x1b\x1bOP", kScanAltF1},
};

// Stands at namespace scope because the counting handler is a lambda without captures and could
// not reach a local variable.
int Dispatched = 0;

TEST_F(SysopKeysTest, EveryKeyOfTheTableReachesItsHandlerFromAnXtermStyleTerminal) {
  // A copy, since the loop below empties the real table for each key.
  std::array<SysopKeyProc, kSysopKeySlots> installed = DoorState.SysopKeyTable;
  std::vector<int> withHandler;
  for (int scan = 0; scan < kSysopKeySlots; ++scan) {
    if (installed[scan]) withHandler.push_back(scan);
  }
  // Slots 16 to 49 are the ALT letters, 72 and 80 the cursor keys, and 104 to 113 are ALT-F1 to
  // ALT-F10. A key added to the default table needs its number here and a row in kXtermKeys.
  EXPECT_EQ(withHandler, (std::vector<int>{16,  24,  31,  34,  35,  36,  38,  49,  72,  80,
                                           104, 105, 106, 107, 108, 109, 110, 111, 112, 113}));
  EXPECT_EQ(installed[46], nullptr);  // ALT-C, named on the help page only
  EXPECT_EQ(installed[18], nullptr);  // ALT-E
  // A set is sorted and holds no duplicates, so it can be compared directly with the ascending
  // list of slots.
  std::set<int> typed;
  for (const XtermKey& key : kXtermKeys) typed.insert(key.Scan);
  EXPECT_EQ(std::vector<int>(typed.begin(), typed.end()), withHandler);  // every slot is typed

  // The bytes go through a real terminal pair here, so that the key decoder is tested too; the
  // other tests queue decoded keys.
  platform::PtyPair pty;
  ASSERT_TRUE(platform::OpenLocalKeyboard(pty.Terminal));
  for (const XtermKey& key : kXtermKeys) {
    // The key's own slot alone holds a handler: any other key would be
    // queued for the door.
    DoorState.SysopKeyTable = {};
    DoorState.SysopKeyTable[key.Scan] = [] { ++Dispatched; };
    Dispatched = 0;
    pty.Type(key.Bytes);
    bool queued = PollInput();
    if (Dispatched == 0) {
      // What might still be the start of a longer sequence waits its time.
      platform::AdvanceClock(platform::kLoneEscapeMs);
      queued = PollInput();
    }
    EXPECT_FALSE(queued) << key.Name;  // nothing is left for the door
    EXPECT_EQ(Dispatched, 1) << key.Name;
  }
  // A key without a handler reaches the door.
  pty.Type(
      "\x1b"
      "c");
  // The table still holds the single handler of the last row, ALT-F1, so ALT-C is queued for the
  // door as a zero byte and 46.
  EXPECT_TRUE(PollInput());
  EXPECT_EQ(DoorState.LocalKeyQueue, Ext(46));
}

TEST_F(SysopKeysTest, AltSTakesTheTypedLevel) {
  struct Case {
    const char* Name;
    std::string Keys;
    uint16_t Level;
  };
  // The first digit replaces the old level, and a digit that would lead past 65535 is dropped:
  // "70000" goes 7, 70, 700, 7000 and stays there. Backspace divides by ten, also at once on the
  // old level: 100 becomes 10.
  const Case cases[] = {
      {"two digits", "25\r", 25},
      {"backspace first divides the old level", "\b\r", 10},
      {"escape keeps the old level", "3\x1b", 100},
      {"a fifth digit past 65535 is ignored", "70000\r", 7000},
      {"up to 65535", "65535\r", 65535},
      {"65536 stops before its last digit", "65536\r", 6553},
      {"backspace after typing", "123\b\r", 12},
      {"other keys are not taken", "4x" + Ext(72) + "2\r", 42},
  };
  for (const Case& c : cases) {
    // Set anew for each case, because the escape and the first backspace depend on the old level.
    DoorState.ExitInfo.SecurityLevel = 100;
    Press(Ext(kScanAltS) + c.Keys);
    EXPECT_EQ(DoorState.ExitInfo.SecurityLevel, c.Level) << c.Name;
    // The prompt has taken all its keys, those it ignores included; a leftover would go to the
    // door.
    EXPECT_TRUE(DoorState.LocalKeyQueue.empty()) << c.Name;
    // The label takes 10 characters and the level up to 5. Comparing all 15 shows that a shorter
    // level wipes the digits of a longer one.
    EXPECT_EQ(Row(25).substr(0, 15),
              ("Security: " + std::to_string(c.Level) + "    ").substr(0, 15))
        << c.Name;
  }
  EXPECT_EQ(Received(), "");
}

TEST_F(SysopKeysTest, AltOSetsThePagingStatus) {
  struct Case {
    std::string Keys;
    uint8_t Status;
  };
  for (const Case& c :
       {Case{"h", kPageByHours}, Case{"O", kPageOff}, Case{"xn", kPageOn}, Case{"\x1b", kPageOn}}) {
    // The cases build on each other: escape changes nothing, so the last one finds the kPageOn
    // written by the case before it. That case also shows that a wrong key, x, is passed over.
    Press(Ext(kScanAltO) + c.Keys);
    EXPECT_EQ(ReadPageStatus(), c.Status) << c.Keys;
    EXPECT_TRUE(DoorState.LocalKeyQueue.empty());
    EXPECT_EQ(Row(24).substr(0, 9), "Anna Berg") << c.Keys;  // the page is back
  }
  EXPECT_EQ(Received(), "");
}

TEST_F(SysopKeysTest, WhileTheDoorRunsAltOAndAltSDoNothing) {
  DoorState.DoorRunning = true;
  // No keys are queued for a prompt, so a handler that opened one would end the test program
  // instead of returning.
  Press(Ext(kScanAltS));
  Press(Ext(kScanAltO));
  EXPECT_EQ(DoorState.ExitInfo.SecurityLevel, 100);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PageStat.RA"));
  EXPECT_EQ(Row(24).substr(0, 9), "Anna Berg");
}

TEST_F(SysopKeysTest, AltNTogglesSysopNextOnPageOne) {
  // Starting from page 3 shows that ALT-N itself brings up page 1, where the [SN] flag stands.
  ShowStatusPage(3);
  Press(Ext(kScanAltN));
  EXPECT_TRUE(DoorState.ExitInfo.SysopNextFlag);
  EXPECT_EQ(DoorState.ExitInfo.StatusLineMode, 1);
  EXPECT_EQ(Row(25).substr(38, 4), "[SN]");
  Press(Ext(kScanAltN));
  EXPECT_FALSE(DoorState.ExitInfo.SysopNextFlag);
  EXPECT_EQ(Row(25).substr(38, 4), "    ");

  // With a door running and the status line off, the flag still changes, but the line is not
  // switched on again.
  DoorState.DoorRunning = true;
  ShowStatusPage(10);
  Press(Ext(kScanAltN));
  EXPECT_TRUE(DoorState.ExitInfo.SysopNextFlag);
  EXPECT_EQ(DoorState.ExitInfo.StatusLineMode, 10);
}

// A door that leaves the status line on hands the page shown last back in
// the drop file, whichever key showed it.
TEST_F(SysopKeysTest, ThePageShownLastIsThePageHandedBack) {
  const struct {
    const char* name;
    uint8_t scan;
    int page;
  } cases[] = {
      {"ALT-N", kScanAltN, 1},
      {"cursor up", kScanCursorUp, 1},
      {"cursor down", kScanCursorDown, 1},
      {"F5", 63, 5},
      {"F10", 68, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Press(Ext(61));  // F3: page 3
    ASSERT_EQ(DoorState.ChosenStatusPage, 3);
    Press(Ext(c.scan));
    EXPECT_EQ(DoorState.ExitInfo.StatusLineMode, c.page);
    EXPECT_EQ(DoorState.ChosenStatusPage, c.page);
    // StatusLineMode follows what is on the screen, while ChosenStatusPage keeps what a key chose.
    // Blanking the rows by a direct call must change only the first.
    ShowStatusPage(kStatusPageOff);  // as the exit routine blanks the rows
    EXPECT_EQ(DoorState.ChosenStatusPage, c.page);
  }
}

TEST_F(SysopKeysTest, CursorKeysGiveAndTakeMinutes) {
  // The two counts move against each other, so their sum stays 65: 45 + 20, then 46 + 19 after one
  // key up, then 44 + 21 after two keys down.
  DoorState.ExitInfo.MinutesUsedToday = 20;
  ShowStatusPage(2);
  Press(Ext(kScanCursorUp));
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 46);
  EXPECT_EQ(DoorState.ExitInfo.MinutesUsedToday, 19);
  EXPECT_EQ(DoorState.ExitInfo.StatusLineMode, 1);
  Press(Ext(kScanCursorDown));
  Press(Ext(kScanCursorDown));
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 44);
  EXPECT_EQ(DoorState.ExitInfo.MinutesUsedToday, 21);
  EXPECT_EQ(Row(25).substr(22, 10), "44 mins   ");
}

TEST_F(SysopKeysTest, WithTheCursorSlotsEmptiedTheKeysReachTheDoor) {
  // An empty slot hands its key to the door. GetKey then gives it in two calls, first 0 and then
  // the scan code, and the minutes stay as they were.
  DoorState.SysopKeyTable[kScanCursorUp] = nullptr;
  DoorState.SysopKeyTable[kScanCursorDown] = nullptr;
  platform::QueueLocalKeys(Ext(kScanCursorUp) + Ext(kScanCursorDown));
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), kScanCursorUp);
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), kScanCursorDown);
  EXPECT_EQ(DoorState.ExitInfo.TimeLeft, 45);
}

std::vector<std::string> Displays;

TEST_F(SysopKeysTest, AltFunctionKeysShowFilesOrDoNothing) {
  // Stands in for the display of files and notes the name, the keys and the paging flag of each
  // call.
  DoorState.ShowDisplayFileHook = [](const std::string& name, const std::string& keys,
                                     uint8_t paged) -> uint8_t {
    Displays.push_back(name + "|" + keys + "|" + std::to_string(paged));
    return 0;
  };
  Displays.clear();
  // Index 2 belongs to ALT-F3. The blanks around the command and the leading # are removed, which
  // leaves the name NEWS; the command with ? and the empty one show no file.
  DoorState.ConfigRec.FunctionKeyCommands[2] = "  #NEWS ";
  DoorState.ConfigRec.FunctionKeyCommands[3] = "?ask first";
  Press(Ext(kScanAltF1 + 2));
  Press(Ext(kScanAltF1 + 3));
  Press(Ext(kScanAltF1 + 4));  // empty
  EXPECT_EQ(Displays, std::vector<std::string>{"NEWS|sS|1"});
  EXPECT_EQ(Received(), "");
}

TEST_F(SysopKeysTest, LineNoiseIsFiftyOneBytesMostlyControlsAndNeverACommand) {
  size_t controls = 0;
  // The noise depends on the seed, so fixed seeds make the same bytes in every run and the count
  // below cannot fail by chance.
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    std::string noise = LineNoise(seed);
    ASSERT_EQ(noise.size(), 51u);
    for (char c : noise) {
      auto b = static_cast<uint8_t>(c);
      EXPECT_EQ(std::string_view("\x01\x06\x0B\x0C\x11\x13\x16\x17\x18\x19\x1A`").find(c),
                std::string_view::npos)
          << int(b);
      EXPECT_LT(b, 255);
      // The blank, 32, counts as a control here. Of the 50 * 51 = 2550 bytes more than 510 must be
      // controls.
      if (b <= 32) ++controls;
    }
  }
  EXPECT_GT(controls, 50u * 51u / 5);  // a third of all bytes drawn, less the skipped ones
  EXPECT_NE(LineNoise(1), LineNoise(2));

  StartCall(CallerTerminal::Plain);
  // Installed after StartCall, so that ALT-G has its handler whatever the new call left in the
  // table.
  InstallSysopKeys();
  Press(Ext(kScanAltG));
  EXPECT_EQ(Received().size(), 51u);
}

TEST_F(SysopKeysTest, AltHInARemoteCallHangsUp) {
  // The same key in a local call ends the program, so the kind of call has to be set before the
  // key is pressed.
  DoorState.LocalCall = false;
  Press(Ext(kScanAltH));
  EXPECT_FALSE(CarrierPresent());  // also where nothing drops the carrier by itself
}

using SysopKeysDeathTest = SysopKeysTest;

// EXPECT_EXIT runs its statement in a child process. This test goes on after the first exit with
// its own state unchanged, and sets LocalCall itself before ALT-Q.
TEST_F(SysopKeysDeathTest, AltHInALocalCallAndAltQEndTheDoor) {
  DoorState.LocalCall = true;
  EXPECT_EXIT(Press(Ext(kScanAltH)), testing::ExitedWithCode(0), "");
  DoorState.LocalCall = false;
  EXPECT_EXIT(Press(Ext(kScanAltQ)), testing::ExitedWithCode(0), "");
}

// Runs as the child process ends and writes to standard error, the output EXPECT_EXIT matches;
// changes the child makes to DoorState are not visible in the test itself.
void ReportCall() {
  std::array<char, platform::kScreenColumns> row;
  fprintf(stderr, "security %d time %d [%.*s]\n", DoorState.ExitInfo.SecurityLevel,
          DoorState.ExitInfo.TimeLeft, 80, platform::RowText(0, row).data());
}

void ReportPrompt() {
  std::array<char, platform::kScreenColumns> row;
  // RowText counts rows from 0, so 23 is row 24, where the prompt stands. The precision ends the
  // output after 80 characters, so the text needs no closing zero.
  fprintf(stderr, "[%.*s]\n", 80, platform::RowText(23, row).data());
}

TEST_F(SysopKeysDeathTest, AltSShowsTheLevelAsItIsTyped) {
  // The keys run out inside the prompt: the program ends there with the
  // prompt on the screen.
  EXPECT_EXIT(
      {
        platform::AddExitProc(ReportPrompt);
        Press(Ext(kScanAltS) + "7");
      },
      testing::ExitedWithCode(100), "\\[Enter new security: 7_ +\\]");
}

TEST_F(SysopKeysDeathTest, AltLLocksTheCallerOutWithTextThirtySevenWithoutALockOutScreen) {
  // Both minute counts are set so that the report can show the whole remaining time taken away,
  // along with the security level.
  DoorState.ExitInfo.MinutesUsedToday = 10;
  DoorState.ExitInfo.TimeLeft = 40000;  // above 32767: still all taken
  // A local call: the screen shows what the caller would get.
  DoorState.LocalCall = true;
  EXPECT_EXIT(
      {
        platform::AddExitProc(ReportCall);
        Press(Ext(kScanAltL));
      },
      testing::ExitedWithCode(0),
      "security 0 time 0 \\[Sorry, but your access to this system has been suspended by the "
      "sysop\\. *\\]");
}

void ReportFirstRow() {
  std::array<char, platform::kScreenColumns> row;
  fprintf(stderr, "[%.*s]\n", 80, platform::RowText(0, row).data());
}

TEST_F(SysopKeysDeathTest, AltLShowsTheLockOutScreenAndLogsTheEnd) {
  // The real display routine is used here, so the lock-out text comes from LOCKOUT.ASC in HomeDir
  // and not from the built-in sentence.
  DoorState.ShowDisplayFileHook = DisplayFile;
  DoorState.HomeDir = dir_.string() + "/";
  DoorState.ConfigRec.LogFileName = (dir_ / "RA.LOG").string();
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the child process reads it.
  std::ofstream(dir_ / "LOCKOUT.ASC") << "Gesperrt.\r\n";
  // A local call: the screen shows what the caller would get.
  DoorState.LocalCall = true;
  EXPECT_EXIT(
      {
        platform::AddExitProc(ReportFirstRow);
        Press(Ext(kScanAltL));
      },
      testing::ExitedWithCode(0), "\\[Gesperrt\\. +\\]");
  // The child process wrote the log, and EXPECT_EXIT has waited for its end. Only the first line
  // is read, so the lock-out entry must be the first one; a missing file leaves the line empty and
  // the check fails.
  std::ifstream log(dir_ / "RA.LOG");
  std::string line;
  std::getline(log, line);
  EXPECT_NE(line.find("User disconnected after lockout message."), std::string::npos) << line;
}

}  // namespace
}  // namespace kit
