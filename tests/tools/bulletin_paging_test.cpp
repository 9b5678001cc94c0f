// pollfile's display-file bulletins as a BBS shows them: the kit's own
// display-file pager sends the file to a caller on a line and asks "more"
// after every 24 lines, the caller's 24-row terminal (libvterm) shows what
// arrives, and every row of every question is on the screen at one of the
// prompts or at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "door/screen_helpers.h"
#include "kit/bbs/door_state.h"
#include "kit/terminal/display_file.h"
#include "tests/door/poll_screen_fixture.h"
#include "tests/e2e/door_run.h"
#include "tests/e2e/pc_terminal.h"
#include "tests/kit/terminal/reading_caller.h"
#include "tests/tools/tool_run.h"

namespace door {
namespace {

constexpr std::string_view kMorePrompt = "Continue? [Yes/no/=]";

std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

class BulletinPagingTest : public PollScreenTest {
 protected:
  std::string Bulletin(const std::string& form) {
    std::string out = (dir_ / "RESULTS").string();
    tools::ToolRun run = tools::RunTool(std::string(POLLFILE_PATH) + " bulletin " + form + " '" +
                                        dir_.string() + "' '" + out + "' 2>&1");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The screens an ANSI caller with 24 rows sees at each "more" prompt, and
  // the last one; each prompt is answered with Enter.
  std::vector<e2e::ScreenSnapshot> PagedScreens() {
    std::string shown;
    {
      kit::ReadingCaller caller;
      kit::DoorState.KitActive = true;
      kit::DoorState.AnsiOn = true;
      kit::DoorState.ExitInfo.ScreenLines = 24;
      kit::DoorState.LocalKeyQueue = std::string(40, '\r');
      // The Enters not needed at a prompt are the key that ends the display.
      EXPECT_EQ(kit::DisplayFile((dir_ / "RESULTS").string(), "", 1), '\r');
      shown = caller.Received();
    }
    e2e::PcTerminal terminal(true, 80, 24);
    std::vector<e2e::ScreenSnapshot> screens;
    for (size_t start = 0;;) {
      size_t prompt = shown.find(kMorePrompt, start);
      size_t end = prompt == std::string::npos ? shown.size() : prompt + kMorePrompt.size();
      terminal.Feed(e2e::FromCp437(shown.substr(start, end - start)));
      screens.push_back(terminal.Snapshot());
      if (prompt == std::string::npos) return screens;
      start = end;
    }
  }

  // Every row the bulletin shows: what comes between its clear-screen
  // codes, each part drawn on a tall screen of its own.
  static std::vector<std::string> AllRows(const std::string& bulletin) {
    std::vector<std::string> rows;
    for (size_t start = 0; start < bulletin.size();) {
      size_t end = std::min(bulletin.find("\x1B[2J", start + 1), bulletin.find('\f', start + 1));
      end = std::min(end, bulletin.size());
      e2e::PcTerminal tall(true, 80, 400);
      tall.Feed(e2e::FromCp437(bulletin.substr(start, end - start)));
      for (int row = 1; row <= 400; ++row) {
        std::string text = Trimmed(tall.Row(row));
        if (!text.empty()) rows.push_back(text);
      }
      start = end;
    }
    return rows;
  }
};

TEST_F(BulletinPagingTest, ACallerPagingThroughTheBulletinSeesEveryQuestion) {
  // Two short questions around a long one that takes two pages.
  QuestionRecord kurz = MakeQuestion("Kurz?", {"Ja", "Nein"});
  kurz.Votes = {1, 1};
  kurz.TotalVotes = 2;
  QuestionRecord lang = MakeQuestion("Lang?", NumberedAnswers(kMaxAnswers));
  lang.Votes[3] = 4;
  lang.TotalVotes = 4;
  QuestionRecord noch = MakeQuestion("Noch eine?", {"Eins", "Zwei", "Drei"});
  MakePoll({kurz, lang, noch});

  for (std::string form : {"--ans", "--asc"}) {
    SCOPED_TRACE(form);
    std::string bulletin = Bulletin(form);
    std::vector<e2e::ScreenSnapshot> screens = PagedScreens();
    ASSERT_GE(screens.size(), 4u);
    std::set<std::string> seen;
    for (const e2e::ScreenSnapshot& screen : screens) {
      for (int row = 1; row <= 24; ++row) seen.insert(Trimmed(screen.Row(row)));
    }
    // Each prompt comes at the end of a page: the screen shows that page
    // whole, under its title bar.
    for (size_t i = 0; i + 1 < screens.size(); ++i) {
      EXPECT_EQ(Trimmed(screens[i].Row(2)), Trimmed(e2e::FromCp437(kGermanTexts.TitleBanner)))
          << screens[i].Text();
      EXPECT_TRUE(screens[i].Row(24).starts_with(kMorePrompt)) << screens[i].Text();
    }
    std::vector<std::string> all = AllRows(bulletin);
    for (int n = 1; n <= 3; ++n) {
      std::string heading = "Ergebnisse von Frage # " + std::to_string(n);
      ASSERT_NE(std::find(all.begin(), all.end(), heading), all.end()) << heading;
    }
    for (const std::string& row : all) EXPECT_TRUE(seen.count(row)) << "never shown: " << row;
  }
}

}  // namespace
}  // namespace door
