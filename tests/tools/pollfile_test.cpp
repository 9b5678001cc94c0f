// The pollfile tool, run as built on polls laid out in a temporary data
// directory: exact show and export output, bulletins that show what the
// door's results screen shows, check's verdicts on damaged polls and what
// --repair leaves, and reads that stay whole while door processes vote.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>

#include "door/packing.h"
#include "door/poll_journal.h"
#include "door/results.h"
#include "door/screen_helpers.h"
#include "kit/bbs/door_state.h"
#include "kit/terminal/avatar_stage.h"
#include "kit/terminal/local_ansi.h"
#include "kit/terminal/text_device.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "tests/door/poll_screen_fixture.h"
#include "tests/e2e/pc_terminal.h"
#include "tests/file_steps.h"
#include "tests/tools/tool_run.h"
#include "tools/pollfile/bulletin.h"

namespace door {
namespace {

// The poll the show and export tests read: umlauts (CP437 in the files),
// a question of two lines with a two-line answer, an anonymous one, and
// one marked for deletion whose text needs quoting in CSV.
std::vector<QuestionRecord> FixtureQuestions() {
  // The texts are CP437 bytes as the poll files hold them, while the expected output further down
  // is UTF-8, so each umlaut also tests the conversion.
  QuestionRecord meister = MakeQuestion(
      "Wer wird Deutscher Meister?", {"Bayern M\x81nchen", "Borussia Dortmund", "Werder Bremen"});
  meister.Creator = "J\x94rg M\x81ller";
  meister.OneVoteOnly = 1;
  meister.UserAnswers = 1;
  // The total has to be the sum of the answers' votes, and it also matches the four names
  // MakeFixturePoll writes to Plebisc.U1. The percentages follow from it: 3 of 4 is 75, 1 of 4 is
  // 25.
  meister.Votes = {3, 1, 0};
  meister.TotalVotes = 4;

  QuestionRecord essen = MakeQuestion("Was essen wir", {"Pizza", "Sp\x84tzle"});
  essen.QuestionText[1] = "heute Abend, Leute?";
  essen.Answers[0][1] = "mit viel K\x84se";
  essen.MultiLine = 1;
  essen.Named = 0;
  // Thirds show that percentages are cut off, not rounded: 2 of 3 gives 66 and 1 of 3 gives 33, so
  // they need not add up to 100.
  essen.Votes = {2, 1};
  essen.TotalVotes = 3;
  essen.CreationDate = "01 Jan 96";
  essen.CreationDay = 1;

  QuestionRecord alt = MakeQuestion("Bier, Wein oder \"Saft\"?", {"Bier", "Wein"});
  alt.Creator = "Erika";
  // The mark alone does not remove a question: show and export must still list it, with Deleted
  // among its flags.
  alt.Deleted = 1;
  alt.OneVoteOnly = 1;
  return {meister, essen, alt};
}

SettingsRecord FixtureSettings() {
  SettingsRecord s;
  s.MinSecurity = 20;
  s.OneVoteAllowed = 1;
  s.UserAnswersAllowed = 1;
  s.MultiLineAllowed = 1;
  // The literal is broken before the last e because e is a hex digit and would be read as part of
  // the escape before it.
  s.LastMessage =
      "Sch\x94ne Gr\x81\xE1"
      "e";
  s.DaysToKeep = 30;
  s.LocalSysopName = "Der Sysop";
  return s;
}

// Runs the built tool as a process of its own on the fixture's data directory, so what a test sees
// is what the tool read from or left in the files, not state shared in memory.
class PollfileTest : public PollScreenTest {
 protected:
  // The shell joins error output to standard output, so one string holds everything the tool said,
  // and a test for exact output also fails on an unexpected message. As a shell reads the
  // arguments, texts with blanks or special characters need quotes.
  tools::ToolRun Pollfile(const std::string& args) {
    return tools::RunTool(POLLFILE_PATH " " + args + " 2>&1");
  }
  std::string Dir() const { return "'" + dir_.string() + "'"; }
  // Replaces the whole file, byte for byte. The stream is a temporary and closes at the end of the
  // statement, so the bytes are in the file before a tool is started.
  void WriteText(const std::string& name, std::string_view text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // The three questions cover three states of a voter file: question 1 has four names, question 2
  // has no file and question 3 an empty one. The tool must keep the last two apart, as "no voter
  // file" or null against 0.
  void MakeFixturePoll() {
    MakePoll(FixtureQuestions(), FixtureSettings());
    WriteText("Plebisc.U1", "Erika Muster\r\nHans Meier\r\nJ\x94rg\r\nOtto\r\n");
    WriteText("Plebisc.U3", "");
  }
};

TEST_F(PollfileTest, ShowAndExportPrintThePollExactly) {
  MakeFixturePoll();
  struct Case {
    std::string Args;
    std::string Expected;
  };
  // The two commands treat two-line texts differently: show keeps the lines apart, as rows or as
  // an array, while export joins them with a blank into one value. In CSV a comma or a quote puts
  // the field in quotes, and quotes inside it are doubled.
  const Case cases[] = {
      {"show", R"(MinSecurity: 20
OneVoteAllowed: true
UserAnswersAllowed: true
MultiLineAllowed: true
QuestionCount: 3
LastMessage: Schöne Grüße
DaysToKeep: 30
LocalSysopName: Der Sysop

Question 1: Wer wird Deutscher Meister?
  Creator: Jörg Müller
  Date: 24 Dez 95
  Flags: OneVoteOnly UserAnswers Named
   1. Bayern München                                  3
   2. Borussia Dortmund                               1
   3. Werder Bremen                                   0
  Votes: 4, 4 voters recorded

Question 2: Was essen wir
            heute Abend, Leute?
  Creator: Hans Meier (shown as anonymous)
  Date: 01 Jan 96
  Flags: MultiLine
   1. Pizza                                           2
      mit viel Käse
   2. Spätzle                                         1
  Votes: 3, no voter file

Question 3: Bier, Wein oder "Saft"?
  Creator: Erika
  Date: 24 Dez 95
  Flags: OneVoteOnly Deleted Named
   1. Bier                                            0
   2. Wein                                            0
  Votes: 0, 0 voters recorded
)"},
      {"show --json", R"({
  "Settings": {
    "MinSecurity": 20,
    "OneVoteAllowed": true,
    "UserAnswersAllowed": true,
    "MultiLineAllowed": true,
    "QuestionCount": 3,
    "LastMessage": "Schöne Grüße",
    "DaysToKeep": 30,
    "LocalSysopName": "Der Sysop"
  },
  "Questions": [
    {
      "Number": 1,
      "Text": ["Wer wird Deutscher Meister?"],
      "Creator": "Jörg Müller",
      "CreationDate": "24 Dez 95",
      "CreationDay": 24,
      "OneVoteOnly": true,
      "Deleted": false,
      "UserAnswers": true,
      "Named": true,
      "MultiLine": false,
      "Answers": [
        {"Number": 1, "Text": ["Bayern München"], "Votes": 3},
        {"Number": 2, "Text": ["Borussia Dortmund"], "Votes": 1},
        {"Number": 3, "Text": ["Werder Bremen"], "Votes": 0}
      ],
      "TotalVotes": 4,
      "Voters": 4
    },
    {
      "Number": 2,
      "Text": ["Was essen wir", "heute Abend, Leute?"],
      "Creator": "Hans Meier",
      "CreationDate": "01 Jan 96",
      "CreationDay": 1,
      "OneVoteOnly": false,
      "Deleted": false,
      "UserAnswers": false,
      "Named": false,
      "MultiLine": true,
      "Answers": [
        {"Number": 1, "Text": ["Pizza", "mit viel Käse"], "Votes": 2},
        {"Number": 2, "Text": ["Spätzle"], "Votes": 1}
      ],
      "TotalVotes": 3,
      "Voters": null
    },
    {
      "Number": 3,
      "Text": ["Bier, Wein oder \"Saft\"?"],
      "Creator": "Erika",
      "CreationDate": "24 Dez 95",
      "CreationDay": 24,
      "OneVoteOnly": true,
      "Deleted": true,
      "UserAnswers": false,
      "Named": true,
      "MultiLine": false,
      "Answers": [
        {"Number": 1, "Text": ["Bier"], "Votes": 0},
        {"Number": 2, "Text": ["Wein"], "Votes": 0}
      ],
      "TotalVotes": 0,
      "Voters": 0
    }
  ]
}
)"},
      {"export --csv",
       "Question,QuestionText,Answer,AnswerText,Votes,Percent\r\n"
       "1,Wer wird Deutscher Meister?,1,Bayern München,3,75\r\n"
       "1,Wer wird Deutscher Meister?,2,Borussia Dortmund,1,25\r\n"
       "1,Wer wird Deutscher Meister?,3,Werder Bremen,0,0\r\n"
       "2,\"Was essen wir heute Abend, Leute?\",1,Pizza mit viel Käse,2,66\r\n"
       "2,\"Was essen wir heute Abend, Leute?\",2,Spätzle,1,33\r\n"
       "3,\"Bier, Wein oder \"\"Saft\"\"?\",1,Bier,0,0\r\n"
       "3,\"Bier, Wein oder \"\"Saft\"\"?\",2,Wein,0,0\r\n"},
      {"export --json", R"([
  {"Question": 1, "QuestionText": "Wer wird Deutscher Meister?", "Answer": 1, "AnswerText": "Bayern München", "Votes": 3, "Percent": 75},
  {"Question": 1, "QuestionText": "Wer wird Deutscher Meister?", "Answer": 2, "AnswerText": "Borussia Dortmund", "Votes": 1, "Percent": 25},
  {"Question": 1, "QuestionText": "Wer wird Deutscher Meister?", "Answer": 3, "AnswerText": "Werder Bremen", "Votes": 0, "Percent": 0},
  {"Question": 2, "QuestionText": "Was essen wir heute Abend, Leute?", "Answer": 1, "AnswerText": "Pizza mit viel Käse", "Votes": 2, "Percent": 66},
  {"Question": 2, "QuestionText": "Was essen wir heute Abend, Leute?", "Answer": 2, "AnswerText": "Spätzle", "Votes": 1, "Percent": 33},
  {"Question": 3, "QuestionText": "Bier, Wein oder \"Saft\"?", "Answer": 1, "AnswerText": "Bier", "Votes": 0, "Percent": 0},
  {"Question": 3, "QuestionText": "Bier, Wein oder \"Saft\"?", "Answer": 2, "AnswerText": "Wein", "Votes": 0, "Percent": 0}
]
)"},
  };
  for (const Case& c : cases) {
    tools::ToolRun run = Pollfile(c.Args + " " + Dir());
    EXPECT_EQ(run.ExitCode, 0) << c.Args;
    EXPECT_EQ(run.Output, c.Expected) << c.Args;
  }
}

// A screen cell as PC character and attribute, from any of the screens.
struct PcCell {
  // A cell nobody has drawn on counts as a blank in light grey on black, so screens built from
  // different sources start out equal.
  uint8_t Char = ' ';
  uint8_t Attr = 7;
};
using Screen = std::vector<std::vector<PcCell>>;  // [row - 1][column - 1]

Screen LocalScreenCells() {
  Screen screen(platform::kScreenRows, std::vector<PcCell>(platform::kScreenColumns));
  for (int row = 0; row < platform::kScreenRows; ++row) {
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      // CellAt takes the column first and counts from 0, whereas the vectors are indexed by row
      // first.
      platform::Cell cell = platform::CellAt(platform::Screen, column, row);
      screen[row][column] = {cell.Char, cell.Attr};
    }
  }
  return screen;
}

// What an ANSI terminal with the PC's wrap shows of the bytes.
Screen AnsiTerminalCells(std::string_view bytes) {
  e2e::PcTerminal terminal(true);
  std::string utf8;
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    // Bytes below 0x80 go through as they are, so ESC, CR and LF still reach the terminal as
    // controls; the upper half is turned into UTF-8, which the terminal reads.
    if (b < 0x80) {
      utf8 += c;
    } else {
      platform::AppendUtf8(utf8, platform::Cp437ToUnicode(b));
    }
  }
  terminal.Feed(utf8);
  Screen screen(platform::kScreenRows, std::vector<PcCell>(platform::kScreenColumns));
  // The terminal counts rows and columns from 1, the vectors from 0, hence the two subtractions
  // when the cell is stored.
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      e2e::ScreenCell cell = terminal.Cell(column, row);
      char32_t ch = 0;
      // Decodes the cell's UTF-8 by hand: the first byte gives its low bits, each further byte six
      // more. For the light shade E2 96 91 the value grows from 2 to 0x96 to 0x2591.
      for (size_t i = 0; i < cell.Text.size(); ++i) {
        auto b = static_cast<uint8_t>(cell.Text[i]);
        ch = i == 0 ? (b < 0x80 ? b : b < 0xE0 ? b & 0x1F : b & 0x0F) : ch << 6 | (b & 0x3F);
      }
      // A character CP437 does not have becomes a question mark, so it shows up as a difference in
      // the row's text and is not cut down to some unrelated byte.
      int pc = ch < 0x80 ? static_cast<int>(ch) : platform::UnicodeToCp437(ch);
      screen[row - 1][column - 1] = {static_cast<uint8_t>(pc < 0 ? '?' : pc), cell.Attr()};
    }
  }
  return screen;
}

// What the kit's AVATAR interpreter puts on the local screen (a PC
// console) for the bytes.
Screen AvatarCells(std::string_view bytes) {
  // Every call starts from a blank screen and fresh interpreter states, so neither a colour nor a
  // half-read sequence of an earlier bulletin carries over. This wipes the screen the door draws
  // on too: a caller has to copy the door's cells before calling.
  platform::ResetLocalScreen();
  kit::ResetDoorState();
  kit::LocalAnsi = kit::LocalAnsiState{};
  kit::AvatarState = kit::AvatarStageState{};
  for (char c : bytes) {
    // One input byte may yield no output while a sequence is still incomplete, or several at its
    // end, so the inner loop passes on whatever has come out.
    for (char out : kit::AvatarStage(static_cast<uint8_t>(c), kit::Write)) {
      kit::LocalPutChar(static_cast<uint8_t>(out));
    }
  }
  return LocalScreenCells();
}

// The row as text, trailing blanks dropped.
std::string RowText(const std::vector<PcCell>& row) {
  std::string text;
  for (const PcCell& cell : row) text += static_cast<char>(cell.Char);
  // For an all-blank row find_last_not_of returns npos; adding 1 wraps to 0 and the whole text is
  // erased, which gives the empty string the callers compare with.
  return text.erase(text.find_last_not_of(' ') + 1);
}

// Rows 1 to rows alike: the same characters and, with colours, the same
// colours where a character stands and the same background under every
// blank; the rows below are empty.
void ExpectSameCells(const Screen& expected, const Screen& shown, int rows, std::string_view form,
                     bool colours = true) {
  for (int row = 0; row < rows; ++row) {
    // Compares the text a whole row at a time, so one shifted character gives one readable failure
    // instead of a failure for each cell after it.
    EXPECT_EQ(RowText(shown[row]), RowText(expected[row])) << form << " row " << row + 1;
    for (int column = 0; column < platform::kScreenColumns; ++column) {
      const PcCell& e = expected[row][column];
      const PcCell& s = shown[row][column];
      if (!colours || e.Char != s.Char) continue;  // reported with the row's text
      // A blank shows nothing of its foreground, so only the background bits count there: 0x07 and
      // 0x0F are equal under the mask 0x70. Other characters need the full attribute to match.
      uint8_t mask = e.Char == ' ' ? 0x70 : 0xFF;
      EXPECT_EQ(s.Attr & mask, e.Attr & mask)
          << form << " row " << row + 1 << " column " << column + 1;
    }
  }
  // Rows past the compared part must hold no text, which catches a bulletin that prints more than
  // the door's screen does. Their colours are not looked at.
  for (int row = rows; row < platform::kScreenRows; ++row)
    EXPECT_EQ(RowText(shown[row]), "") << form << " row " << row + 1;
}

class PollfileBulletinTest : public PollfileTest {
 protected:
  // Writes the bulletin into the data directory, over the one before, and returns its bytes. The
  // tool must be silent when it succeeds. The checks are EXPECTs because ASSERT cannot be used in
  // a function that returns a value.
  std::string Bulletin(const std::string& options) {
    std::string out = (dir_ / "BULLETIN").string();
    tools::ToolRun run = Pollfile("bulletin " + options + " " + Dir() + " '" + out + "'");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(run.Output, "");
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(PollfileBulletinTest, EachFormShowsWhatTheResultsScreenShows) {
  // The umlaut's literal is split before "den", as d would be read as a further hex digit.
  QuestionRecord split = MakeQuestion("Wohin geht die Reise?", {"Nach Norden",
                                                                "Nach S\x81"
                                                                "den",
                                                                "Bleiben", "Egal"});
  split.Votes = {1, 2, 0, 0};
  split.TotalVotes = 3;
  QuestionRecord anonymous = FixtureQuestions()[1];  // two lines, a two-line answer
  anonymous.Votes = {7, 2};
  anonymous.TotalVotes = 9;
  QuestionRecord many =
      MakeQuestion("Welche Farbe?", {"Rot", "Gr\x81n", "Blau", "Gelb", "Lila", "Schwarz", "Wei\xE1",
                                     "Grau", "Braun", "Orange", "Rosa"});
  // Counts of one, two and three digits stand under each other, to test the columns' alignment.
  // They add up to 1000, so 9 votes come to 0 percent when cut off.
  many.Votes = {700, 9, 10, 99, 0, 1, 5, 4, 100, 19, 53};
  many.TotalVotes = 1000;
  many.Named = 1;
  many.Creator = "";  // shown as anonymous
  // An answer text of 50 characters tests how far the bulletin's answer column reaches compared
  // with the door's.
  QuestionRecord longAnswer = MakeQuestion("Lange Antwort?", {std::string(50, 'x'), "kurz"});
  longAnswer.Votes = {1, 1};
  longAnswer.TotalVotes = 2;
  SettingsRecord settings = FixtureSettings();
  MakePoll({split, anonymous, many, longAnswer}, settings);

  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE("question " + std::to_string(n));
    platform::ResetLocalScreen();
    kit::ResetDoorState();
    // ShowResults draws from these globals, not from arguments, so both the record and its number
    // have to be set before the call.
    Question = StoredQuestion(n);
    Session.QuestionNo = n;
    // The results end at a prompt for RETURN, so the key has to be waiting before they are shown.
    Keys("\r");
    ShowResults();
    // Copied now because AvatarCells below resets and redraws the same local screen; read later,
    // the door's picture would be gone.
    Screen door = LocalScreenCells();
    // The door's results end with the red line; below it only its prompt.
    int rows = RowOf("Bitte druecken Sie <RETURN>") - 2;
    ASSERT_GT(rows, 10) << ScreenText();
    // Makes sure the row found really is the closing red line across all 80 columns. Were it not,
    // the comparisons would cover too few or too many rows.
    ASSERT_EQ(RawRow(rows), std::string(80, kLineChar));
    ASSERT_EQ(At(1, rows).Attr, Attr(kBlack, kRed));

    ExpectSameCells(door, AnsiTerminalCells(Bulletin("--ans -q " + std::to_string(n))), rows,
                    "ANSI");
    ExpectSameCells(door, AvatarCells(Bulletin("--avt -q " + std::to_string(n))), rows, "AVATAR");
    // Plain text on a PC console: the same characters, no colours.
    std::string plain = Bulletin("--asc -q " + std::to_string(n));
    // ESC opens an ANSI sequence, 0x16 an AVATAR command and 0x19 an AVATAR repeat. Without the
    // three bytes the AVATAR interpreter acts as a plain console, which is why it can draw this
    // form as well.
    ASSERT_EQ(plain.find_first_of("\x1B\x16\x19"), std::string::npos);
    ExpectSameCells(door, AvatarCells(plain), rows, "plain", false);
  }
}

TEST_F(PollfileBulletinTest, TheBulletinSpeaksTheLanguageAsked) {
  QuestionRecord q = MakeQuestion("Bier oder Wein?", {"Bier", "Wein"});
  q.Votes = {2, 1};
  q.TotalVotes = 3;
  // The copy differs only in being anonymous, so the second round covers the English wording for a
  // question without a name shown.
  QuestionRecord anonymous = q;
  anonymous.Named = 0;
  MakePoll({q, anonymous}, FixtureSettings());
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE("question " + std::to_string(n));
    platform::ResetLocalScreen();
    kit::ResetDoorState();
    Session.ScreenLanguage = Language::English;
    Question = StoredQuestion(n);
    Session.QuestionNo = n;
    Keys("\r");
    ShowResults();
    Screen door = LocalScreenCells();
    int rows = RowOf("Please press <RETURN>") - 2;
    ASSERT_GT(rows, 8) << ScreenText();
    // The stored date is the German "24 Dez 95"; it is translated when shown and stays as it is in
    // the file.
    EXPECT_NE(ScreenText().find("24 Dec 95"), std::string::npos) << ScreenText();
    ExpectSameCells(door,
                    AnsiTerminalCells(Bulletin("--ans --language en -q " + std::to_string(n))),
                    rows, "ANSI");
  }
  // German without the option, as it always was.
  EXPECT_EQ(Bulletin("--avt"), Bulletin("--avt --language de"));
  // Guards the comparison above: two bulletins that were both in English would be equal as well.
  EXPECT_EQ(Bulletin("--avt").find("Results"), std::string::npos);
  // The option is also accepted with its value joined by an equals sign.
  EXPECT_NE(Bulletin("--avt --language=en").find("Results of question #"), std::string::npos);
}

TEST_F(PollfileTest, ExportNamesItsColumnsInTheLanguageAsked) {
  MakeFixturePoll();
  const std::string english = "Question,QuestionText,Answer,AnswerText,Votes,Percent\r\n";
  const std::string german = "Frage,Fragetext,Antwort,Antworttext,Stimmen,Prozent\r\n";
  tools::ToolRun plain = Pollfile("export --csv " + Dir());
  tools::ToolRun en = Pollfile("export --csv --language en " + Dir());
  tools::ToolRun de = Pollfile("export --language de --csv " + Dir());
  for (const tools::ToolRun* run : {&plain, &en, &de}) EXPECT_EQ(run->ExitCode, 0) << run->Output;
  // rfind from position 0 can match only at the very start, so this asks whether the output begins
  // with the header line.
  EXPECT_EQ(plain.Output.rfind(english, 0), 0u);
  EXPECT_EQ(en.Output, plain.Output);
  // Only the header is translated. Cutting the English one off by its length and putting the
  // German one in its place must give the same bytes, rows included.
  EXPECT_EQ(de.Output, german + plain.Output.substr(english.size()));
  // The keys of the JSON export are the same whatever the language, so programs that read it need
  // not know which one was asked for.
  EXPECT_EQ(Pollfile("export --json --language de " + Dir()).Output,
            Pollfile("export --json " + Dir()).Output);
}

TEST_F(PollfileBulletinTest, PagesFitTheScreenAndEndBetweenAnswers) {
  std::vector<std::string> names;
  for (int a = 1; a <= kMaxAnswers; ++a) names.push_back("Antwort " + std::to_string(a));
  QuestionRecord longOne = MakeQuestion("Viele Antworten?", names);
  longOne.MultiLine = 1;
  // Every second index, and so answers 1, 3, 5 and on, gets a second line. A page break counted in
  // rows alone could then fall inside an answer.
  for (int a = 0; a < kMaxAnswers; a += 2) longOne.Answers[a][1] = "zweite Zeile " + names[a];
  longOne.Votes[4] = 3;
  longOne.TotalVotes = 3;
  QuestionRecord none = MakeQuestion("Noch keine Stimmen?", {"Ja", "Nein"});
  MakePoll({longOne, none}, FixtureSettings());

  // The plain text's rows: each ends in CR LF or fills its 80 columns
  // (and then has no line end).
  std::string bulletin = Bulletin("--asc");
  std::vector<std::string> rows;
  for (size_t start = 0; start < bulletin.size();) {
    // With no CR LF left, find returns npos and the row ends after 80 columns; substr then stops
    // at the end of the text.
    size_t end = std::min(bulletin.find("\r\n", start), start + platform::kScreenColumns);
    rows.push_back(bulletin.substr(start, end - start));
    // Skips the line end only after a row shorter than 80. If a full row had a CR LF behind it,
    // the next round would count an extra empty row, just as a screen that wraps would show one.
    start = end + (end - start < platform::kScreenColumns ? 2 : 0);
  }
  // Pages of 23 rows, so that each fills a 24-row screen above a BBS's
  // "more" prompt: the title bar on top, the last row left blank.
  std::vector<std::string> pages;
  for (size_t row = 0; row < rows.size(); ++row) {
    if (row % pollfile::kPageRows == 0) pages.emplace_back();
    pages.back() += rows[row] + "\r\n";
    // Remainder 1 is a page's second row, which has to carry the title bar on each page, the
    // continuation of a long question included. The row is expected without the banner's last
    // character.
    if (row % pollfile::kPageRows == 1) {
      const std::string_view banner = kGermanTexts.TitleBanner;
      EXPECT_EQ(rows[row], std::string(banner).erase(banner.size() - 1)) << row;
    }
    if (row % pollfile::kPageRows == pollfile::kPageRows - 1) {
      EXPECT_EQ(rows[row], "") << row;
    }
  }
  ASSERT_EQ(pages.size(), 3u);                                     // the long question takes two
  EXPECT_EQ(bulletin.find_first_of("\f\x1B"), std::string::npos);  // nothing clears the screen
  for (int a = 1; a <= kMaxAnswers; ++a) {
    // With the line end included, "Antwort 1" does not also match "Antwort 10".
    std::string answer = "Antwort " + std::to_string(a) + "\r\n";
    // Counts pages, not places. A second line ends in the same words, so an answer torn over two
    // pages would be counted twice and fail here.
    ASSERT_EQ(std::count_if(pages.begin(), pages.end(),
                            [&](const std::string& p) { return p.find(answer) != p.npos; }),
              1)
        << answer;
    if (a % 2 == 1) {  // its second line on the same page
      for (const std::string& page : pages) {
        if (page.find(answer) != page.npos) {
          EXPECT_NE(page.find("zweite Zeile Antwort " + std::to_string(a) + "\r\n"), page.npos);
        }
      }
    }
  }
  EXPECT_NE(pages[0].find("Ergebnisse von Frage # 1"), std::string::npos);
  // A question nobody voted on yet shows its answers with nothing counted.
  EXPECT_NE(pages[2].find("Ergebnisse von Frage # 2"), std::string::npos);
  // A total of 0 must give 0 percent and a bar of ten light cells, with no division by the total.
  EXPECT_NE(pages[2].find(" (  0 Stimme(n)    0%)  \xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0"),
            std::string::npos);
}

TEST_F(PollfileBulletinTest, ControlBytesInStoredTextsShowAsBlanks) {
  // An AVATAR clear and colour code, an ANSI escape and a form feed.
  QuestionRecord q = MakeQuestion("Frage\x16\x01\x1B[2J\x0C!", {"A\x19x\x05", "B"});
  q.Creator = "Hans\x16";
  // Split so that the D of the month is not read as part of the hex escape.
  q.CreationDate =
      "24\x0C"
      "Dez 95";
  q.Votes = {1, 0};
  q.TotalVotes = 1;
  MakePoll({q}, FixtureSettings());
  for (std::string form : {"--avt", "--ans", "--asc"}) {
    // All three forms go through the same interpreter, so a control byte that got through would
    // clear the screen, change a colour or swallow text, and the lines expected below would not be
    // found.
    Screen screen = AvatarCells(Bulletin(form));
    std::string text;
    for (const auto& row : screen) text += RowText(row) + "\n";
    // Each control byte becomes one blank: three stand between "Frage" and "[2J", which is
    // harmless text without its ESC, and one before the exclamation mark. The creator's trailing
    // byte gives the second blank before "am".
    EXPECT_NE(text.find("\"Frage   [2J !\" fragt Hans  am 24 Dez 95 :"), std::string::npos)
        << form << "\n"
        << text;
    EXPECT_NE(text.find("\xB2  A x\n"), std::string::npos) << form << "\n" << text;
  }
}

// Every file below the data directory with its bytes.
std::string DirectoryListing(const std::filesystem::path& dir) {
  // Puts names and contents into one string, so a file added, removed or altered makes two
  // listings differ. The order is the file system's own: compare only listings of the same
  // directory.
  std::string all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    all += entry.path().string() + "\n";
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      all += std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return all;
}

TEST_F(PollfileTest, RefusalsTakeOneLineAndWriteNothing) {
  MakeFixturePoll();
  std::filesystem::create_directories(dir_ / "short");
  std::filesystem::create_directories(dir_ / "torn");
  std::filesystem::create_directories(dir_ / "few");
  std::filesystem::create_directories(dir_ / "empty");
  // The three damaged polls fail at different points: "short" has half a settings record, "torn"
  // has 7 bytes beyond two whole questions, and "few" holds one question where its settings count
  // two. The directory "empty" has no poll at all.
  std::string settings(kSettingsRecordSize, '\0');
  std::ofstream(dir_ / "short" / "Plebisc.df", std::ios::binary) << settings.substr(0, 50);
  std::ofstream(dir_ / "short" / "Plebisc.vb", std::ios::binary);
  settings[5] = 2;  // two questions counted
  std::ofstream(dir_ / "torn" / "Plebisc.df", std::ios::binary) << settings;
  std::ofstream(dir_ / "torn" / "Plebisc.vb", std::ios::binary)
      << std::string(kQuestionRecordSize * 2 + 7, '\0');
  std::ofstream(dir_ / "few" / "Plebisc.df", std::ios::binary) << settings;
  std::ofstream(dir_ / "few" / "Plebisc.vb", std::ios::binary)
      << std::string(kQuestionRecordSize, '\0');
  // Taken only now, so that the directories laid out above belong to the state that must stay
  // unchanged.
  std::string before = DirectoryListing(dir_);
  std::string d = dir_.string();
  struct Case {
    std::string Args;
    std::string Says;
  };
  // The cases go from the command line through options and numbers to the files themselves. A
  // command must name an option it does not take instead of ignoring it, and even check --repair
  // must not touch a settings file that is too short to read.
  const Case cases[] = {
      {"", "no command"},
      {"frobnicate " + d, "unknown command frobnicate"},
      {"show", "takes the data directory"},
      {"show " + d + " " + d, "takes the data directory"},
      {"show " + d + "/nowhere", "no such directory"},
      {"show --csv " + d, "show does not take --csv"},
      {"show -q 1 " + d, "show does not take -q"},
      {"export " + d, "export takes --csv or --json"},
      {"export --csv --json " + d, "not --csv and --json"},
      {"bulletin --ans " + d, "takes the data directory and a file"},
      {"bulletin " + d + " " + d + "/OUT", "takes --ans, --avt, --asc or --html"},
      {"bulletin --ans -q 4 " + d + " " + d + "/OUT", "no question 4: the poll has 3 questions"},
      {"bulletin --ans -q 0 " + d + " " + d + "/OUT", "-q takes a question number"},
      {"bulletin --ans -q x " + d + " " + d + "/OUT", "-q takes a question number"},
      {"bulletin --ans " + d + " " + d + "/nowhere/OUT", "cannot write"},
      {"check --json " + d, "check does not take --json"},
      {"bulletin --ans --language fr " + d + " " + d + "/OUT", "--language takes de or en"},
      {"export --csv " + d + " --language", "--language takes de or en"},
      {"show --language en " + d, "show does not take --language"},
      {"check --language de " + d, "check does not take --language"},
      {"show " + d + "/empty", "cannot open " + d + "/empty/Plebisc.df (DOS error 2)"},
      {"check " + d + "/empty", "cannot open " + d + "/empty/Plebisc.df (DOS error 2)"},
      {"show " + d + "/short", "50 bytes, but the settings record has 107"},
      {"check --repair " + d + "/short", "50 bytes, but the settings record has 107"},
      {"export --csv " + d + "/torn", "not a whole number of 2613-byte question records"},
      {"bulletin --asc " + d + "/few " + d + "/OUT", "holds 1 questions, but"},
  };
  for (const Case& c : cases) {
    tools::ToolRun run = Pollfile(c.Args);
    // Exit code 2 means the command was refused; check uses 1 for a poll it could read and found
    // unsound, so scripts can tell the two apart.
    EXPECT_EQ(run.ExitCode, 2) << c.Args;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << c.Args << ": " << run.Output;
    EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 1) << run.Output;
    EXPECT_EQ(run.Output.rfind("pollfile: ", 0), 0u) << run.Output;
  }
  // Also proves that no bulletin file OUT was begun by a command that was then refused.
  EXPECT_EQ(DirectoryListing(dir_), before);

  tools::ToolRun help = Pollfile("--help");
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Output.rfind("usage: pollfile init [--force] DIR [Setting=value ...]\n", 0), 0u);
}

TEST_F(PollfileTest, InitMakesAnEmptyPollWithTheSettingsGiven) {
  // The name is given in UTF-8, where the umlaut takes two bytes, and is stored as the single
  // CP437 byte 0x94.
  tools::ToolRun run = Pollfile("init " + Dir() +
                                " MinSecurity=20 OneVoteAllowed=true UserAnswersAllowed=false "
                                "MultiLineAllowed=true DaysToKeep=30 'LocalSysopName=J\xC3\xB6rg'");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(run.Output, "");
  // The 107 bytes by hand: MinSecurity as a word, the flags, no question,
  // an empty message of 78, DaysToKeep at 85, the sysop's String[20].
  std::string expected(kSettingsRecordSize, '\0');
  // A word is stored with its low byte first, so 20 fills byte 0 and byte 1 stays 0. The flags
  // follow at 2, 3 and 4, the question count at 5 and the message at 6, its length byte included:
  // 6 + 79 = 85.
  expected[0] = 20;
  expected[2] = 1;
  expected[4] = 1;
  expected[85] = 30;
  // The length byte 4 comes before the four characters, five bytes in all; the rest of the 20
  // places stays zero up to byte 106, the record's last.
  expected.replace(86, 5, "\x04J\x94rg");
  EXPECT_EQ(FileText("Plebisc.df"), expected);
  // Asks for the file by itself, so that a missing question file does not pass for an empty one.
  EXPECT_TRUE(HasFile("Plebisc.vb"));
  EXPECT_EQ(FileText("Plebisc.vb"), "");

  // Settings not given are zero, false or empty.
  std::filesystem::create_directories(dir_ / "bare");
  ASSERT_EQ(Pollfile("init " + Dir() + "/bare").ExitCode, 0);
  std::ifstream in(dir_ / "bare" / "Plebisc.df", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            std::string(kSettingsRecordSize, '\0'));
}

TEST_F(PollfileTest, InitReplacesAPollOnlyWhenForced) {
  MakeFixturePoll();
  // Closes the test's own handles before the listing is taken and the tool works on the same
  // files.
  CloseDataFiles();
  std::string before = DirectoryListing(dir_);
  tools::ToolRun refused = Pollfile("init " + Dir() + " DaysToKeep=5");
  EXPECT_EQ(refused.ExitCode, 2);
  EXPECT_EQ(refused.Output, "pollfile: " + dir_.string() +
                                "/: a poll is there already (pollfile init --force replaces it)\n");
  EXPECT_EQ(DirectoryListing(dir_), before);

  // Forced: no question, no vote, no voter file and no message are left.
  tools::ToolRun forced = Pollfile("init --force " + Dir() + " DaysToKeep=5");
  ASSERT_EQ(forced.ExitCode, 0) << forced.Output;
  // Starting from a default record shows that nothing is carried over: the fixture's security
  // level, flags, message and sysop name must all be gone, with only the new DaysToKeep set.
  SettingsRecord fresh;
  fresh.DaysToKeep = 5;
  EXPECT_EQ(StoredSettings(), fresh);
  EXPECT_EQ(FileText("Plebisc.vb"), "");
  EXPECT_FALSE(HasFile("Plebisc.U1"));
  EXPECT_FALSE(HasFile("Plebisc.U3"));
  tools::ToolRun check = Pollfile("check " + Dir());
  EXPECT_EQ(check.ExitCode, 0) << check.Output;
}

TEST_F(PollfileTest, InitRefusesBadSettingsInOneLineAndWritesNothing) {
  MakeFixturePoll();
  CloseDataFiles();
  std::filesystem::create_directories(dir_ / "new");
  std::string before = DirectoryListing(dir_);
  struct Case {
    std::string Settings;
    std::string Says;
  };
  // The limits follow the stored fields: a signed 16-bit word, a single byte and a text of 20
  // characters, each tried just past its end. Names must match in case, and the question count and
  // the last message are refused although they are fields of the record. In the last case a good
  // value does not save a bad one after it.
  const Case cases[] = {
      {"Colour=3",
       "no setting Colour (MinSecurity, OneVoteAllowed, UserAnswersAllowed, "
       "MultiLineAllowed, DaysToKeep, LocalSysopName)"},
      {"minsecurity=3", "no setting minsecurity"},
      {"QuestionCount=2", "no setting QuestionCount"},
      {"LastMessage=Hallo", "no setting LastMessage"},
      {"MinSecurity", "\"MinSecurity\" is not Field=value"},
      {"=3", "\"=3\" is not Field=value"},
      {"MinSecurity[1]=3", "MinSecurity takes no number"},
      {"MinSecurity=", "MinSecurity=: expected a whole number from -32768 to 32767"},
      {"MinSecurity=abc", "MinSecurity=abc: expected a whole number"},
      {"MinSecurity=32768", "MinSecurity=32768: expected a whole number from -32768 to 32767"},
      {"DaysToKeep=256", "DaysToKeep=256: expected a whole number from 0 to 255"},
      {"DaysToKeep=-1", "DaysToKeep=-1: expected a whole number from 0 to 255"},
      {"OneVoteAllowed=1", "OneVoteAllowed=1: expected true or false"},
      {"MultiLineAllowed=ja", "MultiLineAllowed=ja: expected true or false"},
      {"UserAnswersAllowed=", "UserAnswersAllowed=: expected true or false"},
      {"LocalSysopName=" + std::string(21, 'x'),
       "LocalSysopName=" + std::string(21, 'x') + ": text longer than 20 characters"},
      {"'LocalSysopName=\xE2\x82\xAC'", "LocalSysopName: "},  // no euro sign in CP437
      {"DaysToKeep=3 DaysToKeep=x", "DaysToKeep=x: expected a whole number"},
  };
  for (const Case& c : cases) {
    // Each bad setting is tried on a new directory and, with --force, on the existing poll. The
    // second shows that settings are checked before the old poll is touched.
    for (std::string target : {"init " + Dir() + "/new", "init --force " + Dir()}) {
      tools::ToolRun run = Pollfile(target + " " + c.Settings);
      EXPECT_EQ(run.ExitCode, 2) << c.Settings;
      EXPECT_EQ(run.Output.rfind("pollfile: " + c.Says, 0), 0u) << c.Settings << ": " << run.Output;
      EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 1) << run.Output;
    }
  }
  EXPECT_EQ(DirectoryListing(dir_), before);
  EXPECT_NE(Pollfile("init --json " + Dir() + "/new").Output.find("init does not take --json"),
            std::string::npos);
  EXPECT_NE(Pollfile("init").Output.find("init takes the data directory"), std::string::npos);
}

// The poll the check tests damage: a one-vote question with its voters,
// one with repeated votes and no voter file, and a marked one.
class PollfileCheckTest : public PollfileTest {
 protected:
  // Lays out a sound poll of 2 + 5 + 1 = 8 votes. For the one-vote questions the names in the
  // voter files match the totals, and question 2 has no voter file. The text files are written
  // after the poll is made and its files are closed.
  void SetUp() override {
    PollfileTest::SetUp();
    QuestionRecord once = MakeQuestion("Einmal?", {"Ja", "Nein"});
    once.OneVoteOnly = 1;
    once.Votes = {1, 1};
    once.TotalVotes = 2;
    QuestionRecord often = MakeQuestion("Oft?", {"Eins", "Zwei", "Drei"});
    often.Votes = {3, 0, 2};
    often.TotalVotes = 5;
    QuestionRecord marked = MakeQuestion("Weg damit?", {"Gut", "Schlecht"});
    marked.Deleted = 1;
    marked.OneVoteOnly = 1;
    marked.Votes = {1, 0};
    marked.TotalVotes = 1;
    questions_ = {once, often, marked};
    MakePoll(questions_);
    CloseDataFiles();
    WriteText("Plebisc.U1", "Erika\r\nHans\r\n");
    WriteText("Plebisc.U3", "Otto\r\n");
  }

  std::string QuestionBytesAt(int n) const {
    return FileText("Plebisc.vb").substr((n - 1) * kQuestionRecordSize, kQuestionRecordSize);
  }
  // Writes a record straight into the file, past the door's locks and journal and without touching
  // QuestionCount, which is what makes it fit for planting damage. A number past the end makes the
  // file longer: question 4 takes it to 4 * 2613 = 10452 bytes.
  void PutQuestion(int n, const QuestionRecord& q) {
    std::string all = FileText("Plebisc.vb");
    QuestionBytes bytes = EncodeQuestion(q);
    all.resize(std::max(all.size(), n * kQuestionRecordSize));
    all.replace((n - 1) * kQuestionRecordSize, kQuestionRecordSize,
                std::string(bytes.begin(), bytes.end()));
    WriteText("Plebisc.vb", all);
  }
  // Changes only the count and keeps the other settings as stored; the question file is left
  // alone, so the two can be made to disagree.
  void PutCount(int count) {
    SettingsRecord s = StoredSettings();
    s.QuestionCount = static_cast<uint8_t>(count);
    SettingsBytes bytes = EncodeSettings(s);
    WriteText("Plebisc.df", std::string(bytes.begin(), bytes.end()));
  }

  // Every question of the fixture is there as it was, with its votes and
  // its voters: the total alone may have been brought to its answers' sum.
  void ExpectEveryQuestionAndVoteKept() {
    ASSERT_EQ(StoredSettings().QuestionCount, 3);
    for (int n = 1; n <= 3; ++n) {
      QuestionRecord stored = StoredQuestion(n);
      // Puts the expected total into the copy, so the comparison covers every field but this one.
      stored.TotalVotes = questions_[n - 1].TotalVotes;
      EXPECT_EQ(stored, questions_[n - 1]) << "question " << n;
    }
    EXPECT_EQ(FileText("Plebisc.U1"), "Erika\r\nHans\r\n");
    EXPECT_FALSE(HasFile("Plebisc.U2"));
    EXPECT_EQ(FileText("Plebisc.U3"), "Otto\r\n");
  }

  // The poll as it is meant to be, against which repaired files are compared. A test that starts
  // from another poll changes it here too, not just in the file.
  std::vector<QuestionRecord> questions_;
};

TEST_F(PollfileCheckTest, ASoundPollIsSaidToBeSound) {
  tools::ToolRun run = Pollfile("check " + Dir());
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Output, "sound: 3 questions, 8 votes\n");
  // With nothing to mend, --repair must give the same verdict and the same exit code as the plain
  // check.
  run = Pollfile("check --repair " + Dir());
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Output, "sound: 3 questions, 8 votes\n");
}

// The total stops at 65535 where the answers' votes add up to more, as the
// door's counter does: that is sound, and --repair leaves it.
TEST_F(PollfileCheckTest, ATotalStoppedAtItsLargestValueIsSound) {
  QuestionRecord q = questions_[1];
  // The answers add up to 80000, which a 16-bit total cannot hold. The poll's sum takes the stored
  // total: 2 + 65535 + 1 = 65538.
  q.Votes = {40000, 40000, 0};
  q.TotalVotes = 65535;
  PutQuestion(2, q);
  std::string vb = FileText("Plebisc.vb");
  for (const char* command : {"check ", "check --repair "}) {
    SCOPED_TRACE(command);
    tools::ToolRun run = Pollfile(command + Dir());
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "sound: 3 questions, 65538 votes\n");
    // Compared inside EXPECT_TRUE, so a failure does not print thousands of binary bytes.
    EXPECT_TRUE(FileText("Plebisc.vb") == vb);
  }
}

TEST_F(PollfileCheckTest, DamageIsFoundAndRepairedWithEveryQuestionAndVoteKept) {
  struct Case {
    std::string Damage;
    std::function<void()> Do;
    std::string Fault;
    std::string Repaired;
  };
  // The sizes follow from records of 2613 bytes: three make 7839. The sparse file of 2^32 bytes
  // holds 1643692 whole records and 100 bytes more, and must still be cut back to the three real
  // questions.
  const Case cases[] = {
      {"count too high", [&] { PutCount(5); },
       "QuestionCount is 5, but Plebisc.vb holds 3 questions", "repaired: QuestionCount 5 -> 3\n"},
      {"count too low", [&] { PutCount(2); },
       "Plebisc.vb holds 3 question records, but QuestionCount is 2",
       "repaired: QuestionCount 2 -> 3\n"},
      {"a record that is no question past the count", [&] { PutQuestion(4, QuestionRecord{}); },
       "Plebisc.vb holds 4 question records, but QuestionCount is 3",
       "repaired: Plebisc.vb cut from 10452 to 7839 bytes (3 records)\n"},
      // Read no further than the 99 questions a poll can have, not 4 GB.
      {"an oversized sparse file",
       [&] { std::filesystem::resize_file(dir_ / "Plebisc.vb", uint64_t{1} << 32); },
       "Plebisc.vb holds 1643692 question records, more than the 99 a poll can have; those past "
       "the 99th were not read",
       "repaired: Plebisc.vb cut from 4294967296 to 7839 bytes (3 records)\n"},
      {"a partial record at the end",
       [&] { WriteText("Plebisc.vb", FileText("Plebisc.vb") + std::string(100, 'x')); },
       "Plebisc.vb ends in a partial record of 100 bytes",
       "repaired: Plebisc.vb cut from 7939 to 7839 bytes (3 records)\n"},
      {"a vote sum that disagrees",
       [&] {
         // The answers add up to 3 + 0 + 2 = 5. The repair goes by their votes and corrects the
         // total, not the other way round.
         QuestionRecord q = questions_[1];
         q.TotalVotes = 9;
         PutQuestion(2, q);
       },
       "question 2: TotalVotes is 9, but its answers' votes add up to 5",
       "repaired: question 2: TotalVotes 9 -> 5, the sum of its answers' votes\n"},
      {"an orphan voter file", [&] { WriteText("Plebisc.U7", "Fritz\r\n"); },
       "Plebisc.U7 holds voters of question 7, which does not exist",
       "repaired: Plebisc.U7 deleted (1 voter of a question that does not exist)\n"},
      {"a dropped question's voter file a stopped pack left",
       [&] { WriteText("Plebisc.D2", "Fritz\r\nHans\r\n"); },
       "Plebisc.D2 holds voters of a question a pack dropped; the pack was stopped before it "
       "removed it",
       "repaired: Plebisc.D2 deleted (2 voters of a question a pack dropped)\n"},
      {"a change killed half-way",
       [&] {
         // A child process plays the killed door: it can stop in the middle of a change without
         // taking the test down with it.
         pid_t pid = fork();
         if (pid == 0) {
           ChangeJournal journal;
           platform::File vb, df;
           // The child's exit code is not looked at. Should it stop here, the poll stays sound and
           // the check below fails for want of a fault.
           if (vb.Open(QuestionFileName(), platform::Access::Read) != 0 ||
               df.Open(SettingsFileName(), platform::Access::Read) != 0) {
             _exit(1);
           }
           PollChange change(DataDirectory(), journal);
           // Both files are kept and the change is begun before anything is overwritten. The old
           // contents must be on record by then, or the rollback could not bring the three
           // questions back.
           change.KeepWhole(vb, kQuestionFile);
           change.KeepWhole(df, kSettingsFile);
           change.Begin();
           std::ofstream(dir_ / "Plebisc.vb", std::ios::binary) << "kaputt";
           // _exit runs no destructors and none of the fixture's cleanup, so the change stays open
           // and the test's directory stays in place.
           _exit(0);  // killed before its commit
         }
         int status = 0;
         // The child has to be gone before the check runs, so that it is a dead process's change
         // that is found.
         waitpid(pid, &status, 0);
       },
       "Plebisc.jnl: a change (a vote, a new question or a pack) was killed half-way; the "
       "door's next start rolls it back",
       "interrupted change rolled back"},
      {"a journal naming a file outside the poll",
       [&] {
         std::string name = "..\\Plebisc.log";
         // A journal put together by hand: the mark, a count of 1 as a word, then the name behind
         // its length byte, here 14. The count needs an explicit length because its second byte is
         // NUL.
         WriteText("Plebisc.jnl", "PLEBJNL1" + std::string("\x01\x00", 2) +
                                      static_cast<char>(name.size()) + name +
                                      std::string(13, '\0') + "END!");
       },
       "Plebisc.jnl: damaged journal (it names \"..\\Plebisc.log\", no file of the poll); the "
       "door's next start moves it to Plebisc.jnx and leaves the poll as it is",
       "repaired: Plebisc.jnl: damaged journal (it names \"..\\Plebisc.log\", no file of the "
       "poll) moved to Plebisc.jnx, nothing rolled back\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Damage);
    std::string vb = FileText("Plebisc.vb"), df = FileText("Plebisc.df");
    c.Do();
    tools::ToolRun check = Pollfile("check " + Dir());
    EXPECT_EQ(check.ExitCode, 1);
    // The fault must be the first line of the output, so a second fault reported ahead of it would
    // fail the case.
    EXPECT_EQ(check.Output.rfind(c.Fault + "\n", 0), 0u) << check.Output;
    EXPECT_NE(check.Output.find("\nnot sound: "), std::string::npos) << check.Output;

    // Finding, mending and the new verdict belong to one run: it must end with exit code 0 and
    // call the poll sound.
    tools::ToolRun repair = Pollfile("check --repair " + Dir());
    EXPECT_EQ(repair.ExitCode, 0) << repair.Output;
    EXPECT_NE(repair.Output.find(c.Repaired), std::string::npos) << repair.Output;
    EXPECT_NE(repair.Output.find("sound: 3 questions, 8 votes\n"), std::string::npos)
        << repair.Output;
    ExpectEveryQuestionAndVoteKept();
    // A fresh process reads the files again, which shows that the repair reached the disk and was
    // not merely reported.
    EXPECT_EQ(Pollfile("check " + Dir()).ExitCode, 0);
    // Puts both record files back, so a repair that went wrong does not spoil the cases after it.
    WriteText("Plebisc.vb", vb);
    WriteText("Plebisc.df", df);
  }
}

TEST_F(PollfileCheckTest, WhatCannotBeMendedWithoutGuessingIsLeftAsItIs) {
  struct Case {
    std::string Damage;
    int Question;
    std::function<void(QuestionRecord&)> Change;
    std::string Fault;
  };
  // In each case either of two numbers could be the wrong one, so no value is certain. Votes are
  // counted from index 0, so Votes[5] belongs to answer 6 of a question that has three. An
  // AnswerCount of 1 must give one fault only, though votes are stored beyond it.
  const Case cases[] = {
      {"one answer", 2, [](QuestionRecord& q) { q.AnswerCount = 1; },
       "question 2: AnswerCount is 1, not 2 to 15"},
      {"votes past the answers", 2, [](QuestionRecord& q) { q.Votes[5] = 4; },
       "question 2: 4 votes for answer 6, which it does not have"},
      {"a voter without a vote", 1,
       [](QuestionRecord& q) {
         q.Votes = {1, 0}, q.TotalVotes = 1;
       },
       "question 1: 2 voters recorded, but 1 vote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Damage);
    std::string vb = FileText("Plebisc.vb");
    QuestionRecord q = questions_[c.Question - 1];
    c.Change(q);
    PutQuestion(c.Question, q);
    std::string damaged = FileText("Plebisc.vb");
    tools::ToolRun check = Pollfile("check --repair " + Dir());
    // The fault remains, so --repair ends with 1 like a plain check, and its summary says that it
    // mended none.
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_EQ(check.Output, c.Fault +
                                "\nnot sound: 1 fault, 0 of them mended by pollfile check "
                                "--repair\n");
    // Compares with the damaged bytes, not the original ones: the tool must not have tried a
    // partial repair.
    EXPECT_TRUE(FileText("Plebisc.vb") == damaged);
    WriteText("Plebisc.vb", vb);
  }
}

// The file step at which the forked child is to be killed, counted from 1; the test below raises
// it by one each round.
int killAtStep = 0;

TEST_F(PollfileCheckTest, APackKilledAfterAnyStepIsFoundAndRolledBack) {
  // The first question marked: the others move up and take their voters.
  questions_[0].Deleted = 1;
  questions_[2].Deleted = 0;
  // The changed marks are in questions_ as well as in the file, so the check for an undone pack
  // compares with this poll and not with the one from SetUp.
  for (int n = 1; n <= 3; ++n) PutQuestion(n, questions_[n - 1]);
  const std::string vb = FileText("Plebisc.vb"), df = FileText("Plebisc.df");
  // After the pack, questions 2 and 3 are 1 and 2, and their 5 + 1 votes make 6. Otto's file moves
  // from U3 to U2. No U1 may remain: its voters belonged to the dropped question, and the new
  // question 1 never had a file.
  auto expectPacked = [&] {
    EXPECT_EQ(StoredSettings().QuestionCount, 2);
    EXPECT_EQ(StoredQuestion(1), questions_[1]);
    EXPECT_EQ(StoredQuestion(2), questions_[2]);
    EXPECT_FALSE(HasFile("Plebisc.U1"));
    EXPECT_EQ(FileText("Plebisc.U2"), "Otto\r\n");
    EXPECT_FALSE(HasFile("Plebisc.U3"));
  };
  // Has no fixed end: the loop stops at the first round in which the child finishes unharmed.
  // Every step is thus tried, even if the pack comes to take more or fewer of them.
  for (killAtStep = 1;; ++killAtStep) {
    SCOPED_TRACE("killed after step " + std::to_string(killAtStep));
    WriteText("Plebisc.vb", vb);
    WriteText("Plebisc.df", df);
    WriteText("Plebisc.U1", "Erika\r\nHans\r\n");
    // An earlier round may have completed the pack and left Otto's names here, so the file must go
    // before the next start.
    std::filesystem::remove(dir_ / "Plebisc.U2");
    WriteText("Plebisc.U3", "Otto\r\n");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Counting begins before the files are opened, so steps taken while opening are among those
      // tried.
      tests::CountFileSteps(killAtStep);
      OpenDataFiles();
      PackMarkedQuestions();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    tools::ToolRun check = Pollfile("check " + Dir());
    // The child exited by itself, so the pack needed fewer steps than the limit. This is the only
    // round in which the result must be the packed poll without any repair.
    if (WIFEXITED(status)) {
      EXPECT_EQ(check.Output, "sound: 2 questions, 6 votes\n");
      expectPacked();
      break;
    }
    // Killed: the journal is reported, or the dropped question's voter
    // file the pack had yet to remove, or nothing is amiss (not begun yet,
    // or done but for the process's end).
    const bool leftAside = check.Output.starts_with("Plebisc.D1 holds voters");
    // A fault other than the file set aside must be the journal; any other damage would mean the
    // pack had changed the poll without a way back.
    if (check.ExitCode != 0 && !leftAside) {
      EXPECT_EQ(check.Output.rfind("Plebisc.jnl: ", 0), 0u) << check.Output;
    }
    tools::ToolRun repair = Pollfile("check --repair " + Dir());
    EXPECT_EQ(repair.ExitCode, 0) << repair.Output;
    EXPECT_FALSE(HasFile("Plebisc.D1"));
    // After the repair the poll must be wholly packed or wholly as before. Two questions with 6
    // votes is the one, three with 8 the other, and anything in between fails both branches.
    if (repair.Output.find("sound: 2 questions, 6 votes\n") != std::string::npos) {
      // A pack that counts as done may have left nothing but the dropped voter file. Had the
      // journal been reported, the repair would have had to roll the pack back.
      EXPECT_EQ(check.ExitCode, leftAside ? 1 : 0);
      expectPacked();
    } else {
      EXPECT_NE(repair.Output.find("sound: 3 questions, 8 votes\n"), std::string::npos)
          << repair.Output;
      ExpectEveryQuestionAndVoteKept();
    }
  }
}

// The check reads the voter files and looks for a change's journal under
// the locks it read the records with: a node voting meanwhile never makes
// a sound poll look unsound.
TEST_F(PollfileCheckTest, ASoundPollStaysSoundWhileANodeVotes) {
  constexpr int kVotes = 150;
  pid_t node = fork();
  ASSERT_GE(node, 0);
  if (node == 0) {
    platform::UseRealClock();  // a node waits for a lock in real time
    OpenDataFiles();
    for (int i = 1; i <= kVotes; ++i) {
      // The question allows one vote a voter, so each vote comes under a new name; with a repeated
      // name the vote would not be stored and the child would exit with 1.
      if (StoreVote(questions_[0], {1, 1, {}}, Voter::Caller, "Knoten " + std::to_string(i)) !=
          VoteOutcome::Stored) {
        _exit(1);
      }
    }
    CloseDataFiles();
    _exit(0);
  }
  int checks = 0, status = 0;
  // Checks run for as long as the node votes, and at least three times on a fast machine. The
  // state is asked before each check, so the last one always sees the finished poll.
  for (bool voting = true; voting || checks < 3; ++checks) {
    voting = waitpid(node, &status, WNOHANG) == 0;
    tools::ToolRun run = Pollfile("check " + Dir());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    // Only the start is compared, since the number of votes rises from one check to the next.
    EXPECT_TRUE(run.Output.starts_with("sound: 3 questions, ")) << run.Output;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The two votes from SetUp and the node's 150 make 152: none was lost while the checks held
  // their locks.
  EXPECT_EQ(StoredQuestion(1).TotalVotes, 2 + kVotes);
}

TEST_F(PollfileTest, ShowReadsWholeRecordsWhileDoorProcessesWriteThem) {
  // Question 2's record crosses a page of the file: its text lies before
  // the boundary, its votes after it. Each write stamps one number into
  // the text, the creator and the votes, so a read torn between two writes
  // shows two numbers.
  QuestionRecord stamped = MakeQuestion("Runde 0", {"Eins", "Zwei"});
  stamped.Creator = "Knoten 0";  // stamp 0 throughout, for a read before the first write
  // The first question is there to push the stamped one to bytes 2613 to 5225, across the page
  // boundary at 4096.
  MakePoll({MakeQuestion("Vorne", {"A", "B"}), stamped});
  CloseDataFiles();
  constexpr int kNodes = 4, kWrites = 150;
  std::vector<pid_t> nodes;
  for (int node = 0; node < kNodes; ++node) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      platform::UseRealClock();  // a node waits for a lock in real time
      OpenDataFiles();
      for (int i = 1; i <= kWrites; ++i) {
        // Node and round make the stamp unique: 1001 to 1150 for the first node, 4001 to 4150 for
        // the fourth. Two writes never share a number, and each fits the 16-bit vote fields.
        int stamp = (node + 1) * 1000 + i;
        ChangeQuestion(2, [stamp](QuestionRecord& q) {
          q.QuestionText[0] = "Runde " + std::to_string(stamp);
          q.Creator = "Knoten " + std::to_string(stamp);
          q.Votes[0] = static_cast<uint16_t>(stamp);
          q.TotalVotes = static_cast<uint16_t>(stamp);
        });
        // New questions lengthen the file and raise the count while it is read, so a read can also
        // be caught between the two files. Each node adds 150 / 30 = 5.
        if (i % 30 == 0) {
          Question = MakeQuestion("Neu", {"Ja", "Nein"});
          AppendQuestion();
        }
      }
      CloseDataFiles();
      _exit(0);
    }
    nodes.push_back(pid);
  }
  int reads = 0;
  // Goes on until every node has been reaped, with at least three reads, so on a fast machine some
  // may come after the last write.
  for (size_t done = 0; done < nodes.size() || reads < 3; ++reads) {
    tools::ToolRun run = Pollfile("show --json " + Dir());
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    size_t at = run.Output.find("\"Runde ");
    ASSERT_NE(at, std::string::npos);
    // The 7 skips the opening quote, the word and the blank; the stamp runs to the closing quote.
    // The checks below look for this same number in the creator, the vote and the total.
    std::string stamp = run.Output.substr(at + 7, run.Output.find('"', at + 7) - at - 7);
    EXPECT_NE(run.Output.find("\"Creator\": \"Knoten " + stamp + "\""), std::string::npos) << stamp;
    EXPECT_NE(run.Output.find("\"Text\": [\"Eins\"], \"Votes\": " + stamp + "}"), std::string::npos)
        << stamp;
    EXPECT_NE(run.Output.find("\"TotalVotes\": " + stamp + ","), std::string::npos) << stamp;
    // Every question the count covers is there, and only those.
    int count = std::stoi(run.Output.substr(run.Output.find("\"QuestionCount\": ") + 17));
    // Each question opens one brace for itself and one for each of its two answers; the document
    // and its settings add the last two. With 2 questions that makes 8.
    EXPECT_EQ(std::count_if(run.Output.begin(), run.Output.end(), [](char c) { return c == '{'; }),
              count * 3 + 2);
    for (pid_t& pid : nodes) {
      int status = 0;
      // A reaped node's number is set to 0 and skipped from then on, because waitpid with 0 would
      // wait for any child of the process group.
      if (pid != 0 && waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid = 0;
        ++done;
      }
    }
  }
  // 2 + 4 * 150 / 30 = 22: no append was lost, though four processes were adding questions side by
  // side.
  EXPECT_EQ(StoredSettings().QuestionCount, 2 + kNodes * kWrites / 30);
}

TEST_F(PollfileTest, AReadWaitsForANodesWriteAndGivesUpAsTheDoorWould) {
  MakeFixturePoll();
  CloseDataFiles();
  platform::File writing;
  ASSERT_EQ(writing.Open(QuestionFileName(), platform::Access::ReadWrite), 0);
  // The exclusive lock is held for the tool's whole run and is never let go in between, so its
  // waiting can end only in giving up. It must then report the lock and print nothing of the poll.
  ASSERT_EQ(writing.Lock(platform::LockKind::Exclusive), 0);
  tools::ToolRun run = Pollfile("show " + Dir());
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_EQ(run.Output, "pollfile: cannot lock " + QuestionFileName() + " (DOS error 5)\n");
}

}  // namespace
}  // namespace door
