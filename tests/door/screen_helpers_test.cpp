// The selector bar, the line editor, the yes/no prompt and the pulsing and
// fading texts, on the local screen with queued keys.
#include "door/screen_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/poll_files.h"
#include "door/process_state.h"
#include "kit/bbs/door_state.h"
#include "kit/terminal/services.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/speaker.h"

namespace door {
namespace {

// An extended key is two bytes, a zero and a key code. The explicit length of 2 is needed because
// a string built from the bare literal would stop at the zero.
const std::string kUp("\0\x48", 2), kDown("\0\x50", 2), kLeft("\0\x4B", 2), kRight("\0\x4D", 2),
    kHome("\0\x47", 2), kEnd("\0\x4F", 2), kF1("\0\x3B", 2);

class ScreenHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    // The virtual clock makes pauses measurable to the millisecond, such as the exact 300 ms
    // expected of PulseText. TearDown gives the real clock back so that later tests don't run on
    // this one.
    platform::UseVirtualClock(platform::DateTime{1996, 3, 5, 2, 9, 5, 30, 0});
  }
  void TearDown() override { platform::UseRealClock(); }

  static std::string Row(int row) {
    // The platform counts rows from 0 and the tests from 1. The text is copied into a string
    // because the buffer it is read through ends with this function.
    std::array<char, platform::kScreenColumns> buffer;
    return std::string(platform::RowText(row - 1, buffer));
  }
  // 1-based, as the door counts.
  static platform::Cell At(int column, int row) {
    return platform::CellAt(platform::Screen, column - 1, row - 1);
  }
  static std::pair<int, int> Cursor() { return {platform::WhereX(), platform::WhereY()}; }
};

// The items step down diagonally from column 20, row 9 to column 24, row 13. Each has a position
// of its own, so a cursor or highlight on the wrong item shows up.
MenuBarRecord FiveItems() {
  MenuBarRecord bar;
  const char* texts[] = {" Eins ", " Zwei ", " Drei ", " Vier ", " Fuenf "};
  for (int i = 0; i < 5; ++i) {
    bar.Items[i] = texts[i];
    bar.ItemX[i] = static_cast<uint8_t>(20 + i);
    bar.ItemY[i] = static_cast<uint8_t>(9 + i);
  }
  bar.ItemCount = 5;
  bar.HotkeyEnds = true;
  return bar;
}

// Both items share row 5: " JA " covers columns 54 to 57 and " NEIN " starts at 59.
MenuBarRecord YesNo() {
  MenuBarRecord bar;
  bar.Items[0] = " JA ";
  bar.Items[1] = " NEIN ";
  bar.ItemX = {54, 59};
  bar.ItemY = {5, 5};
  bar.ItemCount = 2;
  bar.HotkeyEnds = true;
  return bar;
}

// One run of the bar: the item it starts on, the keys typed and the item it must return. Items
// count from 1, and 0 stands for Escape.
struct BarCase {
  const char* name;
  MenuBarRecord bar;
  uint8_t start;
  std::string keys;
  uint8_t result;
};

TEST_F(ScreenHelpersTest, SelectorBarFollowsItsKeys) {
  // Two items begin with A, which lets the cases tell a search from the current item onwards from
  // one that restarts at the top: "a" leads from item 1 to 3, and from 3 round to 1. HotkeyEnds is
  // off, so Enter is still needed after the letter.
  MenuBarRecord letters;
  letters.Items[0] = "Alpha";
  letters.Items[1] = "Beta";
  letters.Items[2] = "Apfel";
  letters.ItemX = {1, 1, 1};
  letters.ItemY = {5, 6, 7};
  letters.ItemCount = 3;
  letters.HotkeyEnds = false;
  const std::vector<BarCase> cases = {
      {"start past the items is item 1", FiveItems(), 7, "\r", 1},
      {"start 0 is item 1", FiveItems(), 0, "\r", 1},
      {"up from item 1 wraps to the last", FiveItems(), 1, kUp + "\r", 5},
      {"down from the last wraps to item 1", FiveItems(), 5, kDown + "\r", 1},
      {"right is down", FiveItems(), 2, kRight + "\r", 3},
      {"left is up", FiveItems(), 2, kLeft + "\r", 1},
      {"end on the last stays", FiveItems(), 5, kEnd + "\r", 5},
      {"home on item 1 stays", FiveItems(), 1, kHome + "\r", 1},
      {"home and end jump", FiveItems(), 3, kEnd + kHome + kDown + "\r", 2},
      {"other extended keys do nothing", FiveItems(), 3, kF1 + "\r", 3},
      {"escape gives 0", FiveItems(), 3, kDown + "\x1B", 0},
      {"space on JA chooses NEIN", YesNo(), 1, " ", 2},
      {"space on NEIN chooses JA", YesNo(), 2, " ", 1},
      {"J moves to JA without choosing", YesNo(), 2, "J" + kDown + "\r", 2},
      {"any letter moves to item 1", FiveItems(), 4, "x\r", 1},
      {"a hotkey searches onwards", letters, 1, "a\r", 3},
      {"and wraps to item 1", letters, 3, "a\r", 1},
      {"lower case counts as upper", letters, 2, "B\r", 2},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh set-up, so keys or screen contents of one can't leak into the
    // next.
    SetUp();
    platform::QueueLocalKeys(c.keys);
    uint8_t choice = c.start;
    EXPECT_EQ(RunMenuBar(c.bar, choice), c.result);
    // The choice is both input and output. It must agree with the return value, even when Escape
    // makes that 0.
    EXPECT_EQ(choice, c.result);
    // An empty queue shows that the bar ended on the last key and not before. In the case starting
    // on NEIN, J moves to JA, Down goes back to NEIN and Enter chooses 2; had J chosen at once,
    // two keys would be left over.
    EXPECT_FALSE(platform::LocalKeyPressed());
  }
}

TEST_F(ScreenHelpersTest, SelectorBarHighlightsTheCurrentItem) {
  MenuBarRecord bar = FiveItems();
  platform::QueueLocalKeys(kDown + kDown + "\r");
  uint8_t choice = 1;
  RunMenuBar(bar, choice);
  EXPECT_EQ(choice, 3);
  for (int item = 1; item <= 5; ++item) {
    int x = bar.ItemX[item - 1], y = bar.ItemY[item - 1];
    EXPECT_EQ(Row(y).substr(x - 1, bar.Items[item - 1].size()), bar.Items[item - 1]);
    // Two Down keys lead from item 1 to 3. That item alone may carry the highlight, which also
    // proves that items 1 and 2 were redrawn plain when the bar moved off them.
    uint8_t attr = item == 3 ? 0x1F : 0x0F;
    for (size_t i = 0; i < bar.Items[item - 1].size(); ++i) {
      EXPECT_EQ(At(x + static_cast<int>(i), y).Attr, attr) << "item " << item;
    }
  }
  // The cursor rests on the first cell of the chosen item, column 22 and row 11 for item 3.
  EXPECT_EQ(Cursor(), (std::pair{22, 11}));
}

TEST_F(ScreenHelpersTest, EscapeInABarShowsTheCursor) {
  // The cursor is hidden first, so the final check can pass only if it is shown again on the way
  // out.
  HideCursor();
  platform::QueueLocalKeys("\x1B");
  uint8_t choice = 2;
  MenuBarRecord bar = YesNo();
  EXPECT_EQ(RunMenuBar(bar, choice), 0);
  EXPECT_TRUE(platform::Screen.CursorVisible);
}

// One entry: the field's length, the keys, the text returned and the number of beeps. Refused keys
// are seen through the beeps, since they leave no mark in the text.
struct EditCase {
  const char* name;
  int maxLen;
  std::string keys;
  std::string entry;
  unsigned beeps;
};

// Tab pads with blanks to the next multiple of 5: "ab" grows to 5 and then to 10 characters before
// the x. It is refused near the end of the field, even where the stop itself would fit: with 7
// characters in a field of 12 it beeps although 10 is free. An empty field of 5 refuses it too.
TEST_F(ScreenHelpersTest, LineEditorTakesItsKeys) {
  const std::vector<EditCase> cases = {
      {"a third character beeps", 2, "abc\r", "ab", 1},
      {"an umlaut counts as a letter", 2, "a\x84\x81\r", "a\x84", 1},
      {"all German letters are taken", 7, "\x84\x94\x81\x8E\x99\x9A\xE1\r",
       "\x84\x94\x81\x8E\x99\x9A\xE1", 0},
      {"tab in a field of 5 beeps", 5, "\t\r", "", 1},
      {"tab after rubbing out gives five blanks", 10, "abc\b\b\b\t\r", "     ", 0},
      {"tab fills to the next multiple of 5", 20, "ab\t\tx\r", "ab        x", 0},
      {"tab near the end beeps", 12, "abcdefg\t\r", "abcdefg", 1},
      {"backspace on an empty entry beeps", 10, "\b\r", "", 1},
      {"delete rubs out like backspace", 10, "ab\x7F\r", "a", 0},
      {"the bar kills the line", 10, "ab|c\r", "c", 0},
      {"killing an empty line is quiet", 10, "|\r", "", 0},
      {"control characters beep", 10, "\x01x\r", "x", 1},
      {"an extended key beeps and enters nothing", 10, kUp + "a\r", "a", 1},
      {"a tilde is the last character taken", 10, "~\x80\r", "~", 1},
      {"an empty entry", 10, "\r", "", 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The set-up runs for each case so that the tones counted below belong to that case alone.
    SetUp();
    platform::QueueLocalKeys(c.keys);
    EXPECT_EQ(EditLine(10, 6, c.maxLen), c.entry);
    EXPECT_EQ(platform::Speaker.Tones, c.beeps);
    EXPECT_FALSE(platform::LocalKeyPressed());
  }
}

// The field covers columns 39 to 73. The cells on either side, 38 and 74, must keep the normal
// colour, and the backspace must leave a blank where the "s" stood.
TEST_F(ScreenHelpersTest, LineEditorDrawsItsFieldAndEchoes) {
  platform::QueueLocalKeys("Hans\b\r");
  EXPECT_EQ(EditLine(39, 6, 35), "Han");
  EXPECT_EQ(Row(6).substr(38, 35), "Han" + std::string(32, ' '));
  for (int x = 39; x < 39 + 35; ++x) EXPECT_EQ(At(x, 6).Attr, 0x1F) << x;
  EXPECT_EQ(At(38, 6).Attr, 0x07);
  EXPECT_EQ(At(74, 6).Attr, 0x07);
  EXPECT_EQ(Cursor(), (std::pair{1, 7}));
  EXPECT_EQ(kit::LocalAttr(), 0x07);
  EXPECT_FALSE(platform::Screen.CursorVisible);
}

TEST_F(ScreenHelpersTest, LineEditorShowsTheQuestionUntilTheFirstKey) {
  Question.QuestionText[0] = "Wer soll Kanzler werden?";
  Session.EditShowQuestion = true;
  platform::QueueLocalKeys("X\r");
  EXPECT_EQ(EditLine(1, 10, 75), "X");
  // The question shown in the field is longer than the entry. The blanks after the X prove that
  // the first key wiped it, as typing over it would have left "Xer s".
  EXPECT_EQ(Row(10).substr(0, 5), "X    ");
  EXPECT_FALSE(Session.EditShowQuestion);
}

TEST_F(ScreenHelpersTest, LineEditorAccepts78CharactersOfAMessage) {
  // From column 2 a field of 78 ends at column 79. The 79th character is one too many and gives
  // the single beep.
  platform::QueueLocalKeys(std::string(79, 'm') + "\r");
  EXPECT_EQ(EditLine(2, 20, 78), std::string(78, 'm'));
  EXPECT_EQ(platform::Speaker.Tones, 1u);
}

// Of 102400 characters 20 fit, and the other 102380 must share one beep. At 20 ms each, separate
// beeps would hold up the editor for more than half an hour.
TEST_F(ScreenHelpersTest, APastePastAFullFieldBeepsOnceAndGoesAtOnce) {
  platform::QueueLocalKeys(std::string(100 * 1024, 'p') + "\r");
  int64_t start = platform::NowMs();
  EXPECT_EQ(EditLine(2, 20, 20), std::string(20, 'p'));
  EXPECT_EQ(platform::Speaker.Tones, 1u);
  EXPECT_LT(platform::NowMs() - start, 100);
}

// The key is the one Session.LastKey must hold afterwards: the upper-case letter of the answer,
// even when Enter took the default or the letter was typed in lower case.
struct YesNoCase {
  Language language;
  bool defaultYes;
  std::string keys;
  char key;
  std::string shown;
};

// The other language's yes key counts for nothing. In German "y" is passed over and Enter then
// takes the default No; in English "j" is passed over and Enter takes the default Yes.
TEST_F(ScreenHelpersTest, YesNoPromptWaitsForTheLanguagesKeys) {
  const Language de = Language::German, en = Language::English;
  const std::vector<YesNoCase> cases = {
      {de, false, "\r", 'N', "Nein"},  {de, false, "j", 'J', "Ja"},
      {de, false, "x\r", 'N', "Nein"}, {de, true, "\r", 'J', "Ja"},
      {de, true, "qn", 'N', "Nein"},   {de, true, kUp + "J", 'J', "Ja"},
      {de, false, "y\r", 'N', "Nein"}, {en, false, "\r", 'N', "No"},
      {en, false, "y", 'Y', "Yes"},    {en, true, "j\r", 'Y', "Yes"},
      {en, true, "n", 'N', "No"},
  };
  for (const YesNoCase& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    Session.ScreenLanguage = c.language;
    kit::MoveCursor(5, 3);
    platform::QueueLocalKeys(c.keys);
    EXPECT_EQ(AskYesNo(c.defaultYes), c.key == 'J' || c.key == 'Y');
    EXPECT_EQ(Session.LastKey, c.key);
    // The prompt starts at column 5, which is offset 4. Five characters are compared, so the
    // answer must be followed by blanks whatever its length.
    EXPECT_EQ(Row(3).substr(4, 5), (c.shown + "    ").substr(0, 5));
    EXPECT_EQ(Cursor(), (std::pair{1, 4}));
  }
}

TEST_F(ScreenHelpersTest, TitleBarInColour) {
  DrawTitleBar(true);
  EXPECT_EQ(Row(1), std::string(80, '\xC4'));
  EXPECT_EQ(Row(2).substr(0, 71), kGermanTexts.TitleBanner);
  // The program's name fills columns 16 to 31 of row 2, which is why the colour check below looks
  // at column 16.
  EXPECT_EQ(Row(2).substr(15, 16), "Plebiscan v1.0b3");
  EXPECT_EQ(Row(3), std::string(80, '\xC4'));
  EXPECT_EQ(At(1, 1).Attr, 0x01);
  EXPECT_EQ(At(80, 3).Attr, 0x01);
  EXPECT_EQ(At(16, 2).Attr, 0x0A);
  EXPECT_EQ(Cursor(), (std::pair{1, 4}));
  EXPECT_EQ(kit::LocalAttr(), 0x07);
}

// Row 20 as the program ends, for the fading banners.
void TellRow20() {
  // The platform's row 19 is row 20 as the tests count. The text goes to standard error because
  // that is the output a death test compares with its pattern.
  std::array<char, platform::kScreenColumns> row;
  std::fprintf(stderr, "[%s]\n", std::string(platform::RowText(19, row)).c_str());
}

// The banners as the screens show them, spelt out here: their texts and
// lengths place the rest of each screen.
TEST_F(ScreenHelpersTest, BannersHaveTheirLengths) {
  DrawTitleBar(true);
  EXPECT_EQ(Row(2).substr(0, 72),
            "               Plebiscan v1.0b3   Freeware (c) 2026 vom Plebiscan-Team  ");
  // The call ends the program, so it runs in a child process, where the exit procedure prints the
  // row as it last stood. The banner starts at column 10, after 9 blanks; its 59 characters and 12
  // more blanks complete the 80 columns, so a banner of another length fails.
  EXPECT_EXIT(
      {
        platform::AddExitProc(TellRow20);
        FadeOutAndEnd(kGermanTexts.ConfigBanner, 10, 20);
      },
      ::testing::ExitedWithCode(0),
      "\\[ {9}Plebiscan - Eine Freeware-Door \\(c\\) 2026  \xB4 Plebiscan-Team \xC3 {12}\\]");
  EXPECT_EXIT(
      {
        platform::AddExitProc(TellRow20);
        FadeOutAndEnd(kGermanTexts.DropFileBanner, 10, 20);
      },
      ::testing::ExitedWithCode(0),
      "\\[ {9} Plebiscan v1\\.0b3  Eine Freeware-Door \\(c\\) 2026 Plebiscan-Team {10}\\]");
}

// Without colour the bar is drawn in whatever colour is set, here 12, seen as 0x0C. The colour in
// force afterwards is still the normal 0x07 and not the one set before.
TEST_F(ScreenHelpersTest, TitleBarWithoutColourKeepsTheColour) {
  kit::SetForeground(12);
  DrawTitleBar(false);
  EXPECT_EQ(At(1, 1).Attr, 0x0C);
  EXPECT_EQ(At(16, 2).Attr, 0x0C);
  EXPECT_EQ(kit::LocalAttr(), 0x07);
}

// The x must not end the wait; Enter does and is left in Session.LastKey. The elapsed time can be
// compared exactly because the clock is virtual.
TEST_F(ScreenHelpersTest, PulseTextWaitsForEnter) {
  platform::QueueLocalKeys("x\r");
  int64_t before = platform::NowMs();
  PulseText("Bitte druecken Sie <RETURN>", 25, 18, false, true);
  EXPECT_EQ(platform::NowMs() - before, 300);
  EXPECT_EQ(Row(18).substr(24, 27), "Bitte druecken Sie <RETURN>");
  EXPECT_EQ(At(25, 18).Attr, 0x0F);
  EXPECT_EQ(Session.LastKey, '\r');
  EXPECT_FALSE(platform::Screen.CursorVisible);
}

// With no key queued and no wait asked for, the call returns alone and leaves the cursor at the
// start of the next row.
TEST_F(ScreenHelpersTest, PulseTextWithoutWaitEndsEachLine) {
  PulseText("Danke", 1, 2, false, false);
  EXPECT_EQ(Row(2).substr(0, 6), "Danke ");
  EXPECT_EQ(At(1, 2).Attr, 0x0F);
  EXPECT_EQ(Cursor(), (std::pair{1, 3}));
  EXPECT_FALSE(platform::LocalKeyPressed());
}

TEST_F(ScreenHelpersTest, PulseTextCanEndTheProgram) {
  // The fourth argument makes the call end the program, with exit code 0. The empty pattern
  // accepts any error output.
  EXPECT_EXIT(PulseText("Ende", 1, 1, true, false), ::testing::ExitedWithCode(0), "");
}

TEST_F(ScreenHelpersTest, FadingBannerEndsTheProgram) {
  EXPECT_EXIT(FadeOutAndEnd(kGermanTexts.ConfigBanner, 10, 20), ::testing::ExitedWithCode(0), "");
}

// A frequency of 0 afterwards shows that the tone was switched off again and doesn't go on
// sounding.
TEST_F(ScreenHelpersTest, BeepIs1500HzFor20Ms) {
  Beep();
  EXPECT_EQ(platform::Speaker.Tones, 1u);
  EXPECT_EQ(platform::Speaker.LastToneMs, 20);
  EXPECT_EQ(platform::Speaker.Frequency, 0u);
}

}  // namespace
}  // namespace door
