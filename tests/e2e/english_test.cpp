// The door in English: a whole BBS call with PLEBISCAN_LANGUAGE=en, each
// screen read on the caller's terminal for its texts and laid beside the
// same call in German, row by row; the English logs.
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/e2e/bbs_call.h"

namespace e2e {
namespace {

// A row of nothing but spaces comes back empty: find_last_not_of gives npos there, npos + 1 wraps
// to 0, and erase(0) drops the whole string. The tests lean on that to ask whether a row is used.
std::string Trimmed(const ScreenSnapshot& s, int row) {
  std::string text = s.Row(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The count is in screen cells. The CP437 line character goes through FromCp437 first, so that the
// result can be compared with rows read from the terminal.
std::string Dashes(int count) {
  return FromCp437(std::string(count, '\xC4'));
}

// What a call in one language waits for and types.
struct CallWords {
  // The fields are filled by position in the two tables below, and nearly all are strings, so a
  // field moved here without moving its value in both tables still compiles and the call then
  // waits for the wrong text.
  std::string Setting;  // PLEBISCAN_LANGUAGE
  std::string LastVoterSaid, BackToBbs;
  // The 1-based column where the menu's last item starts. It differs because the item is centred:
  // 27 characters from column 24 and 17 characters from column 29 both have their middle at column
  // 37.
  int BackToBbsColumn;
  // The question and vote prompts stop before their upper limit, so that Call can append the
  // number it expects at that point, such as "1," with one question in the poll and "2," with two.
  // The keys are typed without Return unless Call adds one.
  std::string WhichQuestion, ListKey, YourVote, SeeResults, YesKey, NoKey, PressReturn;
  std::string OwnQuestion, ShowYourName, MayAddAnswers, AnswerForm, SaveQuestion;
  std::string NotVotedYourself, ReallyLeave, MessagePrompt, ReturningTo;
};

// Prompts ending in J carry the preset answer as part of the text. Waiting for that letter proves
// that a bare Return will mean yes.
const CallWords kGerman = {"de",
                           "Der letzte Waehler sagte: ",
                           " Zur Mailbox zurueckkehren ",
                           24,
                           "Welche ? [1-",
                           "a",
                           "Ihre Wahl? [1-",
                           "Ergebnisse ansehen? J",
                           "j",
                           "n",
                           "Bitte druecken Sie <RETURN>",
                           "Wie lautet Ihre Frage ? ",
                           "dass die Frage von Ihnen ist? J",
                           "Antwort-Moeglichkeiten eingeben? J",
                           "Jetzt koennen Sie bis zu 15",
                           "Moechten Sie die Frage abspeichern? J",
                           "Sie haben selbst fuer die Frage noch nicht abgestimmt",
                           "Moechten Sie Plebiscan wirklich verlassen ? ",
                           "Nachricht an den naechsten Benutzer :",
                           "Kehre nun zurueck zur Testbox"};

// Same order as the German table. The list key and the yes key differ from the German ones, the no
// key is the same letter in both.
const CallWords kEnglish = {"en",
                            "The last voter said: ",
                            " Back to the BBS ",
                            29,
                            "Which one? [1-",
                            "l",
                            "Your vote? [1-",
                            "See the results? Y",
                            "y",
                            "n",
                            "Please press <RETURN>",
                            "What is your question? ",
                            "Do you want to show that the question is yours? Y",
                            "May callers add answers of their own? Y",
                            "Now enter up to 15 possible answers - an empty line ends",
                            "Do you want to save the question? Y",
                            "You have not voted on this question yourself yet",
                            "Do you really want to leave Plebiscan? ",
                            "You can leave a message for the next caller:",
                            "Now returning to Testbox"};

// The screens of the call, in this order.
enum Screen {
  // The values index the vector that Call returns, so each screen of one language is compared with
  // the screen of the same index in the other.
  kMessage,
  kMenu,
  kList,
  kListedAgain,
  kQuestion,
  kResults,
  kQuestionForm,
  kAnswerForm,
  kCreatorsVote,
  kResultsView,
  kNotVoted,
  kLeave,
  kGoodbye,
  // Not a screen: it gives the vector its size, and atMenu takes it to mean that no snapshot is to
  // be kept.
  kScreens
};

class EnglishE2e : public ::testing::Test {
 protected:
  // A poll of one question that takes own answers, a message from the last
  // caller, and a call through every screen; the caller's screen at each.
  std::vector<ScreenSnapshot> Call(const CallWords& w, TempDir& node) {
    // The node's files have to be there before StartCallIn. Both languages get the same bytes, so
    // a difference between the two calls can come only from the language setting.
    WriteFileBytes(node.PathOf("CONFIG.RA"), NodeConfig(node.Path()).Bytes());
    WriteFileBytes(node.PathOf("EXITINFO.BBS"), CallerExitInfo().Bytes());
    WriteFileBytes(node.PathOf("Plebisc.df"), SettingsBytes()
                                                  .UserAnswers(true)
                                                  .LocalSysopName("SYSOP")
                                                  .LastMessage("Prost!")
                                                  .QuestionCount(1)
                                                  .Bytes());
    WriteFileBytes(node.PathOf("Plebisc.vb"), Question("Beer?").UserAnswers(true).Bytes());
    TelnetCaller caller;
    // The given clock makes the dates predictable: the question created during this call is dated
    // 22 Dec 26 on the screens and in the logs.
    auto door = StartCallIn(node.Path(), caller, {}, "2026-12-22T10:00:00",
                            {{"PLEBISCAN_LANGUAGE", w.Setting}});
    // One slot per screen, filled as the call goes along. A step that fails leaves the others in
    // place, since the helpers below report with EXPECT and go on; the test has to look at
    // HasFailure before it trusts the result.
    std::vector<ScreenSnapshot> screens(kScreens);
    // The sysop's screen is read too, or the door would wait to write it.
    auto shown = [&](std::string_view text) {
      door->Settle(1);
      bool found = caller.WaitForText(text);
      EXPECT_TRUE(found) << text << "\n" << caller.ScreenText();
      return found;
    };
    // Takes the snapshot even when the text never came, so the slot then holds whatever the
    // terminal showed last.
    auto at = [&](std::string_view text, Screen screen) {
      shown(text);
      screens[screen] = caller.Screen().Snapshot();
    };
    // Waits for the item at its exact place, row 13, the last of the menu's five rows. A match on
    // the text alone would not show that the menu stands where it should.
    auto atMenu = [&](Screen screen) {
      door->Settle(1);
      EXPECT_TRUE(caller.WaitForTextAt(w.BackToBbsColumn, 13, w.BackToBbs)) << caller.ScreenText();
      if (screen != kScreens) screens[screen] = caller.Screen().Snapshot();
    };
    // The menu keeps its selection between visits, so the arrow keys below count from the item
    // used last. The items are 1 vote, 2 list, 3 results, 4 own question, 5 leave, and the call
    // goes 1, 2, 1, 4, 3, 5. Leaving out or adding a step means recounting the arrows after it.
    const std::string down(kDown), up(kUp);

    at(w.PressReturn, kMessage);
    caller.Type(kEnter);
    atMenu(kMenu);
    caller.Type(down + "\r");  // the list
    // The word table has no text for the end of the list, so the call gives the screen time to
    // come to rest before it is kept.
    caller.Settle(50);
    screens[kList] = caller.Screen().Snapshot();
    caller.Type(kEnter);
    atMenu(kScreens);
    caller.Type(up + "\r");  // voting
    // The poll holds one question, so the prompt reads "[1-1,".
    shown(w.WhichQuestion + "1,");
    caller.Type(w.ListKey + "\r");
    // The prompt waited for next is already on the terminal from before the list key. Without this
    // pause the wait could succeed at once on the old one and the snapshot would miss the list.
    caller.Settle(50);
    at(w.WhichQuestion + "1,", kListedAgain);
    caller.Type("1\r");
    // The question has two answers of its own, and 99 is offered on top because it was written
    // with UserAnswers(true).
    at(w.YourVote + "2,99,0=Quit] ", kQuestion);
    caller.Type("1\r");
    shown(w.SeeResults);
    caller.Type(w.YesKey);
    at(w.PressReturn, kResults);
    caller.Type(kEnter);
    shown(w.WhichQuestion);
    // Return without a number leaves the question prompt for the menu.
    caller.Type(kEnter);
    atMenu(kScreens);

    // From voting, item 1, three steps down to item 4.
    caller.Type(down + down + down + "\r");  // an own question
    at(w.OwnQuestion, kQuestionForm);
    caller.Type("Tea?\r");
    shown(w.ShowYourName);
    caller.Type(kEnter);
    shown(w.MayAddAnswers);
    // Callers may not add answers to this question, which is why the vote prompt further down goes
    // from 2 straight to 0 and has no 99.
    caller.Type(w.NoKey);
    at(w.AnswerForm, kAnswerForm);
    // Two answers, then an empty line to end the entry.
    caller.Type("Green\rBlack\r\r");
    shown(w.SaveQuestion);
    caller.Type(kEnter);
    // The creator is asked to vote as soon as the question is saved, without going through the
    // menu.
    at(w.YourVote + "2,0=Quit] ", kCreatorsVote);
    caller.Type("2\r");
    shown(w.SeeResults);
    caller.Type(w.NoKey);
    atMenu(kScreens);

    // One step up from item 4 to the results, item 3. The poll now holds two questions, so the
    // prompt's range ends at 2.
    caller.Type(up + "\r");  // the results
    shown(w.WhichQuestion + "2,");
    caller.Type("2\r");
    at(w.PressReturn, kResultsView);
    caller.Type(kEnter);
    shown(w.WhichQuestion);
    caller.Type("1\r");
    at(w.NotVotedYourself, kNotVoted);
    // No key is typed between the notice and the menu: the door goes back by itself.
    atMenu(kScreens);

    // Two steps down from item 3 to item 5. The Return after the question then takes YES, which is
    // highlighted first.
    caller.Type(down + down + "\r");  // leaving
    at(w.ReallyLeave, kLeave);
    caller.Type(kEnter);
    shown(w.MessagePrompt);
    caller.Type("Cheers\r");
    at(w.ReturningTo, kGoodbye);
    EXPECT_EQ(door->WaitForExit(), 0);
    return screens;
  }

  // A space on black. The background counts as well, because a highlight that ran one cell too far
  // would still show a space.
  static bool Blank(const ScreenCell& cell) { return cell.Text == " " && cell.Background == 0; }

  // Members and not locals of Call, so that the poll and log files are still there to be read
  // after the call is over. Two directories, because the call changes the poll and the second
  // language must start from the same state.
  TempDir english_, german_;
};

// Runs the whole call twice, compares the screens pairwise for layout, and then checks the English
// texts, the poll file and the two logs by their exact content.
TEST_F(EnglishE2e, AWholeCallInEnglishKeepsTheGermanScreensGeometry) {
  std::vector<ScreenSnapshot> de = Call(kGerman, german_);
  // Stops here if the German call went wrong: its screens are the yardstick for the comparison,
  // and half-filled ones would only bury the first error under follow-up failures.
  ASSERT_FALSE(HasFailure());
  std::vector<ScreenSnapshot> en = Call(kEnglish, english_);
  ASSERT_FALSE(HasFailure());

  // Side by side: the same rows hold something, the bars and the answers'
  // blue fields are the same cells, and row 25 stays free.
  for (int screen = 0; screen < kScreens; ++screen) {
    SCOPED_TRACE("screen " + std::to_string(screen) + "\n" + en[screen].Text() + "\n" +
                 de[screen].Text());
    for (int row = 1; row <= 25; ++row) {
      // Only whether a row is used is compared, since the words and their lengths differ between
      // the languages.
      EXPECT_EQ(Trimmed(en[screen], row).empty(), Trimmed(de[screen], row).empty()) << row;
      for (int column = 1; column <= 80; ++column) {
        ScreenCell e = en[screen].Cell(column, row), g = de[screen].Cell(column, row);
        // The two shades of the result bars, CP437 B0 and B2. The German screen decides which
        // cells are looked at, and the English one must show the same character there.
        bool bar = g.Text == FromCp437("\xB0") || g.Text == FromCp437("\xB2");
        if (bar) {
          EXPECT_EQ(e.Text, g.Text) << column << "," << row;
        }
        // Background 1 from column 37 on and below row 3 is the answers' field. The menu and the
        // leaving question are excluded because blue is their highlight, whose place and width
        // follow the words.
        if (column >= 37 && row > 3 && g.Background == 1 && screen != kMenu && screen != kLeave) {
          EXPECT_EQ(e.Background, 1) << column << "," << row;
        }
      }
    }
    EXPECT_EQ(Trimmed(en[screen], 25), "");
  }

  const ScreenSnapshot& message = en[kMessage];
  EXPECT_EQ(Trimmed(message, 12), "The last voter said: \"Prost!\"");
  // Row strings count from 0 and screen columns from 1, so offset 27 is column 28. The 21
  // characters fill columns 28 to 48.
  EXPECT_EQ(message.Row(18).substr(27, 21), "Please press <RETURN>");

  const ScreenSnapshot& menu = en[kMenu];
  EXPECT_EQ(Trimmed(menu, 5), " Plebiscan is running on Testbox");
  // Each pair is the 1-based column and the item's text including the space on either side, which
  // belongs to the highlighted width.
  const std::pair<int, std::string> items[] = {{29, " Cast your vote "},
                                               {29, " List questions "},
                                               {30, " Show results "},
                                               {26, " Ask your own question "},
                                               {29, " Back to the BBS "}};
  for (int i = 0; i < 5; ++i) {
    auto [column, text] = items[i];
    // For " Show results ", 14 characters at column 30, this compares columns 30 to 43, and the
    // two checks after it want columns 29 and 44 blank.
    EXPECT_EQ(menu.Row(9 + i).substr(column - 1, text.size()), text);
    EXPECT_TRUE(Blank(menu.Cell(column - 1, 9 + i)));
    EXPECT_TRUE(Blank(menu.Cell(column + static_cast<int>(text.size()), 9 + i)));
    // The first is highlighted, its whole width.
    EXPECT_EQ(menu.Cell(column, 9 + i).Background, i == 0 ? 1 : 0);
    // The last cell of the item, which is column 29 + 16 - 1 = 44 for the first one.
    EXPECT_EQ(menu.Cell(column + static_cast<int>(text.size()) - 1, 9 + i).Background,
              i == 0 ? 1 : 0);
  }

  EXPECT_EQ(Trimmed(en[kList], 4), "Questions asked so far:");
  EXPECT_EQ(Trimmed(en[kList], 8), "1. Beer?");
  EXPECT_NE(en[kList].Text().find("Press <RETURN>"), std::string::npos);
  EXPECT_EQ(Trimmed(en[kListedAgain], 4), "Questions asked so far:");

  const ScreenSnapshot& question = en[kQuestion];
  EXPECT_EQ(Trimmed(question, 4), "Now choose the answer that comes closest to your opinion:");
  // The underline is as long as the heading above it, 57 characters, so a reworded heading needs a
  // new count.
  EXPECT_EQ(Trimmed(question, 5), Dashes(57));
  EXPECT_EQ(Trimmed(question, 7), "Eva asked on 24 Dec 95: Beer?");
  // Answers are the poll's own content and are not translated, so the German one stays as it is on
  // the English screen.
  EXPECT_EQ(Trimmed(question, 10), " 1. Ja");
  EXPECT_EQ(Trimmed(question, 13), "99. Other (your own)");

  const ScreenSnapshot& results = en[kResults];
  EXPECT_EQ(Trimmed(results, 4), "Results of question # 1");
  // 22 line characters and one plain hyphen make 23 cells, the length of the heading "Results of
  // question # 1".
  EXPECT_EQ(Trimmed(results, 5), Dashes(22) + "-");
  EXPECT_EQ(Trimmed(results, 7), "\"Beer?\" by Eva on 24 Dec 95:");
  // The single vote cast in this call gives the first answer 100% and the second 0%. The column of
  // figures is 24 characters wide in both rows.
  EXPECT_EQ(results.Row(10).substr(0, 24), " (  1 vote(s)    100%)  ");
  EXPECT_EQ(results.Row(11).substr(0, 24), " (  0 vote(s)      0%)  ");
  EXPECT_EQ(results.Cell(37, 10).Text + results.Cell(38, 10).Text, "Ja");
  // The answer's blue field runs from column 37 to 79, and column 80 stays black.
  EXPECT_EQ(results.Cell(79, 10).Background, 1);
  EXPECT_EQ(results.Cell(80, 10).Background, 0);

  EXPECT_EQ(Trimmed(en[kQuestionForm], 5), "This will be question #2");
  EXPECT_EQ(Trimmed(en[kQuestionForm], 7), "What is your question?");
  EXPECT_EQ(Trimmed(en[kAnswerForm], 5),
            "Now enter up to 15 possible answers - an empty line ends");
  EXPECT_EQ(Trimmed(en[kCreatorsVote], 7), "Erika Muster asked on 22 Dec 26: Tea?");
  EXPECT_EQ(Trimmed(en[kResultsView], 7), "\"Tea?\" by Erika Muster on 22 Dec 26:");

  const ScreenSnapshot& leave = en[kLeave];
  // Offset 21 is column 22. The question with its closing space is 39 characters long, so the
  // YES/NO bar starts at column 61, with NO's part from column 67.
  EXPECT_EQ(leave.Row(16).substr(21, 39), "Do you really want to leave Plebiscan? ");
  EXPECT_EQ(leave.Row(16).substr(60, 10), " YES   NO ");
  EXPECT_EQ(leave.Cell(61, 16).Background, 1);  // YES first
  EXPECT_EQ(leave.Cell(67, 16).Background, 0);
  EXPECT_EQ(Trimmed(en[kGoodbye], 2), "Thank you for using Plebiscan v1.0b3!");
  EXPECT_EQ(Trimmed(en[kGoodbye], 3), "Now returning to Testbox");

  // The poll's files keep their German dates; the logs are English.
  std::string vb = ReadFileBytes(english_.PathOf("Plebisc.vb"));
  // The file is a row of fixed records of 2613 bytes: the question written by the test and the one
  // the caller asked.
  ASSERT_EQ(vb.size(), 2u * 2613);
  // The date at offset 2593 of the second record, a length byte of 9 and then nine characters. The
  // literal is split because a hex escape takes in all hex digits that follow, so "\x09" and "22"
  // in one literal would be read as a single number.
  EXPECT_EQ(vb.substr(2613 + 2593, 10),
            "\x09"
            "22 Dez 26");
  // The whole file is compared, so a line too many fails as well. The creator's vote on question 2
  // has no line of its own: the only "Voted" is the one for question 1.
  EXPECT_EQ(MaskTimes(ReadFileBytes(english_.PathOf("Plebisc.log"))),
            "22 Dec 26 / hh:mm:ss - system files created\r\n"
            "\r\n"
            "---------- 22 Dec 26, Plebiscan v1.0b3\r\n"
            "> hh:mm:ss Erika Muster started Plebiscan\r\n"
            "> hh:mm:ss Voted for answer #1 on question #1\r\n"
            "> hh:mm:ss Created question #2 with 2 answers.\r\n"
            "> hh:mm:ss  Question: Tea?\r\n"
            "> hh:mm:ss Left a message: \"Cheers\"\r\n"
            "> hh:mm:ss Plebiscan ended\r\n"
            "\r\n");
  // The test puts no .RAL file in the node, so the warning belongs to the expected text.
  EXPECT_EQ(MaskTimes(ReadFileBytes(english_.PathOf("RA.LOG"))),
            "> 22-Dec hh:mm:ss RA01 WARNING: Unable to open any .RAL file. Some text may be "
            "suppressed!\r\n"
            "> 22-Dec hh:mm:ss RA01 >> Plebiscan started      <<\r\n"
            "> 22-Dec hh:mm:ss RA01 >> Erika Muster online <<\r\n"
            "> 22-Dec hh:mm:ss RA01 >> Plebiscan ended <<\r\n");
}

// A local run of the door in the language on a data directory.
RunOptions InLanguage(const std::string& setting, const std::string& dir) {
  RunOptions options;
  options.DataDir = dir;
  options.Env = {{"PLEBISCAN_LANGUAGE", setting}};
  return options;
}

// The rows of a screen that hold something.
std::vector<bool> UsedRows(const DoorRun& door) {
  // The first entry stands for row 1. Comparing two of these vectors checks the vertical layout
  // without looking at the words.
  std::vector<bool> used;
  for (int row = 1; row <= 25; ++row) {
    used.push_back(door.Row(row).find_first_not_of(' ') != std::string::npos);
  }
  return used;
}

// Runs the configuration in both languages in step, each on its own empty directory, and compares
// prompt by prompt while both doors wait at the same question.
TEST(EnglishConfigE2e, TheSixQuestionsAskedInEnglish) {
  TempDir english, german;
  DoorRun en({"/CONFIG"}, InLanguage("en", english.Path()));
  DoorRun de({"/CONFIG"}, InLanguage("de", german.Path()));
  en.Start();
  de.Start();
  struct Step {
    // The row where both languages ask the question. The keys go to both doors, which works
    // because none of them is a translated letter.
    int Row;
    std::string English, German, Keys;
  };
  const Step steps[] = {
      {5, "May your callers vote only once per question? ",
       "Duerfen Ihre User nur einmal pro Frage antworten? ", "\r"},
      {7, "May callers add their own answers to questions? ",
       "Duerfen User eigene Antworten auf Fragen eingeben? ", " "},
      {9, "Allow questions & answers of several lines? ",
       "Mehrzeilige Fragen & Antworten erlauben? ", "\r"},
      {11, "How many days should a question stay in the system?  ",
       "Wieviele Tage soll eine Frage im System bleiben ?    ", "7\r"},
      {15, "What is the sysop's name for local runs ?           ",
       "Wie soll der lokale SysOpName lauten ?              ", "SYSOP\r"},
      {19, "Lowest security level that may create a question?    ",
       "Minimaler Security-Level um eine Frage zu erstellen? ", "10\r"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.English);
    ASSERT_TRUE(en.WaitForTextAt(1, step.Row, step.English)) << en.ScreenText();
    ASSERT_TRUE(de.WaitForTextAt(1, step.Row, step.German)) << de.ScreenText();
    // The prompt can arrive before the rest of its screen, so both doors get time to finish the
    // bar, the field and the hint before cells are compared.
    en.Settle(30);
    de.Settle(30);
    // Rows 5, 7 and 9 are yes/no questions, the later ones take typed text.
    if (step.Row <= 9) {
      // The bar right of the prompt, YES highlighted where JA is.
      EXPECT_EQ(en.Row(step.Row).substr(53, 10), " YES   NO ") << en.ScreenText();
      EXPECT_EQ(en.Cell(54, step.Row).Attr(), de.Cell(54, step.Row).Attr());
      // NO starts one column further right than NEIN, 60 against 59, because YES is a letter
      // longer than JA.
      EXPECT_EQ(en.Cell(60, step.Row).Attr(), de.Cell(59, step.Row).Attr());
    } else {
      // The entry field in the German one's column, the hint below.
      for (int column = 50; column <= 60; ++column) {
        EXPECT_EQ(en.Cell(column, step.Row).Background, de.Cell(column, step.Row).Background);
      }
      // The prompts are padded with spaces to a common length, 52 characters in row 15 and 53 in
      // the other two, so the field begins at column 53 or 54 in either language. A reworded
      // prompt has to keep that length.
      EXPECT_EQ(de.Cell(step.Row == 15 ? 53 : 54, step.Row).Background, 1);
    }
    if (step.Row == 11) {
      EXPECT_EQ(Trimmed(en.Screen().Snapshot(), 12),
                "  (0 for unlimited -> deleting by hand only)");
    }
    if (step.Row == 15) {
      EXPECT_EQ(Trimmed(en.Screen().Snapshot(), 16), "   Example : 'SYSOP LOCAL'");
    }
    EXPECT_EQ(UsedRows(en), UsedRows(de)) << en.ScreenText() << de.ScreenText();
    en.Type(step.Keys);
    de.Type(step.Keys);
  }
  ASSERT_TRUE(en.WaitForText("Plebiscan - A freeware door (c) 2026")) << en.ScreenText();
  EXPECT_EQ(en.WaitForExit(), 0);
  EXPECT_EQ(de.WaitForExit(), 0);
  // The same settings either way; the log in the setting's language.
  EXPECT_EQ(ReadFileBytes(english.PathOf("Plebisc.df")),
            ReadFileBytes(german.PathOf("Plebisc.df")));
  // Equal files show that the language is not stored in the settings. This second comparison ties
  // them to the keys typed above: 7 days, SYSOP and level 10.
  EXPECT_EQ(
      ReadFileBytes(english.PathOf("Plebisc.df")),
      SettingsBytes().OneVote(true).DaysToKeep(7).LocalSysopName("SYSOP").MinSecurity(10).Bytes());
  EXPECT_EQ(MaskTimes(ReadFileBytes(english.PathOf("Plebisc.log"))),
            "22 Dec 26 / hh:mm:ss - system files created\r\n"
            "\r\n"
            "---------- 22 Dec 26, Plebiscan v1.0b3\r\n"
            "> hh:mm:ss Config mode\r\n"
            "\r\n");
}

// Walks through the question browser in English with a German one beside it for the layout, and
// ends by emptying the English poll.
TEST(EnglishBrowserE2e, TheBrowserInEnglishWithItsOwnKeys) {
  TempDir english, german;
  for (const TempDir* dir : {&english, &german}) {
    WriteFileBytes(dir->PathOf("Plebisc.df"), SettingsBytes().QuestionCount(1).Bytes());
    // The total is stored apart from the single counts, so the test has to keep them in agreement:
    // 2 + 1 = 3.
    WriteFileBytes(dir->PathOf("Plebisc.vb"),
                   Question("Beer?").Votes(1, 2).Votes(2, 1).TotalVotes(3).Bytes());
  }
  DoorRun en({"/WORK"}, InLanguage("en", english.Path()));
  DoorRun de({"/WORK"}, InLanguage("de", german.Path()));
  en.Start();
  de.Start();
  // The letters for results and jump are R and J in English, E and S in German. P and Q are the
  // same.
  ASSERT_TRUE(en.WaitForText("Selection [1..7,R,P,Q,J,+,-]: +")) << en.ScreenText();
  ASSERT_TRUE(de.WaitForText("Ihre Wahl [1..7,E,P,Q,S,+,-]: +")) << de.ScreenText();
  en.Settle(30);
  de.Settle(30);
  const std::string rows[] = {"Record #1 of 1",
                              Dashes(16),
                              "",
                              "[1] Question                 : Beer?",
                              "",
                              "",
                              "[2] Created by               : Eva on 24 Dec 95",
                              "[3] Repeated votes           : Yes",
                              "[4] Deleted                  : No",
                              "[5] Callers' own answers     : No",
                              "[6] Creator's name shown     : Yes",
                              "[7] Multi-line answers       : No",
                              "",
                              "",
                              "Possible answers : 2, 3 votes cast"};
  // Entry 0 is screen row 4 and entry 14 is row 18, with the empty strings for rows that must stay
  // blank.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(Trimmed(en.Screen().Snapshot(), 4 + i), rows[i]) << i;
  EXPECT_EQ(Trimmed(en.Screen().Snapshot(), 21),
            "[Q] Quit [P] Pack [+] Next [-] Previous [J] Jump [R] Results");
  EXPECT_EQ(UsedRows(en), UsedRows(de)) << en.ScreenText() << de.ScreenText();
  // The values stand in the German ones' column.
  EXPECT_EQ(en.Row(7).find("Beer?"), de.Row(7).find("Beer?"));
  // Holds because both prompts have the same length, "Selection" and "Ihre Wahl" being nine
  // characters each.
  EXPECT_EQ(en.Screen().CursorColumn(), de.Screen().CursorColumn());

  // The German keys do nothing here; R shows the results, bars as wide.
  en.Type("es");
  // There is no text to wait for when nothing should happen, so a wrong reaction is given time to
  // appear before the record is checked to be still there.
  en.Settle(60);
  EXPECT_EQ(Trimmed(en.Screen().Snapshot(), 4), "Record #1 of 1");
  en.Type("r");
  de.Type("e");
  ASSERT_TRUE(en.WaitForText("Please press <ENTER>")) << en.ScreenText();
  ASSERT_TRUE(de.WaitForText("Bitte druecken Sie <ENTER>")) << de.ScreenText();
  en.Settle(30);
  de.Settle(30);
  EXPECT_EQ(Trimmed(en.Screen().Snapshot(), 4), "Results of question #1:");
  EXPECT_EQ(en.Row(8).substr(0, 6), "No. 1 ");
  EXPECT_EQ(UsedRows(en), UsedRows(de)) << en.ScreenText() << de.ScreenText();
  for (int row = 8; row <= 9; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (column <= 6) continue;  // "No. " and "Nr. "
      EXPECT_EQ(en.Cell(column, row).Text, de.Cell(column, row).Text) << column << "," << row;
      EXPECT_EQ(en.Cell(column, row).Attr(), de.Cell(column, row).Attr()) << column << "," << row;
    }
  }
  en.Type("\r");
  ASSERT_TRUE(en.WaitForText("Selection [1..7,R,P,Q,J,+,-]: +")) << en.ScreenText();

  // J asks where to jump.
  en.Type("j");
  ASSERT_TRUE(en.WaitForTextAt(1, 24, "Jump to which question: ")) << en.ScreenText();
  en.Type("1\r");
  ASSERT_TRUE(en.WaitForText("Selection [1..7,R,P,Q,J,+,-]: +")) << en.ScreenText();

  // Marked and packed away: the poll is empty.
  en.Type("4");
  ASSERT_TRUE(en.WaitForTextAt(1, 12, "[4] Deleted                  : Yes")) << en.ScreenText();
  en.Type("p");
  // The preset answer is N, so a bare Return would keep the question. The test types y.
  ASSERT_TRUE(en.WaitForTextAt(1, 24, "Really pack the questions? N")) << en.ScreenText();
  en.Type("y");
  ASSERT_TRUE(en.WaitForTextAt(23, 7, "No questions in the poll")) << en.ScreenText();
  // No key is typed after packing: with no question left the browser ends by itself.
  EXPECT_EQ(en.WaitForExit(), 0);
  EXPECT_EQ(ReadFileBytes(english.PathOf("Plebisc.vb")), "");
  // The German door is still on its results screen. Return brings it back to the record and q ends
  // it.
  de.Type("\rq");
  EXPECT_EQ(de.WaitForExit(), 0);
}

// LANGUAGE.RA of two languages and their (empty) .RAL files in the node.
void WriteLanguages(const std::string& node) {
  std::string records;
  // Only the first element names its type, and the braces after it are converted to that type. The
  // order counts: Deutsch becomes record 1 and English record 2, the numbers the test below puts
  // in each caller's EXITINFO.BBS.
  for (auto [name, file] : {std::pair{"Deutsch", "DEUTSCH.RAL"}, {"English", "ENGLISH.RAL"}}) {
    WriteFileBytes(node + "/" + file, std::string(2, '\0'));
    // Each record is 466 bytes long, with the name at offset 0 and the path of the language file
    // at 22. The path is the node's own, so the two nodes do not share these files.
    records += RecordBytes(466).Text(0, name).Text(22, node + "/" + file).Bytes();
  }
  WriteFileBytes(node + "/LANGUAGE.RA", records);
}

// Two doors run at the same time on one data directory. The screens must follow each caller's
// language while the shared log and both nodes' logs stay German.
TEST(CallerLanguageE2e, TwoNodesOfOnePollSpeakTheirCallersLanguagesAndLogInGerman) {
  constexpr size_t kLanguageNumber = 1156;
  TempDir poll, germanNode, englishNode;
  WriteFileBytes(poll.PathOf("Plebisc.df"),
                 SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1).Bytes());
  WriteFileBytes(poll.PathOf("Plebisc.vb"), Question("Beer?").Bytes());
  TelnetCaller german, english;
  std::vector<std::unique_ptr<DoorRun>> doors;
  for (auto [node, caller, number] :
       {std::tuple{&germanNode, &german, 1}, {&englishNode, &english, 2}}) {
    WriteFileBytes(node->PathOf("CONFIG.RA"), NodeConfig(node->Path()).Bytes());
    RecordBytes exitInfo = CallerExitInfo();
    exitInfo.Byte(kLanguageNumber, static_cast<uint8_t>(number));
    // A second name makes the callers two different voters and lets their log lines be told apart.
    if (number == 2) exitInfo.Text(kUserName, "Ann Smith");
    WriteFileBytes(node->PathOf("EXITINFO.BBS"), exitInfo.Bytes());
    WriteLanguages(node->Path());
    RunOptions options;
    // The poll directory is shared, while the working directory with the drop file and
    // configuration belongs to one node.
    options.DataDir = poll.Path();
    options.WorkDir = node->Path();
    // On the real clock: a door kept waiting while the test serves the
    // other one must not see minutes of silence.
    options.Clock.clear();
    options.Env = {
        {"RA", node->Path()}, {"PLEBISCAN_LINE", "socket:3"}, {"PLEBISCAN_LANGUAGE", "caller"}};
    // The door gets the caller's socket as an inherited descriptor, and PLEBISCAN_LINE tells it to
    // use descriptor 3 as the line.
    options.InheritFd = caller->DoorSocket();
    doors.push_back(std::make_unique<DoorRun>(std::vector<std::string>{}, options));
    doors.back()->Start();
    // Only after Start, because the door must have inherited the socket before the test gives it
    // up.
    caller->ReleaseDoorSocket();
  }
  // Reads both doors' sysop screens. It has to run before each wait on a caller, since a door
  // whose screen is not read stops and would not serve its caller.
  auto pump = [&] {
    for (auto& door : doors) door->Settle(1);
  };
  // Both at their menus at once, each in the language the caller chose.
  pump();
  ASSERT_TRUE(german.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << german.ScreenText();
  pump();
  ASSERT_TRUE(english.WaitForTextAt(29, 13, " Back to the BBS ")) << english.ScreenText();
  // Each votes, the English caller first.
  english.Type("\r1\r1\rn");
  // Typed ahead in one go: Return takes the highlighted voting item, then question 1, then the
  // answer, and n declines the results. The callers choose different answers so that both votes
  // can be found in the file.
  german.Type("\r1\r2\rn");
  pump();
  ASSERT_TRUE(english.WaitForText("Which one? [1-1,L=List] ")) << english.ScreenText();
  pump();
  ASSERT_TRUE(german.WaitForText("Welche ? [1-1,A=Auflisten] ")) << german.ScreenText();
  EXPECT_NE(english.ScreenText().find("Thank you for your vote!"), std::string::npos);
  EXPECT_NE(german.ScreenText().find("Danke fuer Ihre Stimme !"), std::string::npos);
  // Both leave.
  english.Type(std::string("\r") + std::string(kUp) + "\r\r\r");
  // Return leaves the question prompt, Up goes from the first menu item round to the last, and the
  // three Returns choose it, confirm YES and leave the message empty.
  german.Type(std::string("\r") + std::string(kUp) + "\r\r\r");
  pump();
  ASSERT_TRUE(english.WaitForText("Now returning to Testbox")) << english.ScreenText();
  pump();
  ASSERT_TRUE(german.WaitForText("Kehre nun zurueck zur Testbox")) << german.ScreenText();
  for (auto& door : doors) EXPECT_EQ(door->WaitForExit(), 0);

  // One vote for each answer and a total of 2 show that neither door wrote over the other's vote.
  EXPECT_EQ(ReadFileBytes(poll.PathOf("Plebisc.vb")),
            Question("Beer?").Votes(1, 1).Votes(2, 1).TotalVotes(2).Bytes());
  // One poll, one log language: German for both callers.
  std::string log = MaskTimes(ReadFileBytes(poll.PathOf("Plebisc.log")));
  // Searched line by line and not compared as a whole, because the order of the two doors' entries
  // is not fixed.
  for (std::string_view line : {"> hh:mm:ss Ann Smith startete Plebiscan\r\n",
                                "> hh:mm:ss Erika Muster startete Plebiscan\r\n",
                                "> hh:mm:ss Stimmte fuer Antwort #1 auf die Frage #1\r\n",
                                "> hh:mm:ss Stimmte fuer Antwort #2 auf die Frage #1\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << log;
  }
  EXPECT_EQ(log.find("Plebiscan ended"), std::string::npos) << log;
  EXPECT_EQ(log.find("Voted"), std::string::npos) << log;
  EXPECT_EQ(log.find("Dec"), std::string::npos) << log;
  for (const TempDir* node : {&germanNode, &englishNode}) {
    std::string bbsLog = ReadFileBytes(node->PathOf("RA.LOG"));
    EXPECT_NE(bbsLog.find(">> Plebiscan gestartet    <<"), std::string::npos) << bbsLog;
    EXPECT_NE(bbsLog.find(">> Plebiscan beendet <<"), std::string::npos) << bbsLog;
  }
}

// The screens a call shows once: where it cannot start, whom it refuses,
// whom it greets, and the local run's name prompt.
TEST(EnglishNoticesE2e, TheOneOffScreensInEnglish) {
  {
    // Each block has its own directories, so nothing one run writes reaches the next.
    SCOPED_TRACE("no drop file");
    TempDir dir;
    WriteFileBytes(dir.PathOf("Plebisc.df"), SettingsBytes().Bytes());
    WriteFileBytes(dir.PathOf("Plebisc.vb"), "");
    DoorRun door({}, InLanguage("en", dir.Path()));
    door.Start();
    EXPECT_EQ(door.WaitForExit(), 0);
    const ScreenSnapshot& last = door.LastScreen();
    EXPECT_EQ(Trimmed(last, 5), " Cannot find EXITINFO.BBS in this directory") << last.Text();
    // " Cannot find " takes 13 columns, so the file name fills columns 14 to 25. Column 27 is the
    // first letter after it and back in the plain green.
    EXPECT_EQ(last.Cell(14, 5).Foreground, 10);  // the file's name in light green
    EXPECT_EQ(last.Cell(27, 5).Foreground, 2);
    EXPECT_EQ(Trimmed(last, 6), " For a local start, enter \"PLEBISC /LOCAL\".");
    // Column 27 is the opening quotation mark of the command and column 43 the full stop after the
    // closing one.
    EXPECT_EQ(last.Cell(27, 6).Foreground, 10);
    EXPECT_EQ(last.Cell(43, 6).Foreground, 2);
  }
  {
    SCOPED_TRACE("local run");
    TempDir dir;
    WriteFileBytes(dir.PathOf("Plebisc.df"), SettingsBytes().LocalSysopName("SYSOP").Bytes());
    WriteFileBytes(dir.PathOf("Plebisc.vb"), "");
    DoorRun door({"/LOCAL"}, InLanguage("en", dir.Path()));
    door.Start();
    ASSERT_TRUE(door.WaitForTextAt(1, 6, "Which name would you like to use : "))
        << door.ScreenText();
    door.Settle(30);
    // The prompt is 35 characters long including its closing space, so the field starts at column
    // 36.
    EXPECT_EQ(door.Cell(36, 6).Background, 1);  // the field right after the prompt
    EXPECT_EQ(door.Cell(35, 6).Background, 0);
    EXPECT_EQ(Trimmed(door.Screen().Snapshot(), 4),
              FromCp437("\xC4\xC4\xCD\xCD[ Local mode ]\xCD\xCD\xC4\xC4"));
    door.Type("\r");
    ASSERT_TRUE(door.WaitForTextAt(29, 13, " Back to the BBS ")) << door.ScreenText();
    // In a local run Escape at the menu ends the door without a further key.
    door.Type(kEscape);
    ASSERT_TRUE(door.WaitForText("Plebiscan v1.0b3 ended")) << door.ScreenText();
    EXPECT_EQ(door.WaitForExit(), 0);
  }
  {
    SCOPED_TRACE("no PLEBS");
    TempDir work;
    RunOptions options = InLanguage("en", "");
    options.WithoutPlebs = true;
    options.WorkDir = work.Path();
    DoorRun door({"/CONFIG"}, options);
    door.Start();
    ASSERT_TRUE(door.WaitForText("May your callers vote only once")) << door.ScreenText();
    // Looked for in the transcript and not on the screen, since the first question is already up
    // by now.
    EXPECT_NE(door.Transcript().find(" PLEBS not set: using this directory "), std::string::npos);
    door.Type(kEscape);
    EXPECT_EQ(door.WaitForExit(), 0);
  }
  {
    SCOPED_TRACE("/FORCE");
    TempDir node;
    WriteFileBytes(node.PathOf("CONFIG.RA"), NodeConfig(node.Path()).Bytes());
    WriteFileBytes(node.PathOf("EXITINFO.BBS"), CallerExitInfo().Bytes());
    WriteFileBytes(node.PathOf("Plebisc.df"), SettingsBytes().QuestionCount(1).Bytes());
    WriteFileBytes(node.PathOf("Plebisc.vb"), Question("Beer?").Bytes());
    TelnetCaller caller;
    auto door = StartCallIn(node.Path(), caller, {"/FORCE"}, "2026-12-22T10:00:00",
                            {{"PLEBISCAN_LANGUAGE", "en"}});
    door->Settle(1);
    // With /FORCE the call goes straight to the open question, without a key typed at a menu.
    ASSERT_TRUE(caller.WaitForText("Your vote? [1-2,0=Quit] ")) << caller.ScreenText();
    // Drawn over by the question at once.
    EXPECT_NE(caller.Received().find("    Scanning user records ..... "), std::string::npos);
    // The prompt offers 0 to quit, but a forced question turns it down and a real answer is still
    // needed.
    caller.Type("0\r");
    door->Settle(1);
    ASSERT_TRUE(caller.WaitForText("This question must be answered")) << caller.ScreenText();
    caller.Type("1\r");
    door->Settle(1);
    ASSERT_TRUE(caller.WaitForText("See the results? Y")) << caller.ScreenText();
    caller.Type("n");
    door->Settle(1);
    // After the vote the door ends by itself. The caller's name is then the one line in the
    // question's Plebisc.U1.
    EXPECT_EQ(door->WaitForExit(), 0);
    EXPECT_EQ(ReadFileBytes(node.PathOf("Plebisc.U1")), "Erika Muster\r\n");
  }
  // The first three cases differ by the date on the clock, which picks the greeting. The last has
  // an ordinary date and the attribute 0x02 in place of 0x0A, that is without the 0x08 bit, and is
  // turned away for lacking ANSI.
  for (auto [clock, attr1, text, row, column] :
       {std::tuple{"2026-12-24T10:00:00", 0x0A, "Merry Christmas and all the best, Sam Sysop", 10,
                   17},
        {"2026-12-31T10:00:00", 0x0A, "Happy New Year and all the best, Sam Sysop", 10, 17},
        {"2026-06-12T10:00:00", 0x0A,
         "Today is the programmer's birthday - best wishes from Sam Sysop", 10, 8},
        {"2026-12-22T10:00:00", 0x02, "Sorry, this door requires ANSI graphics", 10, 18}}) {
    SCOPED_TRACE(text);
    TempDir node;
    WriteFileBytes(node.PathOf("CONFIG.RA"), NodeConfig(node.Path()).Bytes());
    WriteFileBytes(node.PathOf("EXITINFO.BBS"),
                   CallerExitInfo().Byte(kUserAttr1, static_cast<uint8_t>(attr1)).Bytes());
    // The stored message matters here: its screen follows the greeting, and its "Please press
    // <RETURN>" is what the test waits for.
    WriteFileBytes(node.PathOf("Plebisc.df"),
                   SettingsBytes().QuestionCount(1).LastMessage("Hallo").Bytes());
    WriteFileBytes(node.PathOf("Plebisc.vb"), Question("Beer?").Bytes());
    TelnetCaller caller;
    auto door = StartCallIn(node.Path(), caller, {}, clock, {{"PLEBISCAN_LANGUAGE", "en"}});
    bool refused = attr1 == 0x02;
    door->Settle(1);
    ASSERT_TRUE(caller.WaitForText(refused ? "Back to Testbox" : "Please press <RETURN>", 10000))
        << caller.ScreenText();
    // When the wait returns, a greeting has already been cleared for the message screen, so it is
    // read from the screen before the last clear. The refusal is still on the current one.
    const ScreenSnapshot& screen =
        refused ? caller.Screen().Snapshot() : caller.Screen().BeforeLastClear();
    if (refused) {
      // A terminal without ANSI clears nothing: the text is on the row its
      // line ends bring it to, in its column.
      EXPECT_NE(screen.Text().find("\n" + std::string(column - 1, ' ') + text), std::string::npos)
          << screen.Text();
    } else {
      std::string shown = Trimmed(screen, row);
      // The column is capped at the row's length because substr throws when it starts past the
      // end. A short or blank row then fails as a plain mismatch with the screen printed.
      EXPECT_EQ(shown.substr(std::min<size_t>(shown.size(), column - 1)), text) << screen.Text();
    }
    if (refused) {
      // A refused call ends with exit code 1, while the caller who hangs up below still gives 0.
      EXPECT_EQ(door->WaitForExit(), 1);
      EXPECT_NE(MaskTimes(ReadFileBytes(node.PathOf("RA.LOG"))).find(">> Caller without ANSI   <<"),
                std::string::npos);
    } else {
      caller.HangUp();
      door->Settle(1);
      EXPECT_EQ(door->WaitForExit(), 0);
    }
  }
}

}  // namespace
}  // namespace e2e
