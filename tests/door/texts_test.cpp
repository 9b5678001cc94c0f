// The English table against the German one: every text there, each in the
// room its German twin has on the screen, every placed text where the
// German one keeps the screen's geometry; dates shown in each language;
// the setting and the language names; the upper-cased copy.
#include "door/texts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace door {
namespace {

// The columns a text takes: a backspace steps back one.
int Width(std::string_view text) {
  // Each byte counts as one column, which suits a single-byte character set. "ab\bc" gives 1 + 1 -
  // 1 + 1 = 2.
  int width = 0;
  for (char c : text) width += c == '\b' ? -1 : 1;
  return width;
}

// String views can't be joined with a plus sign, so the pieces of a screen row are appended to one
// string here.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// How the width of an English text is judged. The first two rules compare it with the German text,
// while the last is an absolute limit for which the German width doesn't matter.
enum class Budget {
  German,  // at most as wide as the German text
  Exact,   // as wide as the German text: what follows stands in a fixed column
  Row,     // on a row of its own from column 1: at most 79 columns, never wrapped
};

// The text comes from a function of the table, so one case can be evaluated for both languages and
// can join several texts that share a row. A case that names no rule must stay within the German
// width.
struct WidthCase {
  const char* Name;
  std::function<std::string(const DoorTexts&)> Text;
  Budget Rule = Budget::German;
};

// For a text that stands alone. The pointer to member picks the same field out of whichever table
// is passed in, so the two languages can't be compared by different fields.
WidthCase Field(const char* name, std::string_view DoorTexts::*member,
                Budget rule = Budget::German) {
  return {name, [member](const DoorTexts& t) { return std::string(t.*member); }, rule};
}

// All field names share one label in the failure trace, so the differing text printed with it
// tells which one is meant. Their widths must match exactly.
WidthCase FieldName(int i) {
  return {"FieldNames", [i](const DoorTexts& t) { return std::string(t.FieldNames[i]); },
          Budget::Exact};
}

// Texts that share a row are measured together, so one piece may be longer than its German twin if
// another makes up for it. A new text on the screens needs an entry here, or its width goes
// unchecked.
const std::vector<WidthCase> kScreenTexts = {
    Field("TitleBanner", &DoorTexts::TitleBanner, Budget::Exact),
    Field("ConfigBanner", &DoorTexts::ConfigBanner),
    Field("DropFileBanner", &DoorTexts::DropFileBanner),
    {"yes/no bar",
     [](const DoorTexts& t) {
       // The no item starts a fixed offset from the start of the bar, so the offset in blanks plus
       // the item gives the column where the bar ends.
       return std::string(t.YesNo.NoOffset, ' ') + std::string(t.YesNo.NoItem);
     }},
    {"yes item", [](const DoorTexts& t) { return std::string(t.YesNo.YesItem); }, Budget::Row},
    {"yes/no words",
     [](const DoorTexts& t) {
       // Either word may appear in the same place, so the longer one counts. Blanks of that length
       // stand in for it: 3 for "Yes" against 4 for "Nein".
       return std::string(std::max(t.YesNo.YesWord.size(), t.YesNo.NoWord.size()), ' ');
     }},
    Field("PressReturn", &DoorTexts::PressReturn),
    Field("PressEnter", &DoorTexts::PressEnter),
    Field("LocalModeLabel", &DoorTexts::LocalModeLabel),
    Field("WhichNameToUse", &DoorTexts::WhichNameToUse),
    Field("LastVoterSaid", &DoorTexts::LastVoterSaid),
    {"missing drop file, row 5",
     [](const DoorTexts& t) {
       // The drop file's name is part of the row, so a longer name in one language uses up room
       // that the words around it would have.
       return Cat({t.CannotFind, t.DropFileName, t.InThisDirectory});
     }},
    {"missing drop file, row 6",
     [](const DoorTexts& t) {
       return Cat({t.ForALocalStart, t.LocalStartCommand, t.EnterIt});
     }},
    Field("DropFileMissingNotice", &DoorTexts::DropFileMissingNotice),
    Field("BackTo", &DoorTexts::BackTo),
    Field("UserIsVoting", &DoorTexts::UserIsVoting),
    Field("BbsLogStarted", &DoorTexts::BbsLogStarted, Budget::Exact),
    Field("BbsLogStartedBeforeRefusal", &DoorTexts::BbsLogStartedBeforeRefusal, Budget::Exact),
    Field("BbsLogNoAnsi", &DoorTexts::BbsLogNoAnsi, Budget::Exact),
    Field("BbsLogEndedAfterRefusal", &DoorTexts::BbsLogEndedAfterRefusal, Budget::Exact),
    Field("BbsLogEnded", &DoorTexts::BbsLogEnded),
    Field("RunningOn", &DoorTexts::RunningOn),
    Field("Ended", &DoorTexts::Ended),
    Field("MessageForNextCaller", &DoorTexts::MessageForNextCaller),
    Field("ThanksForUsing", &DoorTexts::ThanksForUsing),
    Field("ReturningTo", &DoorTexts::ReturningTo),
    Field("NoQuestionsYet", &DoorTexts::NoQuestionsYet),
    Field("QuestionsAskedSoFar", &DoorTexts::QuestionsAskedSoFar),
    Field("GoOnWithReturn", &DoorTexts::GoOnWithReturn),
    {"question prompt",
     [](const DoorTexts& t) {
       // The two halves are held to their sum, not one by one, so word order may shift between
       // them. The list key has its own case below, with an exact width.
       return Cat({t.WhichQuestionBefore, t.WhichQuestionAfter});
     }},
    Field("ListKey", &DoorTexts::ListKey, Budget::Exact),
    Field("ChooseYourAnswer", &DoorTexts::ChooseYourAnswer),
    Field("AsksOn", &DoorTexts::AsksOn),
    Field("UnknownAsksOn", &DoorTexts::UnknownAsksOn),
    Field("DateEnd", &DoorTexts::DateEnd),
    Field("OtherOwnAnswer", &DoorTexts::OtherOwnAnswer),
    {"answer prompt",
     [](const DoorTexts& t) {
       return Cat({t.YourChoiceBefore, t.YourChoiceQuit});
     }},
    Field("QuestionMissing", &DoorTexts::QuestionMissing),
    Field("QuestionMissingInResults", &DoorTexts::QuestionMissingInResults),
    Field("AnswerMissing", &DoorTexts::AnswerMissing),
    Field("QuestionChangedMeanwhile", &DoorTexts::QuestionChangedMeanwhile),
    Field("AlreadyVoted", &DoorTexts::AlreadyVoted),
    Field("ThanksForVoting", &DoorTexts::ThanksForVoting),
    Field("SeeResults", &DoorTexts::SeeResults),
    Field("AnswerDiscarded", &DoorTexts::AnswerDiscarded),
    Field("MustAnswer", &DoorTexts::MustAnswer),
    Field("ScanningVoters", &DoorTexts::ScanningVoters),
    Field("NotVotedYourself", &DoorTexts::NotVotedYourself),
    Field("ResultsOfQuestion", &DoorTexts::ResultsOfQuestion),
    {"results attribution",
     [](const DoorTexts& t) {
       // The pieces around the name and the date are added up without either, as those take the
       // same room in both languages.
       return Cat({t.Asks, t.On, t.DateEnd});
     }},
    Field("UnknownAsks", &DoorTexts::UnknownAsks),
    // The share and the bar stand in fixed columns after it.
    Field("Votes", &DoorTexts::Votes, Budget::Exact),
    Field("NobodyVotedYet", &DoorTexts::NobodyVotedYet),
    Field("SecurityTooLow", &DoorTexts::SecurityTooLow),
    Field("PollFull", &DoorTexts::PollFull),
    Field("ThisIsQuestionNumber", &DoorTexts::ThisIsQuestionNumber),
    {"question form",
     [](const DoorTexts& t) {
       return Cat({t.WhatIsYourQuestion, t.UpToThreeLines});
     }},
    Field("QuestionCancelled", &DoorTexts::QuestionCancelled),
    Field("ShowYourName", &DoorTexts::ShowYourName),
    Field("OneVotePerCaller", &DoorTexts::OneVotePerCaller),
    Field("CallersMayAddAnswers", &DoorTexts::CallersMayAddAnswers),
    Field("MultiLineAnswers", &DoorTexts::MultiLineAnswers),
    // The German row runs on past column 80; the English one does not.
    {"answer form",
     [](const DoorTexts& t) {
       // The Row rule sets aside the German width here, so the English text is measured against 79
       // columns alone.
       return Cat({t.EnterUpTo15Answers, t.UpToThreeLines});
     },
     Budget::Row},
    Field("NeedTwoAnswers", &DoorTexts::NeedTwoAnswers),
    Field("SaveQuestion", &DoorTexts::SaveQuestion),
    Field("QuestionDiscarded", &DoorTexts::QuestionDiscarded),
    Field("QuestionSaved", &DoorTexts::QuestionSaved),
    // The entry fields stand right after these, in one column.
    Field("AskDaysToKeep", &DoorTexts::AskDaysToKeep, Budget::Exact),
    Field("AskLocalSysopName", &DoorTexts::AskLocalSysopName, Budget::Exact),
    Field("AskMinSecurity", &DoorTexts::AskMinSecurity, Budget::Exact),
    Field("DaysToKeepHint", &DoorTexts::DaysToKeepHint),
    Field("LocalSysopNameHint", &DoorTexts::LocalSysopNameHint),
    Field("StartTheDoorNow", &DoorTexts::StartTheDoorNow),
    Field("NoRecords", &DoorTexts::NoRecords),
    // Underlined with a rule of 16 lines.
    {"record heading",
     [](const DoorTexts& t) {
       // The sample numbers widen both languages by the same amount, so they can't tip the
       // comparison. They make the measured row look like the one on the screen.
       return Cat({t.RecordNumber, "99", t.Of, "99"});
     }},
    FieldName(0),
    FieldName(1),
    FieldName(2),
    FieldName(3),
    FieldName(4),
    FieldName(5),
    FieldName(6),
    Field("CreatedOn", &DoorTexts::CreatedOn),
    {"answers row",
     [](const DoorTexts& t) {
       // The samples are the highest values the row has to hold: 15 answers, and 65535, the most a
       // 16-bit vote count can reach.
       return Cat({t.AnswerChoices, "15, ", "65535", t.TimesAnswered});
     }},
    {"legend",
     [](const DoorTexts& t) {
       std::string legend;
       // Each word gets the same four columns for a blank and its bracketed key, so the languages
       // differ by their words alone. One long word is allowed if the legend as a whole stays
       // within the German one.
       for (std::string_view word : t.Legend) legend += Cat({" [x]", word});
       return legend;
     }},
    // The default key follows in the same column.
    Field("BrowserPrompt", &DoorTexts::BrowserPrompt, Budget::Exact),
    Field("AlreadyAtLast", &DoorTexts::AlreadyAtLast),
    Field("AlreadyAtFirst", &DoorTexts::AlreadyAtFirst),
    // 37 blanks wipe it with its entry.
    {"jump prompt",
     [](const DoorTexts& t) {
       return Cat({t.JumpToQuestion, "99"});
     }},
    Field("InvalidNumber", &DoorTexts::InvalidNumber),
    Field("LeaveItThen", &DoorTexts::LeaveItThen),
    Field("CreatedBy", &DoorTexts::CreatedBy),
    Field("NoVotes", &DoorTexts::NoVotes),
    {"browser results heading",
     [](const DoorTexts& t) {
       return Cat({t.BrowserResultsOf, "99", t.BrowserResultsEnd});
     }},
    Field("AnswerNumber", &DoorTexts::AnswerNumber, Budget::Exact),
    {"pack question",
     [](const DoorTexts& t) {
       // The no word is measured with the question because the answer appears behind it on the
       // same row.
       return Cat({t.ReallyPack, t.YesNo.NoWord});
     }},
    Field("DontPackThen", &DoorTexts::DontPackThen),
    // Wipes the pack question and its answer.
    Field("NothingMarked", &DoorTexts::NothingMarked, Budget::Exact),
};

// Each case is built from both tables and judged by its own rule. The German text is the reference
// and isn't checked itself, so a change to it moves the limit for its English twin.
TEST(TextsTest, EveryEnglishTextFitsTheRoomOfItsGermanTwin) {
  for (const WidthCase& c : kScreenTexts) {
    SCOPED_TRACE(c.Name);
    std::string german = c.Text(kGermanTexts), english = c.Text(kEnglishTexts);
    // A forgotten translation has width 0 and would pass the German rule and the Row rule, so
    // emptiness is tested separately.
    EXPECT_FALSE(english.empty());
    switch (c.Rule) {
      case Budget::German:
        EXPECT_LE(Width(english), Width(german)) << english;
        break;
      case Budget::Exact:
        // Too short is as wrong as too long here: a text one column short would pull whatever
        // follows out of its column.
        EXPECT_EQ(Width(english), Width(german)) << english;
        break;
      case Budget::Row:
        EXPECT_LE(Width(english), 79) << english;
        break;
    }
  }
}

// Log lines have no room to keep to on a screen, so these texts are tested for being present and
// not for their width, apart from the indent at the end.
TEST(TextsTest, EveryLogTextIsThereInEnglish) {
  for (auto member :
       {&DoorTexts::LogCreated, &DoorTexts::LogHeader, &DoorTexts::LogHeaderEnd,
        &DoorTexts::LogConfigMode, &DoorTexts::LogLocalMode, &DoorTexts::LogStarted,
        &DoorTexts::LogCreatedQuestion, &DoorTexts::LogWith, &DoorTexts::LogAnswers,
        &DoorTexts::LogQuestionLine, &DoorTexts::LogVotedFor, &DoorTexts::LogOnQuestion,
        &DoorTexts::LogOwnAnswerNumber, &DoorTexts::LogAddedTo, &DoorTexts::LogOwnAnswer,
        &DoorTexts::LogLeftMessage, &DoorTexts::LogEnded, &DoorTexts::BbsLogOnlineBefore,
        &DoorTexts::BbsLogOnlineAfter}) {
    EXPECT_FALSE((kEnglishTexts.*member).empty());
    EXPECT_FALSE((kGermanTexts.*member).empty());
  }
  // The question's further lines, indented by twelve blanks, stand under
  // its first.
  EXPECT_EQ(kEnglishTexts.LogQuestionLine.size(), 12u);
}

int Centre(int column, std::string_view text) {
  // Doubling keeps the result whole for even widths. Five columns from column 10 have their middle
  // at 12 and give 24; four columns from there have it at 11.5 and give 23.
  return 2 * column + Width(text) - 1;  // twice the middle column
}

TEST(TextsTest, PlacedTextsKeepTheScreensGeometry) {
  for (const DoorTexts* t : {&kGermanTexts, &kEnglishTexts}) {
    // Nothing runs past column 80.
    for (const PlacedText& p :
         {t->PressReturnAfterMessage, t->PlebsCanBeRemoved, t->NeedsAnsi, t->MerryChristmas,
          t->HappyNewYear, t->ProgrammersBirthday, t->ReallyLeave, t->PressReturnNoQuestions,
          t->PressEnterNoQuestions, t->NewQuestionText}) {
      // The last column a text covers is its first plus its width less one, so a text of 10
      // columns may start at column 71 at the latest.
      EXPECT_LE(p.Column + Width(p.Text) - 1, 80) << p.Text;
    }
    // The leave question's bar follows it, and both items fit the row.
    EXPECT_EQ(t->ReallyLeave.Column + Width(t->ReallyLeave.Text), t->LeaveBarColumn);
    // The bar's end is where its no item ends. With the bar at column 54, an offset of 5 and the
    // six columns of " NEIN ", that is 54 + 5 + 6 - 1 = 64.
    EXPECT_LE(t->LeaveBarColumn + t->YesNo.NoOffset + Width(t->YesNo.NoItem) - 1, 80);
    // The configuration's bars stand after their prompts.
    for (std::string_view prompt : {t->AskOneVoteOnly, t->AskUserAnswers, t->AskMultiLine}) {
      // For a prompt that starts in column 1, its width plus 1 is the first column after it. The
      // strict comparison keeps at least one blank there before the bar.
      EXPECT_LT(Width(prompt) + 1, t->ConfigBarColumn) << prompt;
    }
    // The yes item stops before the no item.
    EXPECT_LT(Width(t->YesNo.YesItem), t->YesNo.NoOffset);
  }
  // Centred texts keep their centre.
  const DoorTexts &de = kGermanTexts, &en = kEnglishTexts;
  for (auto member : {&DoorTexts::PressReturnAfterMessage, &DoorTexts::PlebsCanBeRemoved,
                      &DoorTexts::NeedsAnsi}) {
    const PlacedText &g = de.*member, &e = en.*member;
    EXPECT_EQ(g.Row, e.Row);
    // Centres are doubled, so a tolerance of 2 allows a shift of one whole column to either side.
    EXPECT_NEAR(Centre(e.Column, e.Text), Centre(g.Column, g.Text), 2) << e.Text;
  }
  // The menu: each entry centred about the column the German ones share,
  // on the same rows, without and over the screen file.
  for (size_t i = 0; i < de.Menu.size(); ++i) {
    // Entries are compared by position, so both tables must list the menu in the same order.
    const MenuItemText &g = de.Menu[i], &e = en.Menu[i];
    SCOPED_TRACE(e.Text);
    EXPECT_EQ(e.Row, g.Row);
    EXPECT_EQ(e.AnsRow, g.AnsRow);
    // A tolerance of 1 in doubled units is half a column, just enough for even widths. Nine
    // columns from column 33 give 74, dead centre; eight columns from there give 73 and still
    // pass. Anything further off fails.
    EXPECT_NEAR(Centre(e.Column, e.Text), 2 * 37, 1);
    EXPECT_NEAR(Centre(e.AnsColumn, e.Text), 2 * 38, 1);
    EXPECT_EQ(e.Text.front(), ' ');  // the space bar moves on, as in German
  }
}

TEST(TextsTest, TheKeysOfEachLanguageAreItsOwn) {
  for (const DoorTexts* t : {&kGermanTexts, &kEnglishTexts}) {
    // The key has to be the first letter of the word shown for it, in the same case, so a
    // translated word and its key must be changed together.
    EXPECT_EQ(t->YesNo.YesWord.front(), t->YesNo.YesKey);
    EXPECT_EQ(t->YesNo.NoWord.front(), t->YesNo.NoKey);
    const BrowserKeys& k = t->Keys;
    // These six letters share the browser's prompt with the digits 1 to 7, which stand for the
    // seven fields.
    std::string keys = {k.Results, k.Quit, k.Jump, k.Next, k.Previous, k.Pack};
    // The prompt names every key, each once among the fields' numbers.
    for (char key : keys) {
      EXPECT_NE(t->BrowserPrompt.find(key), std::string_view::npos) << key;
      // The first and last place of a character agree when it occurs once. A letter used for two
      // commands, or a digit used as a command, fails here.
      EXPECT_EQ(std::string("1234567" + keys).find(key), std::string("1234567" + keys).rfind(key));
    }
    // The legend's words start with their keys' letters (German packs "Daten").
    EXPECT_EQ(t->Legend[0][1], k.Quit);
    // Position 1 of a legend word holds the letter compared. The indexes tie the legend's order to
    // these commands, so moving a word means changing them as well.
    EXPECT_EQ(t->Legend[4][1], k.Jump);
    EXPECT_EQ(t->Legend[5][1], k.Results);
  }
  // The checks above would accept any consistent set of keys. These lines fix the actual letters,
  // so that a change to them is noticed.
  EXPECT_EQ(kEnglishTexts.YesNo.YesKey, 'Y');
  EXPECT_EQ(kEnglishTexts.ListKey, "L");
  EXPECT_EQ(kGermanTexts.ListKey, "A");
}

// Stored dates keep German month names whatever the language, and translation happens when they
// are shown. Dez, Mai and Okt change in English, while Mar reads the same in both. Text that holds
// no German month, such as "24 Dec 95", "gestern" or nothing at all, comes back as it was.
TEST(TextsTest, DatesAreStoredGermanAndShownInTheLanguage) {
  struct DateCase {
    std::string_view stored, german, english;
  };
  for (const DateCase& c : {DateCase{"24 Dez 95", "24 Dez 95", "24 Dec 95"},
                            DateCase{"01 Mai 26", "01 Mai 26", "01 May 26"},
                            DateCase{"03 Okt 99", "03 Okt 99", "03 Oct 99"},
                            DateCase{"05 Mar 96", "05 Mar 96", "05 Mar 96"},
                            DateCase{"24 Dec 95", "24 Dec 95", "24 Dec 95"},  // not German
                            DateCase{"gestern", "gestern", "gestern"}, DateCase{"", "", ""}}) {
    EXPECT_EQ(ShownDate(c.stored, kGermanTexts), c.german);
    EXPECT_EQ(ShownDate(c.stored, kEnglishTexts), c.english);
  }
}

TEST(TextsTest, TheSettingAndTheBbsLanguageNames) {
  // Case doesn't matter, but the value must match in full: "english" isn't accepted for "en" and
  // falls back to German, as do "fr" and an empty value. The first pair is spelt out because it
  // fixes the element type for the bare braces after it.
  for (auto [value, setting] : {std::pair{"", LanguageSetting::German},
                                {"de", LanguageSetting::German},
                                {"DE", LanguageSetting::German},
                                {"en", LanguageSetting::English},
                                {"En", LanguageSetting::English},
                                {"caller", LanguageSetting::Caller},
                                {"CALLER", LanguageSetting::Caller},
                                {"fr", LanguageSetting::German},
                                {"english", LanguageSetting::German}}) {
    EXPECT_EQ(LanguageSettingFromText(value), setting) << value;
  }
  // The name is matched by whole words, not by parts of them. "US-English" and "  english (UK)"
  // contain the word and count as English, while "Englishman" merely begins with it and gives
  // German. Names that match nothing, the empty one included, give German too.
  for (auto [name, language] : {std::pair{"English", Language::English},
                                {"ENGLISH", Language::English},
                                {"Englisch", Language::English},
                                {"  english (UK)", Language::English},
                                {"US-English", Language::English},
                                {"EN", Language::English},
                                {"British", Language::English},
                                {"Deutsch", Language::German},
                                {"German", Language::German},
                                {"Nederlands", Language::German},
                                {"Englishman", Language::German},
                                {"Default", Language::German},
                                {"", Language::German}}) {
    EXPECT_EQ(LanguageOfName(name), language) << name;
  }
}

TEST(TextsTest, UpperCopyTakesEightyCharactersAToZUpperCased) {
  // Just the letters a to z change. The umlaut bytes pass through as they are, so a comparison of
  // such copies still tells a small umlaut from a capital one.
  EXPECT_EQ(UpperCopy("abc xyz \x81\x84 1"), "ABC XYZ \x81\x84 1");
  // The copy is cut off after 80 characters, so two longer texts that differ only beyond that
  // point yield equal copies.
  EXPECT_EQ(UpperCopy(std::string(100, 'a')), std::string(80, 'A'));
}

}  // namespace
}  // namespace door
