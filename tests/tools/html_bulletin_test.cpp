// pollfile's web page of the results as a real browser shows it: Debian's
// Chromium, headless, renders the page in a phone's width and a desktop's,
// and what it shows of each question (the text of the heading, question,
// attribution and every answer's cells) is what the door's results screen
// shows of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "door/results.h"
#include "door/screen_helpers.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tests/door/poll_screen_fixture.h"
#include "tests/tools/tool_run.h"

namespace door {
namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

// Loads the page in two frames and writes, for each, what it shows as
// lines of text into the wrapper's own DOM, which the browser then dumps:
// per question "H:" heading, "Q:" question and attribution, "R:" the cells
// of an answer's row joined by "|" (a cell the page hides is left out).
constexpr std::string_view kWrapper = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body>
<iframe id="phone" src="RESULTS.HTM" style="width:360px;height:640px"></iframe>
<iframe id="desktop" src="RESULTS.HTM" style="width:1000px;height:640px"></iframe>
<pre id="shown"></pre>
<script>
function shown(element) {
  return element.innerText.replace(/\s+/g, " ").trim();
}
function report(id) {
  const page = document.getElementById(id).contentDocument;
  const root = page.documentElement;
  const lines = ["frame " + id + " wider=" + (root.scrollWidth > root.clientWidth)];
  for (const section of page.querySelectorAll("section")) {
    lines.push("H:" + shown(section.querySelector("h2")));
    lines.push("Q:" + [...section.querySelectorAll("p")].map(shown).join(" "));
    for (const row of section.querySelectorAll("tbody tr")) {
      const cells = [...row.cells].filter(c => getComputedStyle(c).display != "none");
      lines.push("R:" + cells.map(shown).join("|"));
    }
  }
  document.getElementById("shown").textContent += lines.join("\n") + "\n";
}
window.onload = () => { report("phone"); report("desktop"); };
</script></body></html>
)";

std::string Utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) platform::AppendUtf8(out, platform::Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string Collapsed(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

class HtmlBulletinTest : public PollScreenTest {
 protected:
  // What the browser shows of the page, as the wrapper reports it.
  std::string Rendered(const std::filesystem::path& page) {
    std::filesystem::path dir = page.parent_path();
    std::ofstream(dir / "wrapper.html") << kWrapper;
    std::string command = std::string(kChromium) + (geteuid() == 0 ? " --no-sandbox" : "") +
                          " --headless --disable-gpu --disable-quic --no-first-run"
                          " --disable-background-networking --disable-component-update"
                          " --disable-sync --allow-file-access-from-files --user-data-dir='" +
                          (dir / "profile").string() + "' --dump-dom 'file://" +
                          (dir / "wrapper.html").string() + "' 2>/dev/null";
    tools::ToolRun run = tools::RunTool(command);
    EXPECT_EQ(run.ExitCode, 0) << command;
    size_t start = run.Output.find("<pre id=\"shown\">");
    size_t end = run.Output.find("</pre>");
    if (start == std::string::npos || end == std::string::npos) {
      ADD_FAILURE() << "no report in the dump:\n" << run.Output;
      return {};
    }
    std::string text = run.Output.substr(start + 16, end - start - 16);
    for (auto [escaped, c] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
      for (size_t at; (at = text.find(escaped)) != std::string::npos;) {
        text.replace(at, std::string_view(escaped).size(), c);
      }
    }
    return text;
  }

  // The same lines read off the door's screen: the results screen of
  // question n as the door draws it (a question nobody has voted on gets
  // only a note there, so its rows are drawn by the door's own drawing as
  // the display-file bulletins show them).
  std::string DoorShows(int n, bool bars) {
    platform::ResetLocalScreen();
    kit::ResetDoorState();
    Question = StoredQuestion(n);
    Session.QuestionNo = n;
    if (Question.TotalVotes > 0) {
      Keys("\r");
      ShowResults();
    } else {
      NewPage();
      LiveScreen screen;
      DrawResults(screen, Question, n, Settings.MultiLineAllowed, Texts());
    }
    std::string lines = "H:" + Collapsed(Utf8(Row(4))) + "\n";
    // The question and its attribution up to the red rule, which follows
    // an anonymous question's date on its row.
    std::string question;
    const std::string rule(12, kLineChar);
    int row = 7;
    for (; RawRow(row).find(rule) == std::string::npos; ++row) question += Utf8(Row(row)) + " ";
    question += Utf8(RawRow(row).substr(0, RawRow(row).find(rule)));
    lines += "Q:" + Collapsed(question) + "\n";
    while (Row(row).find(" Stimme(n)") == std::string::npos) ++row;
    std::string answers;
    for (; Row(row).find(" Stimme(n)") != std::string::npos ||
           Row(row).starts_with(std::string(20, ' '));
         ++row) {
      std::string raw = RawRow(row);
      if (raw.starts_with(std::string(20, ' '))) {
        answers += " " + Collapsed(Utf8(raw.substr(20)));
        continue;
      }
      if (!answers.empty()) lines += answers + "\n";
      answers = "R:" + Collapsed(raw.substr(2, 3)) + "|" + Collapsed(raw.substr(17, 3)) + " %|" +
                (bars ? Utf8(raw.substr(24, 10)) + "|" : "") + Collapsed(Utf8(raw.substr(36)));
    }
    return lines + answers + "\n";
  }
};

TEST_F(HtmlBulletinTest, TheBrowserShowsWhatTheResultsScreenShows) {
  if (access(kChromium, X_OK) != 0) {
    GTEST_SKIP() << kChromium << " is missing (Debian's chromium: tools/install-deps --tests)";
  }
  QuestionRecord essen = MakeQuestion("Was essen wir", {"Pizza & Pasta", "Sp\x84tzle"});
  essen.QuestionText[1] = "heute <Abend>, Leute?";
  essen.MultiLine = 1;
  essen.Answers[0][1] = "mit viel K\x84se";
  essen.Answers[0][2] = "und \"Oliven\"";
  essen.Votes = {2, 1};
  essen.TotalVotes = 3;
  essen.Creator = "J\x94rg M\x81ller";
  QuestionRecord wer = MakeQuestion("Wer gewinnt?", {"Wir", "Die", "Keiner"});
  wer.Named = 0;
  wer.Creator = "Geheimer Hans";  // asked anonymously
  wer.Votes = {7, 2, 0};
  wer.TotalVotes = 9;
  QuestionRecord leer = MakeQuestion("Noch keiner?", {"Ja", "Nein"});
  SettingsRecord settings;
  settings.MultiLineAllowed = 1;
  MakePoll({essen, wer, leer}, settings);

  std::filesystem::path page = dir_ / "RESULTS.HTM";
  tools::ToolRun run = tools::RunTool(std::string(POLLFILE_PATH) + " bulletin --html '" +
                                      dir_.string() + "' '" + page.string() + "' 2>&1");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::ifstream in(page, std::ios::binary);
  std::string html(std::istreambuf_iterator<char>(in), {});
  // Self-contained: nothing to load, nothing to run.
  for (std::string_view loads : {"<script", "src=", "href=", "url(", "@import", "<link"}) {
    EXPECT_EQ(html.find(loads), std::string::npos) << loads;
  }
  EXPECT_EQ(html.find("Geheimer Hans"), std::string::npos);  // anonymous as on the screen

  std::string desktop, phone;
  for (int n = 1; n <= 3; ++n) {
    desktop += DoorShows(n, true);
    phone += DoorShows(n, false);
  }
  std::string rendered = Rendered(page);
  // A phone needs no sideways scrolling: the bars, decoration only, go.
  EXPECT_EQ(rendered,
            "frame phone wider=false\n" + phone + "frame desktop wider=false\n" + desktop);
  EXPECT_NE(desktop.find("R:2|66 %|\u2593\u2593\u2593\u2593\u2593\u2593\u2591\u2591\u2591\u2591|"
                         "Pizza & Pasta mit viel K\u00e4se und \"Oliven\""),
            std::string::npos)
      << desktop;
}

TEST_F(HtmlBulletinTest, TheBarsAreHiddenFromScreenReadersAndTheNumbersAreText) {
  QuestionRecord q = MakeQuestion("Ja oder nein?", {"Ja", "Nein"});
  q.Votes = {1, 3};
  q.TotalVotes = 4;
  MakePoll({q});
  std::filesystem::path page = dir_ / "RESULTS.HTM";
  ASSERT_EQ(tools::RunTool(std::string(POLLFILE_PATH) + " bulletin --html -q 1 '" + dir_.string() +
                           "' '" + page.string() + "'")
                .ExitCode,
            0);
  std::ifstream in(page, std::ios::binary);
  std::string html(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(html.find("<html lang=\"de\">"), std::string::npos);
  EXPECT_NE(html.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"),
            std::string::npos);
  EXPECT_NE(html.find("<th scope=\"col\" class=\"n\">Stimmen</th>"), std::string::npos);
  EXPECT_NE(html.find("<tr><td class=\"n\">3</td><td class=\"n\">75 %</td><td class=\"bar\" "
                      "aria-hidden=\"true\">\u2593\u2593\u2593\u2593\u2593\u2593\u2593<span>"
                      "\u2591\u2591\u2591</span></td><td>Nein</td></tr>"),
            std::string::npos)
      << html;

  // In English, the page's own words too.
  ASSERT_EQ(tools::RunTool(std::string(POLLFILE_PATH) + " bulletin --html --language en '" +
                           dir_.string() + "' '" + page.string() + "'")
                .ExitCode,
            0);
  std::ifstream english(page, std::ios::binary);
  html.assign(std::istreambuf_iterator<char>(english), {});
  EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"col\" class=\"n\">Votes</th>"), std::string::npos);
  EXPECT_NE(html.find("Results of question # 1"), std::string::npos) << html;
}

}  // namespace
}  // namespace door
