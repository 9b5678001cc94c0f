// Text codes in the door's output: backtick codes, ^F and ^K fields and
// the single control codes, as the caller and the local screen get them.
#include "kit/terminal/text_codes.h"

#include <filesystem>
#include <fstream>

#include "kit/terminal/caller_line.h"
#include "kit/terminal/services.h"
#include "kit/terminal/text_device.h"
#include "platform/speaker.h"
#include "tests/scratch_dir.h"

namespace kit {
namespace {

// Checks how codes embedded in the door's text turn into caller bytes, local screen contents,
// colours and actions. Tests on the CallerLine fixture push text through Write and compare
// Received with Row, the cursor and the attribute. One test feeds ExpandTextCode byte by byte and
// looks at the effects it hands back, with nothing carried out. Display files and commands go
// through hooks in DoorState, which the tests replace with recorders. Unfinished codes are kept
// between writes, so a code left open would change what the next Write does.
class TextCodesTest : public CallerLine {};

TEST_F(TextCodesTest, BacktickCodes) {
  struct Case {
    std::string Text;
    std::string Caller;  // bytes received
    std::string Shown;   // local row 1
    int Column;          // local cursor afterwards
    uint8_t Attr;        // local colour afterwards
  };
  // Something that fails to form a known code comes out as text, backtick included. Colours
  // combine: `F14: and then `B1: give 1 * 16 + 14, or 0x1E. Column moves are relative and held to
  // the screen, so `X+5: from column 1 puts the x in column 6, and `X-100: ends in column 1.
  const Case cases[] = {
      {"``", "`", "`", 2, 7},
      {"`Q", "`Q", "`Q", 3, 7},
      {"a `5 b", "a `5 b", "a `5 b", 7, 7},
      {"`AZ", "`AZ", "`AZ", 4, 7},
      {"`A1x", "`A1x", "`A1x", 5, 7},
      {"`a12:x", "\x1b[1;31mx", "x", 2, 12},
      {"`A12:x", "\x1b[1;31mx", "x", 2, 12},
      {"`F14:`B1:y", "\x1b[1;33m\x1b[44my", "y", 2, 0x1E},
      {"`F15:`L:z", "\x1b[1m\x1b[0mz", "z", 2, 7},
      {"`H:", "\x1b[1m", "", 1, 15},
      {"ab`C:cd", "abcd", "abcd", 5, 7},
      {"`X+5:x", "\x1b[5Cx", "     x", 7, 7},
      {"         `X-100:x", "         \x1b[Hx", "x", 2, 7},
      {"`G20,8:", "\x1b[8;20H", "", 20, 7},
      {"`G5:", "", "", 1, 7},  // no comma: the numbers count as 0, so (1,1)
      {"`D196,4:", "\xC4\xC4\xC4\xC4", "\xC4\xC4\xC4\xC4", 5, 7},
      {"abc\r`E:", "abc\r\x1b[K", "", 1, 7},
      // Longer than any code: text, never a code with its last digit lost.
      {"`X00000005:x", "`X00000005:x", "`X00000005:x", 13, 7},
      {"ab`G-80,-25:x", "ab\x1b[Hx", "xb", 2, 7},
  };
  for (const Case& c : cases) {
    StartCall(CallerTerminal::Ansi);
    Write(c.Text);
    EXPECT_EQ(Received(), c.Caller) << c.Text;
    EXPECT_EQ(Row(1), c.Shown) << c.Text;
    // The table has no row field, as this is the one case that leaves row 1.
    if (c.Text.starts_with("`G20")) {
      EXPECT_EQ(WhereRow(), 8);
    }
    EXPECT_EQ(WhereColumn(), c.Column) << c.Text;
    EXPECT_EQ(LocalAttr(), c.Attr) << c.Text;
    TearDown();
  }
}

TEST_F(TextCodesTest, ARepeatCodeRepeatsAtMost255Times) {
  // Counts are held to 0 through 255, so 9999 gives 255 characters and -3 gives none.
  Write("`D65,9999:");
  EXPECT_EQ(Received(), std::string(255, 'A'));
  Write("`D65,-3:");
  EXPECT_EQ(Received(), "");
}

TEST_F(TextCodesTest, ACodeMaySpanWrites) {
  Write("`F1");
  Write("4:x");
  EXPECT_EQ(Received(), "\x1b[1;33mx");
}

TEST_F(TextCodesTest, APlainCallerKeepsItsColourButTheLocalScreenFollowsF) {
  StartCall(CallerTerminal::Plain);
  // For a plain caller `A leaves even the local colour alone, while `F and the ^K colour change it
  // locally. RemoteAttr stays 7 because no colour bytes are sent.
  Write("`A14:a");
  EXPECT_EQ(LocalAttr(), 7);
  Write("`F14:b");
  EXPECT_EQ(LocalAttr(), 14);
  Write("\x0b[1F");
  EXPECT_EQ(LocalAttr(), 0x1F);
  EXPECT_EQ(Received(), "ab");
  EXPECT_EQ(DoorState.RemoteAttr, 7);
}

TEST_F(TextCodesTest, ControlKColourForAnAnsiCaller) {
  Write("\x0b[1fx");
  EXPECT_EQ(Received(), "\x1b[1;44mx");
  EXPECT_EQ(LocalAttr(), 0x1F);
}

TEST_F(TextCodesTest, CallerAndSystemFields) {
  ExitInfoRecord& e = DoorState.ExitInfo;
  e.UserName = "Anna Berg";
  e.UserLocation = "Bremen";
  e.SecurityLevel = 25;
  e.TimeLeft = 42;
  e.UserAttr1 = 0x08;
  e.UploadCount = 3;
  e.DownloadCount = 9;
  e.UserFlags = {0x81, 0, 0, 0};
  DoorState.NodeNumber = 3;
  struct Case {
    std::string Text, Shown;
  };
  // A literal is split where the letter after the control byte is a hex digit, since "\x06A" would
  // be read as a single escape. ^F and ^K have separate tables: O is the security level after ^F
  // but the time left after ^K. Flag byte 0x81 prints as X------X, highest bit first. The day and
  // time rest on the fixture's clock.
  const Case cases[] = {
      {"\x06"
       "A",
       "Anna Berg"},
      {"\x06"
       "a",
       "Anna Berg"},
      {"\x06W", "Anna"},
      {"\x06"
       "B",
       "Bremen"},
      {"\x06"
       "C",
       "Unknown"},
      {"\x06O", "25"},
      {"\x06X", "ON"},
      {"\x06Y", "OFF"},
      {"\x06?", "2"},
      {"\x06H", "X------X"},
      {"\x06"
       "7",
       ""},
      {"\x06"
       "9",
       ""},
      {"\x0bO", "42"},
      {"\x0bW", "03"},
      {"\x0bN", "00"},
      {"\x0bo", ""},
      {"\x0b]065", "WARNING -- Time remaining:"},
      {"\x0bG", "Tuesday"},
      {"\x0bS", "Tue"},
      {"\x0bI", "10:00"},
  };
  for (const Case& c : cases) {
    // Only the local row is compared, so clearing the local screen and homing its cursor is enough
    // between cases.
    platform::ResetLocalScreen();
    Write(c.Text);
    EXPECT_EQ(Row(1), c.Shown) << c.Text.substr(1);
  }
}

TEST_F(TextCodesTest, MessageBaseAndGroupFiles) {
  tests::ScratchDir scratch("plebiscan-codes");
  std::string dir = scratch.Path().string();
  std::string d = scratch.Slash();
  // Three 16-bit numbers, low byte first: 1, 9 and 5, printed by ^KD, ^KE and ^KC. The length is
  // given because the zero bytes would end a C string.
  std::ofstream(d + "MSGINFO.BBS", std::ios::binary).write("\x01\x00\x09\x00\x05\x00", 6);
  // The user count comes from the file's size: 2032 bytes count as 2 users, 1016 bytes each.
  std::ofstream(d + "users.bbs", std::ios::binary) << std::string(2032, 'u');
  // Two records of 153 bytes. Group 2 is the second, at offset 153, with the name's length at byte
  // 2 and its text from byte 3.
  std::string groups(2 * 153, '\0');
  groups[153 + 2] = 5;
  groups.replace(153 + 3, 5, "Spiel");
  std::ofstream(d + "FGROUPS.RA", std::ios::binary) << groups;
  DoorState.ConfigRec.MessageBaseDir = dir;
  DoorState.StartDir = "/nonexistent/";
  DoorState.SystemDir = d;
  DoorState.ExitInfo.FileGroup = 2;
  DoorState.ExitInfo.MessageGroup = 1;
  Write(
      "\x0b"
      "D,\x0b"
      "E,\x0b"
      "C,\x0bH,\x06#,\x06)|");
  EXPECT_EQ(Row(1), "1,9,5,2,Spiel,|");
  // With the directory gone both numbers print as 0 and nothing fails.
  DoorState.ConfigRec.MessageBaseDir = "/nonexistent";
  platform::ResetLocalScreen();
  Write(
      "\x0b"
      "D\x0bH");
  EXPECT_EQ(Row(1), "00");
}

// The interpreter alone: what each code prints and what it asks the
// pipeline to do, with no screen or line behind it.
TEST(TextCodeInterpreterTest, CodesAreHandedBackAsEffects) {
  ResetKitState();
  // Without this permission ^X and its command come out as text, not as a RunCommand effect.
  DoorState.ConfigRec.CommandCodeAllowed = true;
  const platform::LocalScreen blank = platform::Screen;
  struct Effect {
    TextCodeEffect Kind;
    std::string Argument;
    uint8_t Colour = 0;
    bool operator==(const Effect&) const = default;
  };
  struct Case {
    std::string Text;
    std::string Printed;
    std::vector<Effect> Effects;
  };
  using E = TextCodeEffect;
  // Names and commands run up to the | and are handed back without it; backtick codes lose their
  // backtick and colon. An unknown code such as `Q is printed, while ^Z vanishes.
  const Case cases[] = {
      {"a\x01"
       "b",
       "ab",
       {{E::WaitForEnter, ""}}},
      {"\x17\a", "", {{E::PauseASecond, ""}, {E::Bell, ""}}},
      {"x\x0b!NEWS|y", "xy", {{E::ShowDisplayFile, "NEWS"}}},
      {"\x18"
       "dir /w|",
       "",
       {{E::RunCommand, "dir /w"}}},
      {"`G20,8:`s:", "", {{E::BacktickCommand, "G20,8"}, {E::BacktickCommand, "s"}}},
      {"\x0b[1F\x0b\\\x0bX",
       "",
       {{E::SetColour, "", 0x1F}, {E::ClearToEndOfLine, ""}, {E::DropCarrier, ""}}},
      // A backtick code inside a name acts at once; the name goes on.
      {"\x0b!NE`H:WS|", "", {{E::BacktickCommand, "H"}, {E::ShowDisplayFile, "NEWS"}}},
      {"`Q\x1a", "`Q", {}},
  };
  for (const Case& c : cases) {
    // The state lives across the bytes of one case, because a code is gathered over several calls,
    // and starts fresh for the next.
    TextCodeState codes;
    std::string printed;
    std::vector<Effect> effects;
    for (char b : c.Text) {
      TextCodeOutput out = ExpandTextCode(codes, static_cast<uint8_t>(b));
      printed += out.Text;
      if (out.Effect != E::None) effects.push_back({out.Effect, out.Argument, out.Colour});
    }
    EXPECT_EQ(printed, c.Printed) << c.Text;
    EXPECT_TRUE(effects == c.Effects) << c.Text;
    EXPECT_TRUE(TextCodesIdle(codes)) << c.Text;
  }
  // Nothing was carried out: the local screen is as the reset left it.
  EXPECT_TRUE(platform::Screen.Cells == blank.Cells);
  EXPECT_EQ(platform::Screen.TextAttr, blank.TextAttr);
  EXPECT_EQ(platform::Screen.CursorX, blank.CursorX);
  EXPECT_EQ(platform::Screen.CursorY, blank.CursorY);
}

// The hooks' lambdas capture nothing, so their record has to live outside the tests. Each test
// clears it first.
std::vector<std::string> shown;

TEST_F(TextCodesTest, DisplayFileAndCommandCodes) {
  shown.clear();
  DoorState.ShowDisplayFileHook = [](const std::string& name, const std::string& keys,
                                     uint8_t mode) -> uint8_t {
    shown.push_back(name + "/" + keys + "/" + std::to_string(mode));
    return 0;
  };
  DoorState.RunCommandHook = [](const std::string& command) { shown.push_back("run " + command); };
  Write(
      "a\x0b!NEWS|b\x18"
      "echo|c");
  // Before this, NEWS was shown with abort keys sS and mode 1, and ^X came out as the text
  // "echo|". Inside a display file the nested one gets no keys of its own and takes over mode 2.
  DoorState.DisplayActive = true;
  DoorState.DisplayMode = 2;
  DoorState.ConfigRec.CommandCodeAllowed = true;
  Write(
      "\x0b!INNER|\x18"
      "dir /w|d");
  EXPECT_EQ(shown, (std::vector<std::string>{"NEWS/sS/1", "INNER//2", "run dir /w"}));
  EXPECT_EQ(Row(1), "abecho|cd");
}

TEST_F(TextCodesTest, ADisplayFileThatShowsItselfEnds) {
  shown.clear();
  DoorState.ShowDisplayFileHook = [](const std::string& name, const std::string&,
                                     uint8_t) -> uint8_t {
    shown.push_back(name);
    Write("\x0b!LOOP|");
    return 0;
  };
  Write("\x0b!LOOP|after");
  // The hook writes the same code again, so each showing starts another inside it until the
  // eighth, whose code is ignored. The text after the outermost code still prints.
  EXPECT_EQ(shown.size(), 8u);
  EXPECT_EQ(Row(1), "after");
  // A second round reaches 8 again, which shows that the nesting count went back to zero.
  shown.clear();
  Write("\x0b!LOOP|");
  EXPECT_EQ(shown.size(), 8u);
}

TEST_F(TextCodesTest, BellReachesOnlyTheCallerAndOtherControlsAct) {
  platform::ResetSpeaker();
  Write(
      "a\ab\x1a"
      "c");
  EXPECT_EQ(Received(), "a\abc");
  EXPECT_EQ(Row(1), "abc");
  EXPECT_EQ(platform::Speaker.Bells, 0u);
  // Typed ahead so that ^A finds its Enter at once. It swallows the x as well.
  CallerTypes("x\r");
  Write("<\x01>");
  EXPECT_EQ(Received(), "<>");
  EXPECT_FALSE(PollInput());  // the Enter and the key before it were taken
}

TEST_F(TextCodesTest, ControlWPausesOneSecond) {
  LineInUse = false;  // no descriptor to wait on: the clock just moves
  int64_t start = platform::NowMs();
  Write("\x17");
  // At about 54.9 ms a tick, 18 ticks are some 989 ms, so a bound of 1000 would fail.
  EXPECT_GE(platform::NowMs() - start, 980);  // 18 ticks
}

TEST_F(TextCodesTest, CallerTextPrintsExactlyAsTyped) {
  // Control bytes become spaces and the letters after them stay: ^K X ^F A ^A ! prints as " X A
  // !". Backticks come out as typed, even the doubled pair, because EscapeCallerText doubles each
  // one before the codes are read.
  const std::string typed =
      "`F12:rot`S: ``\x0bX\x06"
      "A\x01!";
  WriteCallerText(typed);
  EXPECT_EQ(Received(), "`F12:rot`S: `` X A !");
  EXPECT_EQ(Row(1), "`F12:rot`S: `` X A !");
  EXPECT_EQ(LocalAttr(), 7);
  EXPECT_TRUE(OutputStagesIdle());
  EXPECT_EQ(EscapeCallerText("a`b"), "a``b");
  DoorState.KitActive = false;
  platform::ResetLocalScreen();
  WriteCallerText("`F12:");
  EXPECT_EQ(Row(1), "`F12:");  // the local screen alone shows no codes anyway
}

}  // namespace
}  // namespace kit
