// The results screen: shares and bars from the vote counts, the rows with
// their colours and columns, and the results view's refusals.
#include "door/results.h"

#include "door/screen_helpers.h"
#include "tests/door/poll_screen_fixture.h"

namespace door {
namespace {

// A vote count out of a total, with the whole percentage and the number of filled bar cells
// expected for it.
struct ShareCase {
  uint16_t votes, total;
  int percent, cells;
};

// Both steps round down: 2 of 3 is 66.7 percent, shown as 66, and 66 fills 6 cells. Even 65534 of
// 65535 stays at 99 percent and 9 cells. At 65535 votes the product with 100 is 6553500, which
// needs more than 16 bits. A total of 0 must give 0 and not a division by zero.
TEST(ResultsArithmeticTest, SharesDropTheRemainderAndBarsCountWholeTens) {
  const ShareCase cases[] = {
      {1, 3, 33, 3},           {2, 3, 66, 6},         {0, 3, 0, 0},     {700, 700, 100, 10},
      {9, 100, 9, 0},          {10, 100, 10, 1},      {99, 100, 99, 9}, {0, 0, 0, 0},
      {65535, 65535, 100, 10}, {65534, 65535, 99, 9}, {1, 65535, 0, 0}, {32768, 65535, 50, 5},
      {1, 2, 50, 5},           {19, 100, 19, 1},      {1, 7, 14, 1},
  };
  for (const ShareCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.votes) + " of " + std::to_string(c.total));
    EXPECT_EQ(SharePercent(c.votes, c.total), c.percent);
    EXPECT_EQ(FilledCells(SharePercent(c.votes, c.total)), c.cells);
  }
}

TEST(ResultsArithmeticTest, BarNeverLeavesItsTenCells) {
  // A damaged record may count more votes for an answer than in all.
  EXPECT_EQ(SharePercent(5, 2), 250);
  // The percentage itself isn't limited: 5 of 2 gives 250. The limit lies in the cell count, where
  // 250 would otherwise mean 25 cells and run into the answer's column.
  EXPECT_EQ(FilledCells(250), 10);
  EXPECT_EQ(FilledCells(-10), 0);
}

// ShowResults takes no arguments. It works on the global Question and Session.QuestionNo, so these
// tests fill both and queue the closing Return before they call it.
class ResultsScreenTest : public PollScreenTest {
 protected:
  // Shows the results of the question and returns the row of answer 1.
  int ShowVotes(std::vector<uint16_t> votes, int number = 7) {
    QuestionRecord q =
        MakeQuestion("Wohin geht die Reise?", {"Nach Norden", "Nach Sueden", "Bleiben"});
    // The record is made with three answers, and the count is then set to the number of votes
    // given. {700, 0} therefore shows two answers and leaves "Bleiben" out.
    q.AnswerCount = static_cast<uint8_t>(votes.size());
    for (size_t i = 0; i < votes.size(); ++i) {
      q.Votes[i] = votes[i];
      // The total is the sum of the single counts, so {1, 2, 0} gives 3 and shares of 33, 66 and
      // 0. The cast is there because adding two 16-bit values yields an int.
      q.TotalVotes = static_cast<uint16_t>(q.TotalVotes + votes[i]);
    }
    Question = q;
    Session.QuestionNo = number;
    Keys("\r");
    ShowResults();
    EXPECT_TRUE(AllKeysTaken());
    // The text stands in each answer's row, and the tests take the result as the row of answer 1,
    // with answer 2 below it when the answers have one line each.
    return RowOf(" Stimme(n)");
  }
};

// Each answer row has fixed columns: count and share in 1 to 24, the bar in 25 to 34, two blanks,
// then the answer in a field of 43 columns from 37 to 79. The substr offsets count from 0, so
// offset 36 is column 37.
TEST_F(ResultsScreenTest, VotesOneTwoNoneShowCountsSharesAndBars) {
  int row = ShowVotes({1, 2, 0});
  ASSERT_GT(row, 0);
  struct Expected {
    std::string text;
    uint8_t countColour, shareColour;
    int cells;
  };
  const Expected expected[] = {
      {" (  1 Stimme(n)   33%)  ", kYellow, kGreen, 3},
      {" (  2 Stimme(n)   66%)  ", kYellow, kGreen, 6},
      {" (  0 Stimme(n)    0%)  ", kLightGrey, kLightRed, 0},
  };
  const char* answers[] = {"Nach Norden", "Nach Sueden", "Bleiben"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    int r = row + i;
    const Expected& e = expected[i];
    EXPECT_EQ(RawRow(r).substr(0, 24), e.text);
    // Count and share are each right-aligned in three columns, 3 to 5 and 18 to 20. The padding
    // blanks carry the number's colour too, which is why all three cells are checked.
    for (int x = 3; x <= 5; ++x) EXPECT_EQ(At(x, r).Attr, Attr(kBlack, e.countColour));
    for (int x = 18; x <= 20; ++x) EXPECT_EQ(At(x, r).Attr, Attr(kBlack, e.shareColour));
    EXPECT_EQ(At(6, r).Attr, Attr(kBlack, kLightGrey));
    for (int cell = 0; cell < kBarCells; ++cell) {
      bool filled = cell < e.cells;
      // A filled cell differs from an empty one in both character and colour. For 66 percent,
      // cells 0 to 5 are filled and cells 6 to 9 are not.
      EXPECT_EQ(At(25 + cell, r).Char, filled ? 0xB2 : 0xB0) << "cell " << cell;
      EXPECT_EQ(At(25 + cell, r).Attr, Attr(kBlack, filled ? kLightGreen : kLightGrey));
    }
    EXPECT_EQ(RawRow(r).substr(34, 2), "  ");
    EXPECT_EQ(RawRow(r).substr(36, 43),
              std::string(answers[i]) + std::string(43 - std::string(answers[i]).size(), ' '));
    EXPECT_EQ(At(37, r).Attr, Attr(kBlue, kLightCyan));
    // The high four bits of an attribute are the background. Column 79 is the last of the blue
    // answer field, and column 80 must still be black.
    EXPECT_EQ(At(79, r).Attr >> 4, kBlue) << "field end";
    EXPECT_EQ(At(80, r).Attr >> 4, kBlack);
  }
}

TEST_F(ResultsScreenTest, HeadingQuestionAndAttribution) {
  int row = ShowVotes({1, 2, 0});
  EXPECT_EQ(Row(4), "Ergebnisse von Frage # 7");
  // The rule is as long as the heading above it: 23 line characters and a hyphen make 24 columns,
  // the length of "Ergebnisse von Frage # 7".
  EXPECT_EQ(Row(5), std::string(23, '\xC4') + "-");
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(Row(7), "\"Wohin geht die Reise?\" fragt Hans Meier am 24 Dez 95 :");
  EXPECT_EQ(At(1, 7).Attr, Attr(kBlack, kGreen));
  // Column 46 lies within the date: the quoted question ends at column 23, the name at 40, and the
  // date begins at 45.
  EXPECT_EQ(At(46, 7).Attr, Attr(kBlack, kYellow));
  EXPECT_EQ(Row(8), std::string(80, '\xC4'));
  EXPECT_EQ(At(1, 8).Attr, Attr(kBlack, kRed));
  EXPECT_EQ(row, 10);  // the full rule's row end wraps, the line break adds a row
  EXPECT_EQ(Row(13), "");
  EXPECT_EQ(Row(14), std::string(80, '\xC4'));
  EXPECT_EQ(Row(15), "");  // the full rule's row end wraps here
  EXPECT_EQ(Row(16), "Bitte druecken Sie <RETURN>");
  EXPECT_EQ(At(1, 16).Attr, Attr(kBlack, kWhite));
  EXPECT_EQ(Row(17), "");
}

// The number is padded to two places, so 7 appears as "# 7" and 12 as "#12", and the heading keeps
// its length.
TEST_F(ResultsScreenTest, TwoDigitNumberFillsTheHeading) {
  ShowVotes({1, 1}, 12);
  EXPECT_EQ(Row(4), "Ergebnisse von Frage #12");
}

TEST_F(ResultsScreenTest, AllVotesOnOneAnswerFillTheBar) {
  int row = ShowVotes({700, 0});
  // A count of 700 uses all three of its columns and 100 percent all three of the share's, so the
  // bar still starts at column 25.
  EXPECT_EQ(RawRow(row).substr(0, 34), " (700 Stimme(n)  100%)  " + std::string(10, '\xB2'));
  EXPECT_EQ(At(3, row).Attr, Attr(kBlack, kGreen));
}

// No key is queued, so the call has to return by itself. The note goes on the row below the
// cursor, 11, and the cursor ends on row 12, with the rest of the screen left standing.
TEST_F(ResultsScreenTest, NoVotesGiveANoteAndNoWait) {
  Question = MakeQuestion("Leer?", {"a", "b"});
  kit::MoveCursor(1, 10);
  ShowResults();
  EXPECT_EQ(Row(11), "Niemand hat bisher fuer diese Frage gestimmt.");
  EXPECT_EQ(Row(1), "");  // no new page
  EXPECT_EQ(platform::WhereY(), 12);
}

TEST_F(ResultsScreenTest, AnonymousQuestionDatesOnTheNextRow) {
  Question = MakeQuestion("Wer?", {"ich", "du"});
  // Permission to show the name isn't enough. With an empty creator the question is attributed as
  // an anonymous one.
  Question.Named = 1;
  Question.Creator.clear();  // named, but nobody to name
  Question.Votes[0] = 1;
  Question.TotalVotes = 1;
  Session.QuestionNo = 3;
  Keys("\r");
  ShowResults();
  EXPECT_EQ(Row(7), "\"Wer?\" fragt ein Unbekannter am");
  // The anonymous wording breaks the line after "am", so the date opens row 8. "24 Dez 95 : " is
  // 12 characters long, and the rule therefore begins at column 13 of the same row.
  EXPECT_EQ(RawRow(8).substr(0, 12), "24 Dez 95 : ");
  EXPECT_EQ(At(1, 8).Attr, Attr(kBlack, kYellow));
  EXPECT_EQ(At(13, 8).Attr, Attr(kBlack, kRed));  // the rule follows at once
}

// The stored question has a second line in both passes; the poll's setting alone decides whether
// it is drawn. When it is, the closing quote moves behind the last line and the attribution gets a
// row of its own.
TEST_F(ResultsScreenTest, FurtherQuestionLinesOnlyWhereThePollAllowsThem) {
  QuestionRecord q = MakeQuestion("Erste Zeile", {"a", "b"});
  q.QuestionText[1] = "zweite Zeile";
  q.Votes[0] = 1;
  q.TotalVotes = 1;
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    // The set-up runs again for each pass, so text left by the first can't satisfy the checks of
    // the second. The setting and the question are assigned after it.
    SetUp();
    Settings.MultiLineAllowed = allowed;
    Question = q;
    Session.QuestionNo = 1;
    Keys("\r");
    ShowResults();
    if (allowed) {
      EXPECT_EQ(Row(7), "\"Erste Zeile");
      EXPECT_EQ(Row(8), " zweite Zeile\"");
      EXPECT_EQ(Row(9), " fragt Hans Meier am 24 Dez 95 :");
    } else {
      EXPECT_EQ(Row(7), "\"Erste Zeile\" fragt Hans Meier am 24 Dez 95 :");
    }
  }
}

// Further lines of an answer start at column 21, left of the answer field at 37. The first answer
// takes three rows, so the second answer's count is expected three rows below, with 1 of 2 votes
// making 50 percent.
TEST_F(ResultsScreenTest, MultiLineAnswersTakeIndentedRows) {
  QuestionRecord q = MakeQuestion("Frage", {"eins", "zwei"});
  q.MultiLine = 1;
  q.Answers[0] = {"eins", "noch mehr", "und mehr"};
  q.Votes = {1, 1};
  q.TotalVotes = 2;
  Question = q;
  Session.QuestionNo = 1;
  Keys("\r");
  ShowResults();
  int row = RowOf(" Stimme(n)");
  EXPECT_EQ(Row(row + 1), std::string(20, ' ') + "noch mehr");
  EXPECT_EQ(At(21, row + 1).Attr, Attr(kBlack, kLightGrey));
  EXPECT_EQ(Row(row + 2), std::string(20, ' ') + "und mehr");
  EXPECT_EQ(RawRow(row + 3).substr(0, 24), " (  1 Stimme(n)   50%)  ");
  EXPECT_EQ(Row(row + 3).substr(36, 4), "zwei");
}

// Records what is drawn: the text of each part, typed text marked, with
// the colours and cursor moves left out.
class RecordingSink final : public ScreenSink {
 public:
  // Colour changes leave no trace, so the expected strings below stay limited to text, parts and
  // column jumps.
  void SetForeground(uint8_t) override {}
  void SetBackground(uint8_t) override {}
  void Write(std::string_view text) override { Add(text); }
  // Angle brackets mark text drawn through this call. A caller's words sent through Write by
  // mistake would lack them and fail the comparison.
  void WriteTyped(std::string_view text) override { Add("<" + std::string(text) + ">"); }
  void ToColumn(int column) override { Add("@" + std::to_string(column)); }
  // Each call opens a new entry, even for a part that came before. What is drawn afterwards goes
  // to the newest entry until the next call.
  void Begin(ScreenPart part) override { parts_.push_back({part, ""}); }

  // The text of the parts other than decoration, in order, as "Part:text".
  std::vector<std::string> Contents() const {
    // The names are looked up by the enumerator's numeric value, so their order has to follow
    // ScreenPart. A part added or moved there needs the same change here.
    static const char* const kNames[] = {"",      "Heading", "Question", "Attribution",
                                         "Votes", "Share",   "Bar",      "Answer"};
    std::vector<std::string> shown;
    for (const auto& [part, text] : parts_) {
      if (part != ScreenPart::Decoration) {
        shown.push_back(kNames[static_cast<int>(part)] + (":" + text));
      }
    }
    return shown;
  }
  // Unlike Contents, this keeps decoration and joins the parts without separators, so a search
  // finds text wherever it was drawn, even across two parts.
  std::string All() const {
    std::string all;
    for (const auto& part : parts_) all += part.second;
    return all;
  }

 private:
  void Add(std::string_view text) {
    // A failed assertion leaves Add at once, which matters because calling back() on an empty
    // vector is undefined.
    ASSERT_FALSE(parts_.empty()) << "drawn before any part began: " << text;
    parts_.back().second += text;
  }
  std::vector<std::pair<ScreenPart, std::string>> parts_;
};

TEST(ResultsDrawingTest, EachPartAndWhatACallerTypedReachTheSinkAsSuch) {
  QuestionRecord q = MakeQuestion("Was essen wir", {"Pizza", "Sp\x84tzle"});
  q.QuestionText[1] = "heute?";
  q.MultiLine = 1;
  q.Answers[0][1] = "mit K\x84se";
  q.Votes = {2, 1};
  q.TotalVotes = 3;
  RecordingSink sink;
  // The bar is expected as ten empty cells, ten backspaces and then the filled cells over them.
  // With 2 of 3 votes that is 66 percent and six filled cells; with 1 of 3 it is 33 percent and
  // three.
  DrawResults(sink, q, 4, true, kGermanTexts);
  const std::vector<std::string> expected = {
      "Heading:Ergebnisse von Frage # 4",
      "Question:\"<Was essen wir>\r\n <heute?>\"\r\n",
      "Attribution: fragt <Hans Meier> am <24 Dez 95> : \r\n",
      "Votes:  2",
      "Share: 66",
      "Bar:\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\b\b\b\b\b\b\b\b\b\b\xB2\xB2\xB2\xB2\xB2\xB2",
      "Answer:<Pizza>\r\n",
      "Answer:<mit K\x84se>\r\n",
      "Votes:  1",
      "Share: 33",
      "Bar:\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\b\b\b\b\b\b\b\b\b\b\xB2\xB2\xB2",
      "Answer:<Sp\x84tzle>\r\n",
  };
  EXPECT_EQ(sink.Contents(), expected);
  // The answer's field is painted before its text: jump to column 37, write 43 blanks, jump back
  // to 37. The jumps and blanks are decoration, so they are looked for in the full record and not
  // in Contents.
  EXPECT_NE(sink.All().find("@37" + std::string(43, ' ') + "@37"), std::string::npos);

  // Without multi-line questions allowed, the second line is not drawn.
  RecordingSink single;
  DrawResults(single, q, 4, false, kGermanTexts);
  EXPECT_EQ(single.Contents()[1], "Question:\"<Was essen wir>\"");
}

// A question is anonymous in two ways, and both must read the same: named with an empty creator,
// or not named although a creator is stored. The second is the one that could give the name away,
// so the whole record, decoration included, is searched for it.
TEST(ResultsDrawingTest, AnAnonymousQuestionNeverGivesTheSinkItsCreator) {
  for (uint8_t named : {0, 1}) {
    QuestionRecord q = MakeQuestion("Wer?", {"ich", "du"});
    q.Named = named;
    if (named)
      q.Creator.clear();
    else
      q.Creator = "Geheim";
    RecordingSink sink;
    DrawResults(sink, q, 1, false, kGermanTexts);
    EXPECT_EQ(sink.Contents()[2], "Attribution: fragt ein Unbekannter am \r\n<24 Dez 95> : ");
    EXPECT_EQ(sink.All().find("Geheim"), std::string::npos);
  }
}

}  // namespace
}  // namespace door
