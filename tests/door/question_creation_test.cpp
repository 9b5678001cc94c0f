// Creating a question: the record it stores, the count and the voter file,
// the log lines, every refusal, and the creator's first vote.
#include "door/question_creation.h"

#include "door/activity_log.h"
#include "door/screen_helpers.h"
#include "tests/door/poll_screen_fixture.h"

namespace door {
namespace {

// Drives CreateQuestion as a caller at the keyboard would: a test writes a poll with MakePoll,
// queues the replies with Keys, makes the call, then compares the stored record, the voter file,
// the log or the screen with what should be there. The replies must be queued beforehand, in the
// order of the prompts: question text, the options the settings allow, the answers, the save
// prompt and the creator's vote. One keystroke too many or too few shifts all later replies, so
// AllKeysTaken shows whether prompts and keys matched. At the option and save prompts a bare Enter
// means yes.
class QuestionCreationTest : public PollScreenTest {
 protected:
  // With these settings the form asks about one vote only and own answers; multiLine adds a fourth
  // option prompt and three-line questions. The sysop name matters to SysopNamesNeedNoVote.
  SettingsRecord AllAllowed(bool multiLine = false) {
    SettingsRecord s;
    s.OneVoteAllowed = 1;
    s.UserAnswersAllowed = 1;
    s.MultiLineAllowed = multiLine;
    s.LocalSysopName = "Chef Lokal";
    return s;
  }
  // Identical filler questions. MakePoll takes the stored count from the vector's size, so
  // Questions(98) gives a poll one short of the limit.
  std::vector<QuestionRecord> Questions(int count) {
    return std::vector<QuestionRecord>(static_cast<size_t>(count), MakeQuestion("alt", {"a", "b"}));
  }
};

TEST_F(QuestionCreationTest, ThreeAnswersAreStoredAndTheCreatorVotes) {
  MakePoll(Questions(1), AllAllowed());
  OpenActivityLog();
  Keys("Lieblingsessen?\r");
  Keys("\r\rN");                    // named, one vote only, no own answers
  Keys("Pizza\rPasta\rSalat\r\r");  // three answers and the empty line
  Keys("\r");                       // save
  Keys("2\rN");                     // the creator's vote, no results
  CreateQuestion();
  EXPECT_TRUE(AllKeysTaken()) << ScreenText();

  // Checks the count both in the file and in the door's memory, since the two are held separately.
  EXPECT_EQ(StoredSettings().QuestionCount, 2);
  EXPECT_EQ(Settings.QuestionCount, 2);
  // MakeQuestion fills in its own creator and date, so both are replaced by the user and the
  // virtual clock of the fixture. Its Named = 1 stays and matches the first Enter.
  QuestionRecord expected = MakeQuestion("Lieblingsessen?", {"Pizza", "Pasta", "Salat"});
  expected.Creator = "Erika Muster";
  expected.CreationDay = 5;
  expected.CreationDate = "05 Mar 96";
  expected.OneVoteOnly = 1;
  // Votes counts from 0: the creator's choice 2 lands in Votes[1].
  expected.Votes[1] = 1;
  expected.TotalVotes = 1;
  EXPECT_EQ(StoredQuestion(2), expected);
  EXPECT_EQ(FileText("Plebisc.U2"), "Erika Muster\r\n");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"> 09:05:30 Erstellte Frage #2 mit 3 Antworten.",
                                                  "> 09:05:30  Frage: Lieblingsessen?"}));
  EXPECT_TRUE(Shows("Danke fuer Ihre Stimme !"));
}

TEST_F(QuestionCreationTest, QuestionFormRows) {
  MakePoll(Questions(6), AllAllowed());
  // An empty question ends the call at once, which leaves the form on the screen to be examined.
  Keys("\r");
  CreateQuestion();
  EXPECT_EQ(Row(5), "Dies ist Frage Nummer #7");
  EXPECT_EQ(At(1, 5).Attr, Attr(kBlack, kGreen));
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(Row(7), "Wie lautet Ihre Frage ?");
  EXPECT_EQ(Row(8), "[" + std::string(75, '\xC4') + "]");
  EXPECT_EQ(Row(9), ">");
  // The field covers columns 2 to 76, the same 75 columns as the rule between the brackets above
  // it; column 77 is already back in the normal colour.
  EXPECT_EQ(At(2, 9).Attr, Attr(kBlue, kWhite));  // the entry field
  EXPECT_EQ(At(76, 9).Attr, Attr(kBlue, kWhite));
  EXPECT_EQ(At(77, 9).Attr, Attr(kBlack, kLightGrey));
  EXPECT_EQ(Row(11), "Frage abgebrochen");
}

TEST_F(QuestionCreationTest, AnswerFormRows) {
  MakePoll({}, AllAllowed());
  // After the question, three Enters accept the options; the last Enter is the empty line that
  // closes the list after one answer.
  Keys("Frage\r\r\r\rnur eine\r\r");
  CreateQuestion();
  EXPECT_EQ(Row(5), "Jetzt koennen Sie bis zu 15 moegliche Antworten eingeben - Leerzeile beendet");
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(Row(7), "   [" + std::string(43, '\xC4') + "]");
  EXPECT_EQ(Row(8), " 1. nur eine");
  EXPECT_EQ(Row(9), " 2.");
  EXPECT_EQ(Row(11), "Es wird mehr als eine Antwort benoetig!");
}

TEST_F(QuestionCreationTest, MultiLineFormsSayUpToThreeLines) {
  MakePoll({}, AllAllowed(true));
  Keys("\r");
  CreateQuestion();
  EXPECT_EQ(Row(7), "Wie lautet Ihre Frage ? (Bis zu 3 Zeilen)");

  platform::ResetLocalScreen();
  // A question reads all three of its lines even when the second is empty, so it takes three
  // Enters.
  Keys("eins\r\r\r");  // the question; lines 2 and 3 left empty
  Keys("NNNJ");        // anonymous, repeated votes, no own answers, multi-line answers
  // An answer, unlike a question, ends at its first empty line: the second Enter closes answer 1
  // without asking for a third line, and the third Enter closes the list.
  Keys("a\r\r\r");     // one answer of one line: too few
  CreateQuestion();
  EXPECT_TRUE(AllKeysTaken()) << ScreenText();
  // The form's first row runs past the screen's edge.
  EXPECT_EQ(Row(5) + Row(6),
            "Jetzt koennen Sie bis zu 15 moegliche Antworten eingeben - Leerzeile "
            "beendet(Bis zu 3 Zeilen)");
  // The heading has 76 + 17 = 93 characters and so fills two rows, which puts answer 1 one row
  // lower than in AnswerFormRows.
  EXPECT_EQ(Row(9), " 1. a");
  EXPECT_EQ(Row(10), "");  // the answer's second line, left empty, in a field after four blanks
  EXPECT_EQ(At(4, 10).Attr, Attr(kBlack, kLightGrey));
  EXPECT_EQ(At(5, 10).Attr, Attr(kBlue, kWhite));
  EXPECT_EQ(Row(11), " 2.");
}

TEST_F(QuestionCreationTest, OnlyTheNamedQuestionWithoutTheSettings) {
  MakePoll({}, SettingsRecord{});
  Keys("Frage\rN");  // anonymous; nothing else is asked
  Keys("a\rb\r\r");
  Keys("\r1\rN");
  CreateQuestion();
  EXPECT_TRUE(AllKeysTaken()) << ScreenText();
  QuestionRecord q = StoredQuestion(1);
  EXPECT_EQ(q.Named, 0);
  EXPECT_EQ(q.OneVoteOnly, 0);
  EXPECT_EQ(q.UserAnswers, 0);
  EXPECT_EQ(q.MultiLine, 0);
  EXPECT_EQ(q.TotalVotes, 1);
  EXPECT_EQ(FileText("Plebisc.U1"), "Erika Muster\r\n");  // recorded by the creator's vote
}

TEST_F(QuestionCreationTest, SecurityLevelDecides) {
  // A level equal to the minimum is enough, and local mode passes whatever the level. The pair
  // 65535 and 32767 guards the unsigned reading of the level: as a signed 16-bit number it would
  // be -1 and be refused.
  struct Case {
    uint16_t level;
    int16_t minimum;
    bool local;
    bool allowed;
  };
  const Case cases[] = {
      {10, 10, false, true},       {9, 10, false, false}, {0, 10, true, true},
      {0, -5, false, true},  // an entry above 32767 reads back negative
      {65535, 32767, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " against " + std::to_string(c.minimum));
    // Starts each case afresh within one test: TearDown closes the data files before SetUp empties
    // the directory and sets the virtual clock again.
    TearDown();
    SetUp();
    SettingsRecord s = AllAllowed();
    s.MinSecurity = c.minimum;
    MakePoll({}, s);
    kit::DoorState.ExitInfo.SecurityLevel = c.level;
    Session.LocalMode = c.local;
    kit::SetBbsName("Testbox");
    if (c.allowed) Keys("\r");  // an empty question line breaks off
    int64_t start = platform::NowMs();
    CreateQuestion();
    EXPECT_TRUE(AllKeysTaken());
    // The refusal stands for 1500 ms, then the menu's system line replaces it.
    EXPECT_EQ(Row(5) == " Plebiscan laeuft auf der Testbox", !c.allowed) << ScreenText();
    // Compared with !c.allowed, so it also fails if an admitted creator is kept waiting.
    EXPECT_EQ(platform::NowMs() - start >= 1500, !c.allowed);
    EXPECT_EQ(Shows("Frage abgebrochen"), c.allowed);
    EXPECT_EQ(StoredSettings().QuestionCount, 0);
  }
}

TEST_F(QuestionCreationTest, NinetyNineQuestionsAreTheLimit) {
  MakePoll(Questions(98), AllAllowed());
  Keys("Die letzte\r\r\r\rja\rnein\r\r\r");  // saved; the sysop name is not asked to vote
  kit::SetUserName("SYSOP");
  CreateQuestion();
  EXPECT_TRUE(AllKeysTaken()) << ScreenText();
  EXPECT_EQ(StoredSettings().QuestionCount, 99);
  EXPECT_EQ(StoredQuestion(99).QuestionText[0], "Die letzte");
  // FileText also returns an empty text for a missing file, so only the HasFile check below proves
  // that the voter file was created, here without any vote.
  EXPECT_EQ(FileText("Plebisc.U99"), "");
  EXPECT_TRUE(HasFile("Plebisc.U99"));

  platform::ResetLocalScreen();
  // No keys are queued: the limit is reported before the form asks for anything.
  CreateQuestion();
  EXPECT_TRUE(Shows("Es sind bereits 99 Fragen vorhanden ..."));
  EXPECT_FALSE(Shows("Dies ist Frage Nummer"));
}

TEST_F(QuestionCreationTest, RefusalsStoreNothing) {
  struct Case {
    const char* name;
    std::string keys;
    const char* message;
  };
  const Case cases[] = {
      {"empty question", "\r", "Frage abgebrochen"},
      {"one answer", "Frage\r\r\r\rnur eine\r\r", "Es wird mehr als eine Antwort benoetig!"},
      {"not saved", "Frage\r\r\r\ra\rb\r\rN", "Frage verworfen - zurueck zum Hauptmenue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakePoll(Questions(3), AllAllowed());
    OpenActivityLog();
    Keys(c.keys);
    CreateQuestion();
    EXPECT_TRUE(AllKeysTaken());
    EXPECT_TRUE(Shows(c.message)) << ScreenText();
    EXPECT_EQ(Settings.QuestionCount, 3);
    EXPECT_EQ(StoredSettings().QuestionCount, 3);
    // The exact size shows that not even part of a fourth record was written.
    EXPECT_EQ(std::filesystem::file_size(dir_ / "Plebisc.vb"), 3 * kQuestionRecordSize);
    EXPECT_FALSE(HasFile("Plebisc.U4"));
    EXPECT_TRUE(LogLines().empty());
  }
}

TEST_F(QuestionCreationTest, FifteenAnswersEndTheFormWithoutAnEmptyLine) {
  MakePoll({}, AllAllowed());
  Keys("Viele\r\r\r\r");  // own answers allowed
  for (int i = 1; i <= 15; ++i) Keys("A" + std::to_string(i) + "\r");
  // The fifteenth answer closes the list by itself, so this Enter already answers the save prompt;
  // an extra one for an empty line would shift the vote.
  Keys("\r");     // save
  Keys("15\rN");  // vote; no own-answer choice on a full question
  CreateQuestion();
  EXPECT_TRUE(AllKeysTaken()) << ScreenText();
  QuestionRecord q = StoredQuestion(1);
  EXPECT_EQ(q.AnswerCount, 15);
  EXPECT_EQ(q.Answers[14][0], "A15");
  EXPECT_EQ(q.Votes[14], 1);
  EXPECT_EQ(q.UserAnswers, 1);
  EXPECT_TRUE(Shows("Ihre Wahl? [1-15,0=Quit]"));
  EXPECT_FALSE(Shows("99. Andere"));
}

TEST_F(QuestionCreationTest, MultiLineQuestionAndAnswers) {
  for (bool multiLineAnswers : {true, false}) {
    SCOPED_TRACE(multiLineAnswers);
    TearDown();
    SetUp();
    MakePoll({}, AllAllowed(true));
    OpenActivityLog();
    Keys("Zeile eins\rZeile zwei\rZeile drei\r");
    Keys(multiLineAnswers ? "NNNJ" : "NNNN");  // anonymous, repeated votes, no own answers
    if (multiLineAnswers) {
      // Answer a is full after three lines and needs no empty one. After b1, one Enter ends that
      // answer and the next ends the list.
      Keys("a1\ra2\ra3\rb1\r\r\r");
    } else {
      Keys("a1\rb1\r\r");
    }
    Keys("\r1\rN");  // save, the creator's vote
    CreateQuestion();
    EXPECT_TRUE(AllKeysTaken()) << ScreenText();
    QuestionRecord q = StoredQuestion(1);
    // The question keeps its three lines in both runs; the fourth option governs only the answers.
    EXPECT_EQ(q.QuestionText,
              (std::array<std::string, 3>{"Zeile eins", "Zeile zwei", "Zeile drei"}));
    EXPECT_EQ(q.Named, 0);
    EXPECT_EQ(q.MultiLine, multiLineAnswers);
    EXPECT_EQ(q.AnswerCount, 2);
    if (multiLineAnswers) {
      EXPECT_EQ(q.Answers[0], (AnswerText{"a1", "a2", "a3"}));
    } else {
      EXPECT_EQ(q.Answers[0], (AnswerText{"a1", "", ""}));
    }
    EXPECT_EQ(q.Answers[1], (AnswerText{"b1", "", ""}));
    std::vector<std::string> log = {"> 09:05:30 Erstellte Frage #1 mit 2 Antworten.",
                                    "> 09:05:30  Frage: Zeile eins"};
    // The log follows the MultiLine flag, not the stored text: lines two and three appear only in
    // the run with multi-line answers.
    if (multiLineAnswers) {
      log.push_back("> 09:05:30            Zeile zwei");
      log.push_back("> 09:05:30            Zeile drei");
    }
    EXPECT_EQ(LogLines(), log);
  }
}

TEST_F(QuestionCreationTest, CreatorMustVote) {
  MakePoll({}, AllAllowed());
  OpenActivityLog();
  Keys("Frage\r\rN\r");  // named, repeated votes allowed, own answers allowed
  Keys("a\rb\r\r\r");
  Keys("\r");            // an empty entry asks again without a note
  Keys("0\r");           // 0 asks again with a note
  // 99 picks the own answer, which is appended as the third one and gets the vote at index 2.
  Keys("99\rmeine\rN");  // the own answer is the creator's vote
  CreateQuestion();
  EXPECT_TRUE(AllKeysTaken()) << ScreenText();
  QuestionRecord q = StoredQuestion(1);
  EXPECT_EQ(q.OneVoteOnly, 0);
  EXPECT_EQ(q.AnswerCount, 3);
  EXPECT_EQ(q.Answers[2][0], "meine");
  EXPECT_EQ(q.Votes[2], 1);
  EXPECT_EQ(q.TotalVotes, 1);
  EXPECT_EQ(FileText("Plebisc.U1"), "Erika Muster\r\n");  // created by the vote
  EXPECT_EQ(LogLines().size(), 2u);                       // the creator's vote is not logged
}

TEST_F(QuestionCreationTest, SysopNamesNeedNoVote) {
  struct Case {
    const char* name;
    bool votes;
  };
  // Three names are exempt: the literal SYSOP, the poll's LocalSysopName and the SysopName of the
  // door's configuration. Case counts, so "Sysop" and "chef lokal" must vote.
  const Case cases[] = {{"SYSOP", false},
                        {"Sysop", true},
                        {"Chef Lokal", false},
                        {"Der Chef", false},
                        {"chef lokal", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakePoll({}, AllAllowed());
    kit::DoorState.ConfigRec.SysopName = "Der Chef";
    kit::SetUserName(c.name);
    Keys("Frage\r\r\r\ra\rb\r\r\r");
    // Queued only where a vote is due; if the prompt failed to appear, these keys would be left
    // over and AllKeysTaken would fail.
    if (c.votes) Keys("1\rN");
    CreateQuestion();
    EXPECT_TRUE(AllKeysTaken()) << ScreenText();
    EXPECT_EQ(StoredQuestion(1).TotalVotes, c.votes ? 1 : 0);
  }
}

}  // namespace
}  // namespace door
