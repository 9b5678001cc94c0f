// Display files: the search over directories and extensions as a table of
// hand-made directories, and what a caller on a real socket receives of a
// display with paging, the "more" prompt, hot keys and nesting.
#include "kit/terminal/display_file.h"

#include <sys/stat.h>

#include <optional>

#include "kit/bbs/language.h"
#include "kit/bbs/language_choice.h"
#include "kit/terminal/line.h"
#include "kit/terminal/services.h"
#include "platform/dos_error.h"
#include "tests/kit/bbs/bbs_files_fixture.h"
#include "tests/kit/terminal/reading_caller.h"

namespace kit {
namespace {

using bbs_test::RalFile;

// A started kit with a caller who reads everything as it comes.
class DisplayFileTest : public bbs_test::BbsFilesTest {
 protected:
  // The base class has to run first, as the directories are made under its Root. The four
  // directories stand for the places a display is looked for, and each gets its own DoorState
  // field except "cur", which becomes the process's current directory.
  void SetUp() override {
    BbsFilesTest::SetUp();
    for (const char* dir : {"lang", "home", "cur", "text"}) {
      std::filesystem::create_directories(Root / dir);
    }
    DoorState.LanguageRec.DisplayDir = (Root / "lang").string();
    DoorState.HomeDir = (Root / "home").string() + "/";
    DoorState.ConfigRec.TextFilesDir = (Root / "text").string();
    // The current directory belongs to the whole process, so the old one is kept for TearDown to
    // put back.
    kept_ = std::filesystem::current_path();
    std::filesystem::current_path(Root / "cur");

    caller_.emplace();
    DoorState.KitActive = true;
    DoorState.AnsiOn = true;
    DoorState.ExitInfo.ScreenLines = 24;
    // A display code inside a text reaches DisplayFile through this hook; the nesting test depends
    // on it.
    DoorState.ShowDisplayFileHook = DisplayFile;
  }
  void TearDown() override {
    caller_.reset();
    CloseLanguage();
    std::filesystem::current_path(kept_);
    BbsFilesTest::TearDown();
  }

  std::string Caller() { return caller_->Received(); }
  void CallerTypes(std::string_view bytes) { caller_->Types(bytes); }
  // The search tests care only whether a file exists, so one character of content is enough.
  void Make(const std::string& path, std::string_view text = "x") {
    WriteText((Root / path).string(), text);
  }
  // Lines "Zeile 1" to "Zeile n", each with CR LF.
  static std::string Lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "Zeile " + std::to_string(i) + "\r\n";
    return text;
  }

  std::filesystem::path kept_;
  // Optional so that the caller can be made late in SetUp and dropped first in TearDown.
  std::optional<ReadingCaller> caller_;
};

enum Terminal { Plain, Ansi, Avatar, Rip };

// One row of the search table: the files that exist, the caller's terminal and the one file that
// must be chosen. An empty Asked stands for the full path of text/SUB, which is not known before
// the scratch directory exists.
struct SearchCase {
  const char* Name;
  Terminal Caller;
  std::vector<std::string> Files;  // made in the scratch directories
  std::string Shown;               // the file found, "" for none
  std::string Asked = "NAME";
};

// The rows pin down two orders. Among directories, home comes before the current directory and
// that before the text files; among extensions, RIP comes before RDU and RDU before ANS for
// callers who can show them. A plain caller with an RDU file in lang alone gets nothing, yet an
// RDU file in home is shown to him.
const SearchCase kSearches[] = {
    {"plain caller with only an rdu file in the language's directory",
     Plain,
     {"lang/NAME.RDU"},
     ""},
    {"plain caller gets the language's asc file",
     Plain,
     {"lang/NAME.RDU", "lang/NAME.ASC"},
     "lang/NAME.ASC"},
    {"ansi caller gets the rdu file before the ans file",
     Ansi,
     {"lang/NAME.ANS", "lang/NAME.RDU"},
     "lang/NAME.RDU"},
    {"ansi caller gets the ans file", Ansi, {"lang/NAME.ANS", "lang/NAME.ASC"}, "lang/NAME.ANS"},
    {"rip caller gets the rip file over the rdu file",
     Rip,
     {"lang/NAME.RDU", "lang/NAME.RIP"},
     "lang/NAME.RIP"},
    {"avatar caller gets the avt file",
     Avatar,
     {"lang/NAME.ANS", "lang/NAME.AVT"},
     "lang/NAME.AVT"},
    {"plain caller: a later directory replaces the language's rdu file",
     Plain,
     {"lang/NAME.RDU", "home/NAME.RDU"},
     "home/NAME.RDU"},
    {"the door's directory", Ansi, {"home/NAME.ANS", "cur/NAME.ANS"}, "home/NAME.ANS"},
    {"the current directory", Ansi, {"cur/NAME.ASC", "text/NAME.ASC"}, "cur/NAME.ASC"},
    {"the text files directory", Avatar, {"text/NAME.AVT"}, "text/NAME.AVT"},
    {"the name alone in the current directory", Plain, {"cur/NAME"}, "cur/NAME"},
    {"names are looked up ignoring case", Ansi, {"home/name.ans"}, "home/name.ans"},
    {"a name with a dot is opened as it is",
     Ansi,
     {"cur/LOGO.TXT", "cur/LOGO.TXT.ANS"},
     "cur/LOGO.TXT",
     "LOGO.TXT"},
    {"a path is opened as it is", Ansi, {"text/NEWS.ANS", "text/SUB"}, "text/SUB", ""},
    {"nothing anywhere", Ansi, {"lang/OTHER.ANS"}, ""},
};

// Joins the fixture with a table row, so each row runs with fresh directories and a fresh caller.
class SearchTable : public DisplayFileTest, public testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTable, FindsTheFileThatSuitsTheCaller) {
  const SearchCase& c = GetParam();
  SCOPED_TRACE(c.Name);
  DoorState.AnsiOn = c.Caller != Plain;  // RIP terminals speak ANSI too
  DoorState.AvatarOn = c.Caller == Avatar;
  DoorState.ExitInfo.RipMode = c.Caller == Rip;
  // Each file is made only now, so nothing from another row can be found.
  for (const std::string& file : c.Files) Make(file);
  std::string asked = c.Asked.empty() ? (Root / "text/SUB").string() : c.Asked;
  platform::File found = FindDisplayFile(asked);
  if (c.Shown.empty()) {
    EXPECT_FALSE(found.IsOpen());
    // The search and the display must agree: when no file is found, DisplayFile reports that and
    // leaves no display active.
    EXPECT_EQ(DisplayFile(asked, "", 0), kDisplayNotFound);
  } else {
    ASSERT_TRUE(found.IsOpen());
    // Both paths are normalised because the search may spell the same file differently, for
    // example with a doubled slash.
    EXPECT_EQ(std::filesystem::weakly_canonical(found.Path()),
              std::filesystem::weakly_canonical(Root / c.Shown));
  }
  EXPECT_FALSE(DoorState.DisplayActive);
}

INSTANTIATE_TEST_SUITE_P(Places, SearchTable, testing::ValuesIn(kSearches));

TEST_F(DisplayFileTest, TheNameAloneIsNoProgramAndNoDirectory) {
  Make("cur/PLEBISC");
  // The execute bit is what makes the difference: a bare NAME without it is found in the table
  // above.
  chmod((Root / "cur/PLEBISC").c_str(), 0755);
  EXPECT_FALSE(FindDisplayFile("PLEBISC").IsOpen());
  // The name matches in full, extension included, but it is a directory and must be passed over.
  std::filesystem::create_directories(Root / "home/MENU.ANS");
  EXPECT_FALSE(FindDisplayFile("MENU").IsOpen());
}

TEST_F(DisplayFileTest, AFileIsShownToTheCallerAsItIs) {
  Make("home/NEWS.ANS", "\x1b[1;33mNeu\r\n`F12:rot");
  EXPECT_EQ(DisplayFile("NEWS", "", 0), kDisplayShown);
  // `F12: selects light red. The caller is already bold from the 1;33 before it, so only the
  // colour 31 has to be sent.
  EXPECT_EQ(Caller(), "\x1b[1;33mNeu\r\n\x1b[31mrot");
  EXPECT_FALSE(DoorState.DisplayActive);
  EXPECT_TRUE(DoorState.AbortKeys.empty());
}

const std::string kPrompt = "Continue? [Yes/no/=]";
// Wipes the prompt one character at a time: back, space, back. The count 20 is the length of
// kPrompt and has to change with it.
std::string Erase() {
  std::string erase;
  for (int i = 0; i < 20; ++i) erase += "\b \b";
  return erase;
}

TEST_F(DisplayFileTest, APageEndsAfterTwentyThreeLinesWithScreenLinesTwentyFour) {
  Make("home/LONG.ASC", Lines(1, 50));
  DoorState.LocalKeyQueue = "\r\r";
  EXPECT_EQ(DisplayFile("LONG", "", 1), kDisplayShown);
  EXPECT_EQ(Caller(),
            Lines(1, 23) + kPrompt + Erase() + Lines(24, 46) + kPrompt + Erase() + Lines(47, 50));
  // Rows of 80 characters without line ends are rows all the same; the
  // count of the first begins at column 1, so it ends a character early.
  std::string rows(30 * 80, '*');
  Make("home/ROWS.ASC", rows);
  DoorState.LocalKeyQueue = "\r";
  EXPECT_EQ(DisplayFile("ROWS", "", 1), kDisplayShown);
  // The first page is 79 + 22 * 80 = 1839 characters. Of the 2400 in the file 561 are left, about
  // seven rows, so a single Enter is enough.
  const size_t page = 79 + 22 * 80;
  EXPECT_EQ(Caller(), rows.substr(0, page) + kPrompt + Erase() + rows.substr(page));
}

TEST_F(DisplayFileTest, TheMorePromptsKeys) {
  struct Case {
    std::string Keys;
    uint8_t Result;
    std::string Shown;
  };
  const Case cases[] = {
      {"yn", kDisplayStopped, Lines(1, 23) + kPrompt + Erase() + Lines(24, 46) + kPrompt + Erase()},
      {"n", kDisplayStopped, Lines(1, 23) + kPrompt + Erase()},
      {"=", kDisplayShown, Lines(1, 23) + kPrompt + Erase() + Lines(24, 50)},
      {"xq" + std::string{'\0', 72} + "N", kDisplayStopped, Lines(1, 23) + kPrompt + Erase()},
  };
  Make("home/LONG.ASC", Lines(1, 50));
  for (const Case& c : cases) {
    DoorState.LocalKeyQueue = c.Keys;
    EXPECT_EQ(DisplayFile("LONG", "", 1), c.Result) << c.Keys;
    EXPECT_EQ(Caller(), c.Shown) << c.Keys;
    EXPECT_FALSE(DoorState.DisplayActive);
    // Ignored keys must be taken out of the queue too, or they would answer the next prompt.
    EXPECT_TRUE(DoorState.LocalKeyQueue.empty());
  }
}

TEST_F(DisplayFileTest, FewerThanTwoScreenLinesAndFormFeedsNeverPromptTooSoon) {
  Make("home/LONG.ASC", Lines(1, 30));
  // With 0 or 1 there is no usable page length, so all thirty lines run through without a stop.
  for (uint16_t lines : {0, 1}) {
    DoorState.ExitInfo.ScreenLines = lines;
    EXPECT_EQ(DisplayFile("LONG", "", 1), kDisplayShown);
    EXPECT_EQ(Caller(), Lines(1, 30)) << lines;
  }
  DoorState.ExitInfo.ScreenLines = 24;
  // Forty lines would need a prompt at 23, but the form feed starts the count again, leaving twice
  // twenty.
  Make("home/FEED.ASC", Lines(1, 20) + "\f" + Lines(21, 40));
  EXPECT_EQ(DisplayFile("FEED", "", 1), kDisplayShown);
  std::string shown = Caller();
  EXPECT_EQ(shown.find("Continue"), std::string::npos);
  EXPECT_TRUE(shown.ends_with("\f" + Lines(21, 40)));
}

TEST_F(DisplayFileTest, AHotKeyBreaksTheDisplayOffAndIsTheResult) {
  Make("home/BIG.ASC", Lines(1, 2000));
  // x is not among the hot keys and is skipped; s is, and breaks the display off.
  CallerTypes("xs");
  EXPECT_EQ(DisplayFile("BIG", "sS", 0), 's');
  std::string shown = Caller();
  // The key is already waiting at the start, so less than a tenth of the text may go out before it
  // takes effect.
  EXPECT_LT(shown.size(), Lines(1, 2000).size() / 10);
  EXPECT_FALSE(DoorState.DisplayActive);
  EXPECT_TRUE(DoorState.AbortKeys.empty());
  EXPECT_TRUE(DoorState.RemoteKeyQueue.empty());

  // Without hot keys the display runs to its end.
  CallerTypes("s");
  // The key typed is still the result, although it stopped nothing.
  EXPECT_EQ(DisplayFile("BIG", "", 0), 's');
  EXPECT_EQ(Caller(), Lines(1, 2000));
}

TEST_F(DisplayFileTest, ADisplayInsideADisplayRunsNestedAndAFileShowingItselfStops) {
  // The code \x0b! takes a display name up to the bar. " nach" after it shows that the outer file
  // carries on where it left off.
  Make("home/OUTER.ASC", "vor \x0b!INNER| nach");
  Make("home/INNER.ASC", "innen");
  EXPECT_EQ(DisplayFile("OUTER", "", 0), kDisplayShown);
  EXPECT_EQ(Caller(), "vor innen nach");
  EXPECT_FALSE(DoorState.DisplayActive);

  // Every level writes its x before opening the file again, so the number of x's received equals
  // the number of levels that ran.
  Make("home/SELF.ASC", "x\x0b!SELF|");
  EXPECT_EQ(DisplayFile("SELF", "", 0), kDisplayShown);
  std::string shown = Caller();
  // Compares with a string of the same length made of x's, so anything else in the output, such as
  // an error text, fails.
  EXPECT_EQ(shown, std::string(shown.size(), 'x'));
  EXPECT_GT(shown.size(), 1u);
  EXPECT_LE(shown.size(), 9u);  // the outermost and a few nested

  // Missing inner files show nothing; the next display is outermost again.
  Make("home/GONE.ASC", "a\x0b!MISSING|b");
  EXPECT_EQ(DisplayFile("GONE", "", 0), kDisplayShown);
  EXPECT_EQ(Caller(), "ab");
  EXPECT_FALSE(DoorState.DisplayActive);
}

TEST_F(DisplayFileTest, AColouredMorePromptTakesItsKeysFromItsText) {
  // Texts are numbered from 1, so index 67 is text 68, the "more" prompt, and 69 entries are
  // enough to hold it.
  std::vector<bbs_test::RalText> texts(69, {0, "-"});
  texts[67] = {14, "JN= Weiter? [Ja/nein/=]"};
  WriteFile(Ra("TEST.RAL"), RalFile(texts));
  ASSERT_EQ(DoorState.RalFile.Open(Ra("TEST.RAL"), platform::Access::Read), platform::kNoError);
  DoorState.RalTextCount = 69;
  // The colour stored with a text comes back as a code in front of it, so the prompt has to look
  // past `A14: to find its keys.
  ASSERT_EQ(GetText(68), "`A14:JN= Weiter? [Ja/nein/=]");

  Make("home/LONG.ASC", Lines(1, 30));
  // The letters before the blank, JN=, are the keys for go on, stop and no more prompts. The
  // backtick and a belong to the colour code or the text, not to the keys, and must be ignored; j
  // counts although it is typed small.
  DoorState.LocalKeyQueue = "`aj";
  EXPECT_EQ(DisplayFile("LONG", "", 1), kDisplayShown);
  std::string erase;
  // Nineteen is the length of "Weiter? [Ja/nein/=]" alone; neither the key letters nor the colour
  // sequences take up room on the screen.
  for (int i = 0; i < 19; ++i) erase += "\b \b";
  EXPECT_EQ(Caller(),
            Lines(1, 23) + "\x1b[1;33mWeiter? [Ja/nein/=]\x1b[0m" + erase + Lines(24, 30));
}

}  // namespace
}  // namespace kit
