// The sysop browser ("/WORK") run for real: what the sysop's screen shows,
// what each key writes to the poll's files, retention marks and packing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/door_run.h"
#include "tests/e2e/poll_fixtures.h"

namespace e2e {
namespace {

// Plebisc.vb holds nothing but records of this size, one after another with no header, so question
// n starts at (n - 1) * 2613. A wrong size would shift every record after the first.
constexpr size_t kQuestionSize = 2613;

// Offsets in the settings and question records.
constexpr size_t kCountAt = 5;
// The fields before these are the three question lines at 0, 76 and 152 and the answer texts from
// 228 on in steps of 153. Fifteen answers fit: 228 + 15 * 153 = 2523, where the vote words begin,
// and 15 words of two bytes lead to 2553, the creator.
constexpr size_t kVotesAt = 2523, kCreatorAt = 2553, kDayAt = 2589, kDateAt = 2593,
                 kAnswerCountAt = 2603, kTotalAt = 2604, kOneVoteAt = 2608, kDeletedAt = 2609,
                 kUserAnswersAt = 2610, kNamedAt = 2611, kMultiLineAt = 2612;

// Strings are stored as a length byte followed by the text, without a terminator. The text must
// fit its field, as nothing here stops it from running into the next one. Bytes behind a shorter
// text keep their old value.
void PutString(std::string& record, size_t at, std::string_view text) {
  record[at] = static_cast<char>(text.size());
  record.replace(at + 1, text.size(), text);
}

// Words are stored low byte first on any host: 0x0102 becomes 02 01.
void PutWord(std::string& record, size_t at, uint16_t value) {
  record[at] = static_cast<char>(value & 0xFF);
  record[at + 1] = static_cast<char>(value >> 8);
}

uint16_t WordAt(const std::string& record, size_t at) {
  // The casts to uint8_t keep bytes from 0x80 up from being sign-extended where char is signed:
  // the bytes 80 01 must give 0x0180 = 384, not a value with its upper bits set.
  return static_cast<uint16_t>(uint8_t(record[at]) | uint8_t(record[at + 1]) << 8);
}

struct Answer {
  std::string Text;
  uint16_t Votes = 0;
};

// The tests fill this by position, so a new field belongs at the end. The default answers give a
// question one vote in total. Voters left empty means that no voter file is written, while an
// empty string writes an empty one.
struct PollQuestion {
  std::string Text;
  std::vector<Answer> Answers = {{"Ja", 1}, {"Nein", 0}};
  std::string Date = "03 Mar 96";
  bool Deleted = false;
  bool OneVote = false;
  std::optional<std::string> Voters = std::nullopt;  // the voter file's content
};

// Builds the record as the door would find it on disk. The total is summed from the answers, so it
// cannot disagree with them. The flags not set here, such as user answers and multi-line, stay 0.
std::string QuestionBytes(const PollQuestion& q) {
  std::string record(kQuestionSize, '\0');
  PutString(record, 0, q.Text);
  uint16_t total = 0;
  for (size_t i = 0; i < q.Answers.size(); ++i) {
    PutString(record, 228 + 153 * i, q.Answers[i].Text);
    PutWord(record, kVotesAt + 2 * i, q.Answers[i].Votes);
    total = static_cast<uint16_t>(total + q.Answers[i].Votes);
  }
  PutString(record, kCreatorAt, "Erika Muster");
  // The day is also kept as a number beside the date text: "03 Mar 96" gives 3. The date must
  // therefore begin with two characters that std::stoi can read.
  record[kDayAt] = static_cast<char>(std::stoi(q.Date.substr(0, 2)));
  PutString(record, kDateAt, q.Date);
  record[kAnswerCountAt] = static_cast<char>(q.Answers.size());
  PutWord(record, kTotalAt, total);
  record[kOneVoteAt] = q.OneVote;
  record[kDeletedAt] = q.Deleted;
  return record;
}

class BrowserTest : public ::testing::Test {
 protected:
  void StartBrowser(const std::vector<PollQuestion>& questions, uint8_t daysToKeep = 0,
                    std::string clock = "1996-03-05T10:00:00", bool multiLineAllowed = false) {
    RunOptions options;
    options.Clock = std::move(clock);
    // The run has to exist before the files, as Write asks it for their paths, and the files
    // before Start, so that the browser finds the poll complete. A second call in the same test
    // destroys the previous run first.
    run_.emplace(std::vector<std::string>{"/WORK"}, options);
    std::string vb;
    for (size_t i = 0; i < questions.size(); ++i) {
      vb += QuestionBytes(questions[i]);
      // Voter files are numbered from 1 like the questions on the screen, so the question at index
      // 0 owns Plebisc.U1.
      if (questions[i].Voters) Write("Plebisc.U" + std::to_string(i + 1), *questions[i].Voters);
    }
    Write("Plebisc.df", SettingsBytes()
                            .QuestionCount(static_cast<uint8_t>(questions.size()))
                            .DaysToKeep(daysToKeep)
                            .MultiLine(multiLineAllowed)
                            .LocalSysopName("Sysop")
                            .Bytes());
    Write("Plebisc.vb", vb);
    run_->Start();
  }

  void Write(const std::string& name, std::string_view bytes) {
    WriteFileBytes(run_->PathOf(name), bytes);
  }
  std::string Read(const std::string& name) { return ReadFileBytes(run_->PathOf(name)); }
  bool Exists(const std::string& name) { return PathExists(run_->PathOf(name)); }
  std::string Record(int n) {
    // Counts from 1 and reads the file anew at each call, so a test sees what the browser has
    // written by then. For n = 2 it takes 2613 bytes from offset 2613.
    return Read("Plebisc.vb").substr((n - 1) * kQuestionSize, kQuestionSize);
  }
  uint8_t Count() { return static_cast<uint8_t>(Read("Plebisc.df")[kCountAt]); }

  // Types keys at the prompt and waits until the record is shown again.
  void Press(std::string_view keys) {
    run_->Type(keys);
    // A failed assertion leaves only this helper, not the test that called it. Keys that end the
    // browser must go through Type instead, since no prompt follows them.
    ASSERT_TRUE(WaitForPrompt()) << run_->ScreenText();
  }
  bool WaitForPrompt() {
    // The prompt looks the same for every record. Without settling first, the one still on the
    // screen from before the key could satisfy the wait at once.
    run_->Settle();
    return run_->WaitForTextAt(1, 22, "Ihre Wahl [1..7,E,P,Q,S,+,-]: +");
  }
  // Whether the screen shows the text (UTF-8) from (column,row) on.
  ::testing::AssertionResult ShowsAt(int column, int row, std::string_view expected) {
    int length = 0;
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): the line
    // character U+2500 has three bytes but fills one cell. Trailing blanks in the expected text
    // count too, which lets a test check that an older, longer value was wiped.
    for (char ch : expected) length += (static_cast<uint8_t>(ch) & 0xC0) != 0x80;
    std::string text;
    for (int c = column; c < column + length && c <= 80; ++c) text += run_->Cell(c, row).Text;
    if (text == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << column << "," << row << ") shows \"" << text
                                         << "\", not \"" << expected << "\"";
  }

  // True when the text stood at (column,row) at any moment of the run: the
  // door's output is replayed through a fresh terminal, looking between
  // escape sequences.
  bool EverShownAt(int column, int row, std::string_view text) {
    // Needed for messages that are gone again by the time the prompt is back. The transcript
    // reaches back to the start of the run, so a check that a message has not appeared must stand
    // before the key that brings it.
    const std::string& bytes = run_->Transcript();
    PcTerminal replay(false);
    auto shown = [&] {
      std::string line;
      for (int c = column; c <= 80 && line.size() < text.size() + 8; ++c) {
        line += replay.Cell(c, row).Text;
      }
      return line.compare(0, text.size(), text) == 0;
    };
    size_t from = 0;
    while (from < bytes.size()) {
      // The search starts one byte on, because from usually stands on an ESC itself. Each piece is
      // thus one escape sequence with the text behind it, and the screen is examined before the
      // next sequence can clear or overwrite it.
      size_t next = bytes.find('\x1B', from + 1);
      if (next == std::string::npos) next = bytes.size();
      replay.Feed(std::string_view(bytes).substr(from, next - from));
      if (shown()) return true;
      from = next;
    }
    return false;
  }

  // Empty until StartBrowser has run, so no helper may be used before that.
  std::optional<DoorRun> run_;
};

const std::vector<PollQuestion> kThree = {{"Erste Frage?"}, {"Zweite Frage?"}, {"Dritte Frage?"}};

// The flag for one vote only is shown the other way round, as whether double votes are allowed, so
// OneVote = true reads "Nein". The vote count is the stored total, 3 + 1 + 0 = 4.
TEST_F(BrowserTest, ShowsTheRecordWithItsSettings) {
  PollQuestion q{"Lieblingsfarbe?", {{"Rot", 3}, {"Gruen", 1}, {"Blau", 0}}};
  q.OneVote = true;
  StartBrowser({q, {"Zweite Frage?"}});
  ASSERT_TRUE(WaitForPrompt()) << run_->ScreenText();
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #1 von 2"));
  EXPECT_TRUE(ShowsAt(1, 5,
                      "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                      "\u2500\u2500\u2500\u2500\u2500\u2500 "));
  EXPECT_TRUE(ShowsAt(1, 7, "[1] Frage                    : Lieblingsfarbe?"));
  EXPECT_TRUE(ShowsAt(1, 10, "[2] Erstellt von             : Erika Muster am 03 Mar 96       "));
  EXPECT_TRUE(ShowsAt(1, 11, "[3] Doppelwaehlungen         : Nein "));
  EXPECT_TRUE(ShowsAt(1, 12, "[4] Geloescht                : Nein "));
  EXPECT_TRUE(ShowsAt(1, 15, "[7] Mehrzeilige Beschreibung : Nein "));
  EXPECT_TRUE(ShowsAt(1, 18, "Antwort-Moeglichkeiten : 3, 4 mal beantwortet"));
  EXPECT_TRUE(ShowsAt(
      1, 21, "[Q] Quit [P] Daten packen [+] Weiter [-] Zurueck [S] Springen [E] Ergebnisse"));
  EXPECT_EQ(run_->Cell(1, 7).Foreground, 9);    // label
  EXPECT_EQ(run_->Cell(5, 7).Foreground, 14);   // field name
  EXPECT_EQ(run_->Cell(32, 7).Foreground, 10);  // value
  EXPECT_EQ(run_->Cell(45, 10).Foreground, 2);  // " am "
  EXPECT_EQ(run_->Cell(26, 18).Foreground, 11);
  EXPECT_EQ(run_->Cell(79, 23).Foreground, 1);
  EXPECT_EQ(run_->Cell(80, 23).Text, " ");
  EXPECT_EQ(run_->Screen().CursorColumn(), 31);  // on the default +
  EXPECT_EQ(run_->Screen().CursorRow(), 22);
}

TEST_F(BrowserTest, SteppingStopsAtBothEnds) {
  StartBrowser(kThree);
  ASSERT_TRUE(WaitForPrompt());
  Press("-");
  EXPECT_TRUE(EverShownAt(1, 24, "Sie befinden Sich bereits bei dem ersten Eintrag !"));
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #1 von 3"));
  Press("+");
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #2 von 3"));
  // Enter takes the default shown at the prompt, which is +, so it steps forward like the key
  // itself.
  Press(kEnter);
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #3 von 3"));
  EXPECT_FALSE(EverShownAt(1, 24, "Sie befinden Sich bereits bei dem letzten Eintrag !"));
  Press(kEnter);
  EXPECT_TRUE(EverShownAt(1, 24, "Sie befinden Sich bereits bei dem letzten Eintrag !"));
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #3 von 3"));
  Press("x");    // no browser key: ignored
  Press(kDown);  // an extended key is no P (its scan code is 'P')
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #3 von 3"));
  Press("-");
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #2 von 3"));
  EXPECT_TRUE(ShowsAt(32, 7, "Zweite Frage?"));
  run_->Type("q");
  EXPECT_EQ(run_->WaitForExit(), 0);
  EXPECT_FALSE(Exists("Plebisc.log"));  // the browser writes no activity log
}

TEST_F(BrowserTest, JumpsOnlyToExistingNumbers) {
  StartBrowser(kThree);
  ASSERT_TRUE(WaitForPrompt());
  // One entry for each way to miss: below the first number, empty, one past the last of three, and
  // not a number. The record shown must stay the same each time.
  for (std::string entry : {"0", "", "4", "x"}) {
    SCOPED_TRACE("entry \"" + entry + "\"");
    run_->Type("s");
    ASSERT_TRUE(run_->WaitForTextAt(1, 24, "Zu welcher Frage springen: "));
    Press(entry + "\r");
    EXPECT_TRUE(EverShownAt(1, 24, "Ungueltige Nummer"));
    EXPECT_TRUE(ShowsAt(1, 4, "Daten #1 von 3"));
  }
  Press("S3\r");
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #3 von 3"));
  Press("s1\r");
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #1 von 3"));
}

TEST_F(BrowserTest, TogglesAreWrittenAtOnce) {
  StartBrowser(kThree);
  ASSERT_TRUE(WaitForPrompt());
  EXPECT_TRUE(ShowsAt(32, 11, "Ja  "));  // OneVoteOnly 0 shows "Ja"
  Press("3");
  EXPECT_EQ(Record(1)[kOneVoteAt], 1);
  EXPECT_TRUE(ShowsAt(32, 11, "Nein"));
  Press("4");
  EXPECT_EQ(Record(1)[kDeletedAt], 1);
  // The two blanks matter: "Ja" is written over "Nein", and without them "in" would remain.
  EXPECT_TRUE(ShowsAt(32, 12, "Ja  "));
  Press("4");
  EXPECT_EQ(Record(1)[kDeletedAt], 0);
  EXPECT_TRUE(ShowsAt(32, 12, "Nein"));
  Press("567");
  EXPECT_EQ(Record(1)[kUserAnswersAt], 1);
  EXPECT_EQ(Record(1)[kNamedAt], 1);
  EXPECT_EQ(Record(1)[kMultiLineAt], 1);
  EXPECT_TRUE(ShowsAt(32, 13, "Ja"));
  EXPECT_TRUE(ShowsAt(32, 14, "Ja"));
  EXPECT_TRUE(ShowsAt(32, 15, "Ja"));
  // A toggle may touch only the record on the screen; its neighbour must stay the same byte for
  // byte.
  EXPECT_EQ(Record(2), QuestionBytes(kThree[1]));
}

TEST_F(BrowserTest, AToggleKeepsAVoteCastMeanwhile) {
  StartBrowser(kThree);
  ASSERT_TRUE(WaitForPrompt());
  // Another node votes while the record is on the sysop's screen.
  std::string vb = Read("Plebisc.vb");
  // Gives the second answer its first vote and raises the total from 1 to 2. The toggle must start
  // from the record as it is in the file now; writing back the copy read for the screen would
  // return the total to 1 and lose the vote.
  PutWord(vb, kVotesAt + 2, 1);
  PutWord(vb, kTotalAt, 2);
  Write("Plebisc.vb", vb);
  Press("5");
  EXPECT_EQ(Record(1)[kUserAnswersAt], 1);
  EXPECT_EQ(WordAt(Record(1), kTotalAt), 2);
  EXPECT_TRUE(ShowsAt(1, 18, "Antwort-Moeglichkeiten : 2, 2 mal beantwortet"));
}

TEST_F(BrowserTest, RetypesTheQuestionAndTheCreator) {
  StartBrowser(kThree);
  ASSERT_TRUE(WaitForPrompt());
  run_->Type("1");
  ASSERT_TRUE(run_->WaitForTextAt(29, 22, "Neue Frage eingeben: "));
  EXPECT_TRUE(run_->WaitForTextAt(1, 24, ">Erste Frage?"));  // shown until the first key
  Press("Neu gefragt?\r");
  EXPECT_TRUE(ShowsAt(32, 7, "Neu gefragt?"));
  // 0x0C is the length byte for the 12 characters of the new text, so 13 bytes cover the whole
  // string.
  EXPECT_EQ(Record(1).substr(0, 13), "\x0CNeu gefragt?");

  run_->Type("1");
  ASSERT_TRUE(run_->WaitForTextAt(1, 24, ">Neu gefragt?"));
  Press("\r");
  EXPECT_TRUE(EverShownAt(1, 24, "Na gut, lassen wir es dabei :-)"));
  EXPECT_EQ(Record(1).substr(0, 13), "\x0CNeu gefragt?");

  run_->Type("2");
  ASSERT_TRUE(run_->WaitForTextAt(1, 24, "Erstellt von : Erika Muster"));
  Press("Hans\r");
  EXPECT_EQ(Record(1).substr(kCreatorAt, 5), "\x04Hans");
  run_->Type("2");
  ASSERT_TRUE(run_->WaitForTextAt(1, 24, "Erstellt von : Hans"));
  Press("\r");  // an empty entry keeps the name
  EXPECT_EQ(Record(1).substr(kCreatorAt, 5), "\x04Hans");
  EXPECT_TRUE(ShowsAt(32, 10, "Hans"));
}

TEST_F(BrowserTest, RetypesThreeLinesWhereMultiLineIsAllowed) {
  PollQuestion q{"Alte Zeile eins"};
  // Only the poll's settings allow several lines here; the question's own multi-line flag is still
  // 0.
  StartBrowser({q}, 0, "1996-03-05T10:00:00", true);
  ASSERT_TRUE(WaitForPrompt());
  run_->Type("1");
  ASSERT_TRUE(run_->WaitForTextAt(1, 24, ">Alte Zeile eins"));
  run_->Type("Eins\r");
  ASSERT_TRUE(run_->WaitForText(">"));
  run_->Type("Zwei\r");
  Press("\r");  // an empty third line
  EXPECT_TRUE(ShowsAt(1, 7, "[1] Frage                    : Eins"));
  EXPECT_TRUE(ShowsAt(1, 8, "                               Zwei"));
  std::string record = Record(1);
  // The literal is split because E is a hex digit: "\x04Eins" would be read as the escape \x04E
  // followed by "ins".
  EXPECT_EQ(record.substr(0, 5),
            "\x04"
            "Eins");
  EXPECT_EQ(record.substr(76, 5), "\x04Zwei");
  EXPECT_EQ(record[152], 0);
}

// The dark cells of the answer's bar, with the bar's colours checked.
int DarkCells(const DoorRun& run, int row) {
  // The bar covers columns 7 to 36, so its 30 cells are the thirtieths that the results test
  // counts. A wrong cell is reported without ending the count.
  int dark = 0;
  for (int c = 7; c <= 36; ++c) {
    ScreenCell cell = run.Cell(c, row);
    if (cell.Text == "\u2593") {
      EXPECT_EQ(cell.Foreground, 10);
      ++dark;
    } else {
      EXPECT_EQ(cell.Text, "\u2591") << "column " << c;
      EXPECT_EQ(cell.Foreground, 7);
    }
  }
  return dark;
}

TEST_F(BrowserTest, ResultsBarsShowShareInThirtieths) {
  StartBrowser({{"Alle?", {{"Alle", 4}, {"Keiner", 0}}},
                {"Halb?", {{"Links", 2}, {"Rechts", 2}}},
                {"Wenig?", {{"Einer", 1}, {"Viele", 60}}},
                {"Leer?", {{"A", 0}, {"B", 0}}}});
  ASSERT_TRUE(WaitForPrompt());
  // Shares are rounded down: 1 of 61 votes is 0.49 thirtieths and gives 0 dark cells, 60 of 61 is
  // 29.5 and gives 29. The two bars of a question therefore need not add up to 30.
  const int expected[3][2] = {{30, 0}, {15, 15}, {0, 29}};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE("question " + std::to_string(n + 1));
    run_->Type("e");
    ASSERT_TRUE(run_->WaitForTextAt(1, 12, "Bitte druecken Sie <ENTER>")) << run_->ScreenText();
    EXPECT_TRUE(ShowsAt(1, 4, "Ergebnisse von Frage #" + std::to_string(n + 1) + " :"));
    EXPECT_EQ(run_->Cell(1, 7).Foreground, 4);
    EXPECT_TRUE(ShowsAt(1, 8, "Nr. 1 "));
    EXPECT_EQ(run_->Cell(5, 8).Foreground, 14);
    EXPECT_EQ(DarkCells(*run_, 8), expected[n][0]);
    EXPECT_EQ(DarkCells(*run_, 9), expected[n][1]);
    EXPECT_EQ(run_->Cell(38, 8).Background, 1);
    EXPECT_EQ(run_->Cell(80, 8).Background, 1);
    EXPECT_EQ(run_->Cell(38, 8).Foreground, 11);
    EXPECT_EQ(run_->Cell(37, 8).Background, 0);
    EXPECT_EQ(run_->Cell(80, 10).Foreground, 4);
    // Enter leaves the results and + steps on, so each pass finds its question on the screen and
    // the loop ends on the fourth.
    Press("\r+");
  }
  run_->Type("e");
  // With no votes there is no total to divide by: a message takes the place of the bars, and the
  // request for Enter moves up from row 12 to row 6.
  ASSERT_TRUE(run_->WaitForText("Keine Stimmen vorhanden"));
  ASSERT_TRUE(run_->WaitForTextAt(1, 6, "Bitte druecken Sie <ENTER>")) << run_->ScreenText();
  Press("\r");
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #4 von 4"));
}

const std::vector<PollQuestion> kFiveWithTwoAndFourMarked = {
    {"Frage 1", {{"Ja", 1}, {"Nein", 0}}, "03 Mar 96", false, true, "Anna\r\n"},
    {"Frage 2", {{"Ja", 1}, {"Nein", 0}}, "03 Mar 96", true, true, "Bernd\r\n"},
    {"Frage 3"},
    {"Frage 4", {{"Ja", 1}, {"Nein", 0}}, "03 Mar 96", true, true, "Dora\r\n"},
    {"Frage 5", {{"Ja", 1}, {"Nein", 0}}, "03 Mar 96", false, true, "Emil\r\nFritz\r\n"},
};

// Questions 1, 3 and 5 become 1, 2 and 3, and their voter files have to follow. If the old
// Plebisc.U2 stayed, Bernd would count as a voter of question 3, which had none. Stepping to
// question 2 first shows that packing returns to the first record.
TEST_F(BrowserTest, PackingDropsMarkedQuestionsAndMovesVoters) {
  StartBrowser(kFiveWithTwoAndFourMarked);
  ASSERT_TRUE(WaitForPrompt());
  Press("+");
  run_->Type("p");
  ASSERT_TRUE(run_->WaitForTextAt(1, 24, "Moechten Sie die Fragen wirklich packen? N"));
  Press("j");
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #1 von 3"));
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Read("Plebisc.vb"), QuestionBytes(kFiveWithTwoAndFourMarked[0]) +
                                    QuestionBytes(kFiveWithTwoAndFourMarked[2]) +
                                    QuestionBytes(kFiveWithTwoAndFourMarked[4]));
  EXPECT_EQ(Read("Plebisc.U1"), "Anna\r\n");
  EXPECT_FALSE(Exists("Plebisc.U2"));  // old 3 had no voters
  EXPECT_EQ(Read("Plebisc.U3"), "Emil\r\nFritz\r\n");
  EXPECT_FALSE(Exists("Plebisc.U4"));
  EXPECT_FALSE(Exists("Plebisc.U5"));
  Press("s3\r");
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #3 von 3"));
  EXPECT_TRUE(ShowsAt(32, 7, "Frage 5"));
}

TEST_F(BrowserTest, PackingEverythingEndsWithAnEmptyPoll) {
  std::vector<PollQuestion> poll = {{"Frage 1"}, {"Frage 2"}};
  for (PollQuestion& q : poll) q.Deleted = true;
  StartBrowser(poll);
  ASSERT_TRUE(WaitForPrompt());
  // Typed without waiting for the prompt, as the browser ends by itself once no question is left.
  run_->Type("pJ");
  EXPECT_EQ(run_->WaitForExit(), 0);
  EXPECT_TRUE(EverShownAt(23, 7, "Keine Eintraege vorhanden"));
  EXPECT_TRUE(EverShownAt(16, 10, "Plebiscan v1.0b3"));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Read("Plebisc.vb"), "");
}

TEST_F(BrowserTest, PackingWithNothingMarkedChangesNothing) {
  StartBrowser(kThree);
  ASSERT_TRUE(WaitForPrompt());
  std::string vb = Read("Plebisc.vb"), df = Read("Plebisc.df");
  Press("+");
  run_->Type("p");
  ASSERT_TRUE(run_->WaitForTextAt(1, 24, "Moechten Sie die Fragen wirklich packen?"));
  Press("\r");  // the default is N
  EXPECT_TRUE(EverShownAt(1, 24, "Na gut, dann nicht ! "));
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #2 von 3"));
  // Agreeing to pack returns to the first record even when nothing is marked, whereas the refusal
  // above stayed on the second. Both files must keep their bytes.
  Press("pj");
  EXPECT_TRUE(EverShownAt(1, 24, "Keine Frage zum Loeschen markiert           "));
  EXPECT_TRUE(ShowsAt(1, 4, "Daten #1 von 3"));
  EXPECT_EQ(Read("Plebisc.vb"), vb);
  EXPECT_EQ(Read("Plebisc.df"), df);
}

TEST_F(BrowserTest, EmptyPollShowsTheBannerAndEnds) {
  StartBrowser({});
  EXPECT_EQ(run_->WaitForExit(), 0);
  EXPECT_TRUE(EverShownAt(23, 7, "Keine Eintraege vorhanden"));
  EXPECT_TRUE(EverShownAt(16, 10, "Plebiscan v1.0b3"));
}

struct RetentionCase {
  const char* created;
  uint8_t daysToKeep;
  const char* clock;
  bool marked;
};

// A question is marked once its age in days reaches the limit: from 3 March, 9 March is six days
// and 10 March is seven. From 28 February 1996 to 1 March is two days only because of the 29th. A
// limit of 0 keeps questions forever.
TEST_F(BrowserTest, MarksQuestionsKeptTheirDays) {
  const RetentionCase cases[] = {
      {"03 Mar 96", 7, "1996-03-09T12:00:00", false},
      {"03 Mar 96", 7, "1996-03-10T12:00:00", true},
      {"03 Mar 96", 7, "1996-05-01T12:00:00", true},
      {"03 Mar 96", 0, "2030-05-01T12:00:00", false},
      {"28 Feb 96", 2, "1996-03-01T12:00:00", true},   // over the leap day
      {"28 Dez 95", 7, "1996-01-03T12:00:00", false},  // over the year end
      {"28 Dez 95", 7, "1996-01-04T12:00:00", true},
  };
  for (const RetentionCase& c : cases) {
    SCOPED_TRACE(std::string(c.created) + " on " + c.clock);
    PollQuestion q{"Alt?"};
    q.Date = c.created;
    StartBrowser({q}, c.daysToKeep, c.clock);
    ASSERT_TRUE(WaitForPrompt()) << run_->ScreenText();
    EXPECT_TRUE(ShowsAt(32, 12, c.marked ? "Ja  " : "Nein"));
    // The mark must be in the file as soon as the record is shown, before any key is pressed, and
    // not just on the screen.
    EXPECT_EQ(Record(1)[kDeletedAt], c.marked);
    run_->Type("q");
    EXPECT_EQ(run_->WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace e2e
