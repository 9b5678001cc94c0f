// Voting through the question and answer prompts: what each entry does, the
// one-vote rule, own answers, the log lines, the results view's refusal and
// the forced run.
#include "door/voting.h"

#include "door/activity_log.h"
#include "door/results.h"
#include "door/screen_helpers.h"
#include "tests/door/poll_screen_fixture.h"

namespace door {
namespace {

// Tests queue the caller's keys first, then run the operation to its end and compare the data
// files and the screen with what those keys should cause. AllKeysTaken catches an operation that
// ended earlier than planned and left keys over.
class VotingTest : public PollScreenTest {
 protected:
  // A poll of two questions: 1 with four answers, 2 a one-vote question.
  void MakeTwoQuestions() {
    QuestionRecord once = MakeQuestion("Nur einmal?", {"ja", "nein"});
    once.OneVoteOnly = 1;
    // The place in the list is the question number, so the one-vote question is number 2 and its
    // voter file is Plebisc.U2.
    MakePoll({MakeQuestion("Welche Farbe?", {"rot", "gruen", "blau", "gelb"}), once});
  }
  // The screen as the program ends, row by row, for a death test to match.
  static void PrintScreenAtExit() {
    // The exiting child's screen is out of the parent's reach, so the rows go to stderr, the
    // stream EXPECT_EXIT matches its pattern against.
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      std::fprintf(stderr, "row %d: %s\n", row, Row(row).c_str());
    }
  }
};

TEST_F(VotingTest, VoteIsStoredLoggedAndLeadsBackToTheQuestionPrompt) {
  MakeTwoQuestions();
  OpenActivityLog();
  Keys("1\r2\rN\r");  // question 1, answer 2, no results, then leave
  RunVoting();
  EXPECT_TRUE(AllKeysTaken());
  QuestionRecord q = StoredQuestion(1);
  // Votes counts from 0 while the prompt counts from 1, so answer 2 is Votes[1].
  EXPECT_EQ(q.Votes[1], 1);
  EXPECT_EQ(q.TotalVotes, 1);
  EXPECT_FALSE(HasFile("Plebisc.U1"));  // repeated votes need no voter file
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{"> 09:05:30 Stimmte fuer Antwort #2 auf die Frage #1"});
  // RowOf gives 0 for a missing text. The assertion stops the test there, as the row offsets below
  // would otherwise point at unrelated rows.
  int thanks = RowOf("Danke fuer Ihre Stimme !");
  ASSERT_GT(thanks, 0) << ScreenText();
  EXPECT_EQ(Row(thanks + 1), "Ergebnisse ansehen? Nein");
  EXPECT_EQ(Row(thanks + 3), "Welche ? [1-2,A=Auflisten]");
  EXPECT_FALSE(Shows("Bisher gestellte Fragen"));
}

TEST_F(VotingTest, RepeatedVotesOnAnOrdinaryQuestionAllCount) {
  MakeTwoQuestions();
  // The results prompt takes N without Enter, so the next question number follows at once. The
  // three rounds vote 3, 3 and 1, which gives Votes[2] = 2 and Votes[0] = 1; the last Enter leaves
  // the question prompt.
  Keys("1\r3\rN1\r3\rN1\r1\rN\r");
  RunVoting();
  QuestionRecord q = StoredQuestion(1);
  EXPECT_EQ(q.Votes[2], 2);
  EXPECT_EQ(q.Votes[0], 1);
  EXPECT_EQ(q.TotalVotes, 3);
}

TEST_F(VotingTest, SecondVoteOnAOneVoteQuestionIsRefused) {
  MakeTwoQuestions();
  Keys("2\r1\rN");  // the first vote
  Keys("2\r2\r");   // the second, refused: the answer prompt comes again
  // One Enter is enough: an empty entry at the answer prompt ends the whole run and does not go
  // back to the question prompt.
  Keys("\r");       // leave
  RunVoting();
  EXPECT_TRUE(AllKeysTaken());
  QuestionRecord q = StoredQuestion(2);
  EXPECT_EQ(q.Votes[0], 1);
  EXPECT_EQ(q.Votes[1], 0);
  EXPECT_EQ(q.TotalVotes, 1);
  // The name stands there once: the first vote entered it, and the refused one adds no second
  // line.
  EXPECT_EQ(FileText("Plebisc.U2"), "Erika Muster\r\n");
  int sorry = RowOf("Sorry, Sie haben bereits zu diesem Thema abgestimmt");
  ASSERT_GT(sorry, 0) << ScreenText();
  EXPECT_EQ(Row(sorry + 2), "Ihre Wahl? [1-2,0=Quit]");
}

TEST_F(VotingTest, OneVoteRuleFoldsOnlyAtoZ) {
  MakeTwoQuestions();
  // The temporary stream is closed at the end of this statement, so the line is on disk before
  // RunVoting looks for the caller. The caller is Erika Muster, so the match has to ignore case.
  std::ofstream(dir_ / "Plebisc.U2", std::ios::binary) << "ERIKA MUSTER\r\n";
  Keys("2\r1\r\r");
  RunVoting();
  EXPECT_EQ(StoredQuestion(2).TotalVotes, 0);
  EXPECT_TRUE(Shows("Sorry, Sie haben bereits zu diesem Thema abgestimmt"));
}

TEST_F(VotingTest, OwnAnswerOnAOneVoteQuestionIsRefusedBeforeItIsTyped) {
  QuestionRecord q = MakeQuestion("Nur einmal?", {"ja", "nein"});
  q.OneVoteOnly = 1;
  q.UserAnswers = 1;
  MakePoll({q});
  Keys("1\r99\rmeine\rN");  // the own answer is the caller's one vote
  Keys("1\r99\r");          // refused at once: no answer field
  Keys("\r");               // leave to the main menu
  RunVoting();
  EXPECT_TRUE(AllKeysTaken()) << ScreenText();
  QuestionRecord stored = StoredQuestion(1);
  EXPECT_EQ(stored.AnswerCount, 3);
  EXPECT_EQ(stored.TotalVotes, 1);
  EXPECT_EQ(FileText("Plebisc.U1"), "Erika Muster\r\n");
  int sorry = RowOf("Sorry, Sie haben bereits zu diesem Thema abgestimmt");
  ASSERT_GT(sorry, 0) << ScreenText();
  // The prompt with the typed 99 stands two rows above the refusal, which leaves no room for an
  // answer field between them. The range has grown to 1-3 through the caller's own first answer.
  EXPECT_EQ(Row(sorry - 2), "Ihre Wahl? [1-3,99,0=Quit] 99");
  EXPECT_EQ(Row(sorry + 2), "Ihre Wahl? [1-3,99,0=Quit]");
}

// One entry typed at the answer prompt of question 1, which has four answers and takes no own
// ones, with the outcome expected.
struct EntryCase {
  const char* entry;
  bool backToMenu;     // the answer prompt ends in the main menu
  int votedFor;        // 0: nothing stored
  bool missingAnswer;  // "Diese Antwort ist nicht vorhanden !"
};

TEST_F(VotingTest, AnswerPromptEntries) {
  // Neighbouring entries differ: -1 leads out but -5 only brings the prompt again. A leading blank
  // or plus sign still gives a number, while the trailing blank in "2 " leads out just as X does.
  // 5 is the first number past the four answers.
  const EntryCase cases[] = {
      {"", true, 0, false},    {"-1", true, 0, false},  {"0", true, 0, false},
      {"X", true, 0, false},   {"99", true, 0, false},  {"17", false, 0, true},
      {"5", false, 0, true},   {"-5", false, 0, false}, {" 2", false, 2, false},
      {"+3", false, 3, false}, {"2 ", true, 0, false},  {"4", false, 4, false},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(std::string("entry '") + c.entry + "'");
    // GoogleTest sets the fixture up once per test, not per loop pass, so each case renews it by
    // hand. Without this, votes, keys and screen text of one case would reach the next.
    TearDown();
    SetUp();
    MakeTwoQuestions();
    Keys(std::string("1\r") + c.entry + "\r");
    // What follows when the prompt did not lead out: leave it, or after a
    // vote refuse the results and leave the question prompt.
    if (!c.backToMenu) Keys(c.votedFor ? "N\r" : "\r");
    RunVoting();
    EXPECT_TRUE(AllKeysTaken());
    QuestionRecord q = StoredQuestion(1);
    EXPECT_EQ(q.TotalVotes, c.votedFor ? 1 : 0);
    // Without this guard a case that stores nothing would index Votes[-1].
    if (c.votedFor) {
      EXPECT_EQ(q.Votes[c.votedFor - 1], 1);
    }
    EXPECT_EQ(Shows("Diese Antwort ist nicht vorhanden !"), c.missingAnswer);
  }
}

struct QuestionCase {
  // The full key sequence with its Enters, unlike EntryCase, where the loop adds what follows the
  // entry.
  const char* keys;
  bool listedAgain;
  bool missingQuestion;
};

TEST_F(VotingTest, QuestionPromptEntries) {
  const QuestionCase cases[] = {
      {"\r", false, false},   {"0\r", false, false},
      {"X\r", false, false},  {"-3\r\r", false, false},  // asked again, then left
      {"a\r\r", true, false},                            // the list again, then left
      {"3\r", false, true},
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(std::string("keys '") + c.keys + "'");
    TearDown();
    SetUp();
    MakeTwoQuestions();
    Keys(c.keys);
    RunVoting();
    EXPECT_TRUE(AllKeysTaken());
    EXPECT_EQ(Shows("Diese Frage ist nicht vorhanden !"), c.missingQuestion);
    int prompts = 0;
    // This counts the prompts still visible, not the times one was asked. After -3 the old prompt
    // stays above the new one, giving 2; after "a" the list is drawn afresh and the first prompt
    // is gone, giving 1.
    for (int row = 1; row <= 25; ++row)
      prompts += Row(row).starts_with("Welche ? [1-2,A=Auflisten]");
    EXPECT_EQ(prompts, std::string(c.keys).starts_with("-3") ? 2 : 1);
    EXPECT_EQ(Shows("Bisher gestellte Fragen"), true);
    if (c.listedAgain) {
      EXPECT_EQ(Row(4), "Bisher gestellte Fragen:");
    }
  }
}

TEST_F(VotingTest, NoQuestionsAskForEnter) {
  MakePoll({});
  Keys("\r");
  RunVoting();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_EQ(Row(12), "         Bitte druecken Sie <ENTER>");
  // Session outlives the run, so the flag has to be down when RunVoting returns.
  EXPECT_FALSE(Session.NoQuestions);
}

TEST_F(VotingTest, QuestionShowsItsCreatorAnswersAndTheOwnAnswerChoice) {
  QuestionRecord q = MakeQuestion("Wohin?", {"Norden", "Sueden"});
  q.UserAnswers = 1;
  MakePoll({q});
  // ReadQuestion fills the global Question that ShowQuestion draws, so it has to come first.
  ASSERT_TRUE(ReadQuestion(1));
  ShowQuestion();
  EXPECT_EQ(Row(4), "Bitte waehle nun die Deiner Meinung entsprechende Antwort aus :");
  // The rule is as long as the heading above it, 63 characters; 0xC4 is the horizontal line of the
  // DOS character set.
  EXPECT_EQ(Row(5), std::string(63, '\xC4'));
  EXPECT_EQ(Row(7), "Hans Meier fragt am 24 Dez 95 : Wohin?");
  // At takes column, then row, both from 1. "Hans Meier fragt am " fills 20 columns, so the date
  // starts at 21 and the question text at 33.
  EXPECT_EQ(At(21, 7).Attr, Attr(kBlack, kYellow));
  EXPECT_EQ(At(33, 7).Attr, Attr(kBlack, kGreen));
  EXPECT_EQ(Row(8), std::string(80, '\xC4'));
  EXPECT_EQ(Row(10), " 1. Norden");
  EXPECT_EQ(At(2, 10).Attr, Attr(kBlack, kLightGrey));
  EXPECT_EQ(At(5, 10).Attr, Attr(kBlack, kYellow));
  EXPECT_EQ(Row(11), " 2. Sueden");
  EXPECT_EQ(Row(12), "");
  EXPECT_EQ(Row(13), "99. Andere (Eigene Wahl)");
  EXPECT_EQ(Row(15), std::string(80, '\xC4'));
}

TEST_F(VotingTest, AnonymousQuestionKeepsTheListAboveAndAlignsItsLines) {
  QuestionRecord q = MakeQuestion("Eins", {"a", "b"});
  q.Named = 0;
  q.QuestionText[1] = "Zwei";
  SettingsRecord settings;
  settings.MultiLineAllowed = 1;
  MakePoll({q}, settings);
  platform::Screen.Cells[0].Char = 'T';  // the title bar stays
  ASSERT_TRUE(ReadQuestion(1));
  ShowQuestion();
  EXPECT_EQ(Row(1), "T");
  EXPECT_EQ(Row(5), "Ein Unbekannter fragt am 24 Dez 95 : Eins");
  // "Ein Unbekannter fragt am 24 Dez 95 : " is 37 characters long, so the second line starts right
  // below "Eins".
  EXPECT_EQ(Row(6), std::string(37, ' ') + "Zwei");
}

TEST_F(VotingTest, OwnAnswerBecomesTheFifteenthWithOneVote) {
  std::vector<std::string> answers;
  // Fourteen answers leave exactly one free place, so the own answer lands at index 14 and fills
  // the question.
  for (int i = 1; i <= 14; ++i) answers.push_back("Antwort " + std::to_string(i));
  QuestionRecord q = MakeQuestion("Viele?", answers);
  q.UserAnswers = 1;
  MakePoll({q});
  OpenActivityLog();
  Keys("1\r99\rMeine eigene\rN\r");
  RunVoting();
  EXPECT_TRUE(AllKeysTaken());
  QuestionRecord stored = StoredQuestion(1);
  EXPECT_EQ(stored.AnswerCount, 15);
  EXPECT_EQ(stored.Answers[14][0], "Meine eigene");
  EXPECT_EQ(stored.Votes[14], 1);
  EXPECT_EQ(stored.TotalVotes, 1);
  // An own answer enters the caller in the voter file although this is no one-vote question; an
  // ordinary vote on such a question leaves no file.
  EXPECT_EQ(FileText("Plebisc.U1"), "Erika Muster\r\n");
  EXPECT_EQ(LogLines(),
            (std::vector<std::string>{"> 09:05:30 Antwort Nummer #15 zugefuegt zur Frage #1",
                                      "> 09:05:30   Antwort: Meine eigene"}));

  // The next caller sees no own-answer choice, and 99 leaves the question.
  platform::ResetLocalScreen();
  Keys("1\r99\r");
  RunVoting();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_FALSE(Shows("99. Andere"));
  EXPECT_TRUE(Shows("Ihre Wahl? [1-15,0=Quit]"));
  EXPECT_EQ(StoredQuestion(1).TotalVotes, 1);
}

TEST_F(VotingTest, EmptyOwnAnswerIsDiscarded) {
  QuestionRecord q = MakeQuestion("Frage", {"a", "b"});
  q.UserAnswers = 1;
  MakePoll({q});
  Keys("1\r99\r\r\r");  // own answer left empty, then leave the answer prompt
  RunVoting();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_TRUE(Shows("Antwort verworfen !"));
  EXPECT_EQ(StoredQuestion(1).AnswerCount, 2);
  EXPECT_FALSE(HasFile("Plebisc.U1"));
}

TEST_F(VotingTest, OwnAnswerIsRefusedWhenOtherNodesFilledTheQuestion) {
  std::vector<std::string> answers;
  for (int i = 1; i <= 14; ++i) answers.push_back("A" + std::to_string(i));
  QuestionRecord q = MakeQuestion("Frage", answers);
  q.UserAnswers = 1;
  MakePoll({q});
  ASSERT_TRUE(ReadQuestion(1));
  // CastVote is called directly, so the test sets the session state itself. That lets the other
  // node's write fall between reading the question and storing the answer: memory still counts 14
  // answers while the file has 15.
  Session.QuestionNo = 1;
  QuestionRecord full = Question;  // meanwhile another node adds answer 15
  full.Answers[14][0] = "von nebenan";
  full.AnswerCount = 15;
  QuestionBytes bytes = EncodeQuestion(full);
  // Opening for both reading and writing keeps the file's content, where a plain output stream
  // would empty it. The write starts at offset 0, the place of question 1.
  std::fstream(dir_ / "Plebisc.vb", std::ios::binary | std::ios::in | std::ios::out)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  Session.AnswerChoice = 99;
  Keys("zu spaet\r");
  CastVote();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_TRUE(Shows("Antwort verworfen !"));
  // The choice stays 99 because no answer was stored that could give it a number.
  EXPECT_EQ(Session.AnswerChoice, 99);
  EXPECT_EQ(StoredQuestion(1).Answers[14][0], "von nebenan");
  EXPECT_FALSE(OwnAnswerOffered());
}

TEST_F(VotingTest, ResultsAfterTheVoteShowTheStoredCounts) {
  MakeTwoQuestions();
  // J opens the results; one Enter passes them and the other leaves the question prompt.
  Keys("1\r2\rJ\r\r");
  RunVoting();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_TRUE(Shows("Ergebnisse von Frage # 1")) << ScreenText();
}

TEST_F(VotingTest, ResultsViewNeedsTheCallersVote) {
  MakeTwoQuestions();
  Keys("1\r");
  RunResultsView();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_TRUE(Shows("Sie haben selbst fuer die Frage noch nicht abgestimmt"));

  platform::ResetLocalScreen();
  // The caller is listed as a voter while the question's counts are still zero. The view therefore
  // gets past the vote check and reports that nobody has voted.
  std::ofstream(dir_ / "Plebisc.U1", std::ios::binary) << "erika muster\r\n";
  Keys("1\r3\r");  // results of 1, then a question that does not exist
  RunResultsView();
  EXPECT_TRUE(AllKeysTaken());
  EXPECT_TRUE(Shows("Niemand hat bisher fuer diese Frage gestimmt."));
  EXPECT_TRUE(Shows(" Diese Frage ist nicht vorhanden !"));
}

TEST_F(VotingTest, ResultsViewQuestionPromptEntries) {
  struct Case {
    const char* keys;
    int prompts;  // how often "Welche ?" was asked
    bool missingQuestion;
  };
  const Case cases[] = {
      {"\r", 1, false},      {"0\r", 1, false}, {"-3\r\r", 2, false},  // asked again, then left
      {"1\r\r\r", 1, false},  // the results of 1 on a page of their own, the prompt below them
      {"3\r", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("keys '") + c.keys + "'");
    TearDown();
    SetUp();
    QuestionRecord voted = MakeQuestion("Schon?", {"ja", "nein"});
    // The count and the voter line below belong together: the line lets the caller in, and the
    // count gives the view results to show. These then need an Enter of their own, hence the extra
    // one in the third-last case's keys.
    voted.Votes[0] = 1;
    voted.TotalVotes = 1;
    MakePoll({voted, MakeQuestion("Noch nicht?", {"ja", "nein"})});
    std::ofstream(dir_ / "Plebisc.U1", std::ios::binary) << "Erika Muster\r\n";
    Keys(c.keys);
    RunResultsView();
    EXPECT_TRUE(AllKeysTaken()) << ScreenText();
    int prompts = 0;
    for (int row = 1; row <= 25; ++row) {
      prompts += Row(row).starts_with("Welche ? [1-2,A=Auflisten]");
    }
    EXPECT_EQ(prompts, c.prompts) << ScreenText();
    EXPECT_EQ(Shows("Ergebnisse von Frage # 1"), std::string(c.keys).starts_with("1"));
    // RowOf also finds a text that starts further along the row, so the exact row with its leading
    // blank is checked separately below.
    int missing = RowOf("Diese Frage ist nicht vorhanden !");
    EXPECT_EQ(missing != 0, c.missingQuestion);
    if (missing) {
      EXPECT_EQ(Row(missing), " Diese Frage ist nicht vorhanden !");
      EXPECT_EQ(At(2, missing).Attr, Attr(kBlack, kWhite));
    }
  }
}

TEST_F(VotingTest, ForcedRunAsksOnlyOpenQuestionsUntilAnswered) {
  MakeTwoQuestions();
  // Being listed here makes question 1 count as answered, so the run has to skip it and ask
  // question 2 at once.
  std::ofstream(dir_ / "Plebisc.U1", std::ios::binary) << "Erika Muster\r\n";
  // Question 2 only: empty and 0 do not lead out, then answer 2.
  Keys("\r0\r2\rN");
  // The run ends the program, so EXPECT_EXIT executes it in a child process that inherits the
  // queued keys. Changes to memory are lost with the child, which is why the checks below read
  // files.
  EXPECT_EXIT(RunForcedVoting(), ::testing::ExitedWithCode(0), "");
  QuestionRecord q = StoredQuestion(2);
  EXPECT_EQ(q.Votes[1], 1);
  EXPECT_EQ(q.TotalVotes, 1);
  EXPECT_EQ(StoredQuestion(1).TotalVotes, 0);
  EXPECT_EQ(FileText("Plebisc.U2"), "Erika Muster\r\n");
  EXPECT_FALSE(HasFile("Plebisc.log"));
}

TEST_F(VotingTest, ForcedRunWithoutQuestionsShowsTheScanningLineAndEnds) {
  MakePoll({});
  // Registered before the child is started, so the child inherits it and prints its screen on the
  // way out.
  platform::AddExitProc(PrintScreenAtExit);
  EXPECT_EXIT(RunForcedVoting(), ::testing::ExitedWithCode(0),
              "row 5: \nrow 6:     Scanning User-Records \\.\\.\\.\\.\\.\nrow 7: \n");
}

}  // namespace
}  // namespace door
