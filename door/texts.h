// Everything the door itself writes, to the caller, on the sysop's screen,
// in its activity log and in the BBS's log, as one table per language
// (texts_de.cpp, texts_en.cpp). Each entry is named after what it says. The
// keys that answer a text and the columns a screen lays out from a text
// belong to the table too, so each language keeps every screen's geometry.
// Texts are CP437 bytes; leading and trailing blanks are part of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/language.h"

namespace door {

// A text shown at a fixed place of the screen.
struct PlacedText {
  std::string_view Text;
  uint8_t Column = 1;
  uint8_t Row = 1;
};

// A main menu entry and where it stands, without and over the screen file.
struct MenuItemText {
  std::string_view Text;
  uint8_t Column = 1, Row = 1;
  uint8_t AnsColumn = 1, AnsRow = 1;
};

// The answers of a yes/no question: the two items of a selector bar (the
// second one NoOffset columns after the first), the keys of the key prompt
// and the words it writes for them.
struct YesNoText {
  std::string_view YesItem, NoItem;
  uint8_t NoOffset = 0;
  char YesKey = 0, NoKey = 0;
  std::string_view YesWord, NoWord;
};

// The sysop browser's action keys (its fields are 1 to 7 in every
// language); its legend and prompt name the same letters.
struct BrowserKeys {
  char Results = 0, Quit = 0, Jump = 0, Next = 0, Previous = 0, Pack = 0;
};

struct DoorTexts {
  // Banners and dates.
  std::string_view TitleBanner;     // the title bar's row 2, 71 characters
  std::string_view ConfigBanner;    // fades out after configuration, 59
  std::string_view DropFileBanner;  // fades out on the missing-drop-file screen, 61
  std::array<std::string_view, 12> MonthNames;
  YesNoText YesNo;
  PlacedText PressReturnAfterMessage;  // under the last caller's message
  std::string_view PressReturn;        // at the end of the results
  std::string_view PressEnter;         // after the browser's results

  // Start-up.
  PlacedText PlebsCanBeRemoved;
  std::string_view LocalModeLabel;  // also stands for the BBS's name in a local run
  std::string_view WhichNameToUse;  // the entry field follows it
  std::string_view LastVoterSaid;

  // The BBS call start and the BBS's log.
  std::string_view CannotFind;  // "EXITINFO.BBS" follows, then InThisDirectory
  std::string_view DropFileName;
  std::string_view InThisDirectory;
  std::string_view ForALocalStart;  // the local start's command follows, then Enter
  std::string_view LocalStartCommand;
  std::string_view EnterIt;
  std::string_view DropFileMissingNotice;  // the sysop's one line
  PlacedText NeedsAnsi;
  std::string_view BackTo;    // the BBS's name follows
  PlacedText MerryChristmas;  // the sysop's name follows
  PlacedText HappyNewYear;
  PlacedText ProgrammersBirthday;
  std::string_view UserIsVoting;  // the activity text for the BBS
  std::string_view BbsLogStarted;
  std::string_view BbsLogStartedBeforeRefusal;
  std::string_view BbsLogNoAnsi;
  std::string_view BbsLogEndedAfterRefusal;
  std::string_view BbsLogOnlineBefore;  // the caller's name follows
  std::string_view BbsLogOnlineAfter;
  std::string_view BbsLogEnded;

  // The main menu and leaving.
  std::array<MenuItemText, 5> Menu;  // vote, list, results, own question, back to the BBS
  std::string_view RunningOn;        // the BBS's name follows
  std::string_view Ended;            // after Escape in the menu
  PlacedText ReallyLeave;            // its row over the screen file is LeaveRowOverAns
  uint8_t LeaveRowOverAns = 22;
  uint8_t LeaveBarColumn = 61;
  std::string_view MessageForNextCaller;
  std::string_view ThanksForUsing;
  std::string_view ReturningTo;  // the BBS's name follows

  // The question list.
  std::string_view NoQuestionsYet;
  PlacedText PressReturnNoQuestions;
  std::string_view QuestionsAskedSoFar;
  std::string_view GoOnWithReturn;

  // Voting.
  PlacedText PressEnterNoQuestions;
  std::string_view WhichQuestionBefore;  // the question count follows
  std::string_view WhichQuestionAfter;
  std::string_view ListKey;           // the entry that lists the questions again
  std::string_view ChooseYourAnswer;  // ruled underneath with as many lines
  std::string_view AsksOn;            // after the creator's name, the date follows
  std::string_view UnknownAsksOn;
  std::string_view DateEnd;           // after the date
  std::string_view OtherOwnAnswer;    // after "99."
  std::string_view YourChoiceBefore;  // the answer count follows
  std::string_view YourChoiceQuit;
  std::string_view QuestionMissing;
  std::string_view QuestionMissingInResults;
  std::string_view AnswerMissing;
  std::string_view QuestionChangedMeanwhile;
  std::string_view AlreadyVoted;
  std::string_view ThanksForVoting;
  std::string_view SeeResults;
  std::string_view AnswerDiscarded;
  std::string_view MustAnswer;
  std::string_view ScanningVoters;
  std::string_view NotVotedYourself;

  // Results.
  std::string_view ResultsOfQuestion;  // the number follows, two columns
  std::string_view Asks;               // the creator's name follows, then On and the date
  std::string_view On;
  std::string_view UnknownAsks;
  std::string_view Votes;  // between the count and the share; the bar's column depends on it
  std::string_view NobodyVotedYet;
  // The results as a web page (pollfile bulletin --html): its title, the
  // language tag of its html element and its table's column heads.
  std::string_view PageTitle;
  std::string_view PageLanguage;
  std::string_view VotesColumn, ShareColumn, AnswerColumn;

  // Question creation.
  std::string_view SecurityTooLow;
  std::string_view PollFull;
  std::string_view ThisIsQuestionNumber;
  std::string_view WhatIsYourQuestion;
  std::string_view UpToThreeLines;
  std::string_view QuestionCancelled;
  std::string_view ShowYourName;
  std::string_view OneVotePerCaller;
  std::string_view CallersMayAddAnswers;
  std::string_view MultiLineAnswers;
  std::string_view EnterUpTo15Answers;
  std::string_view NeedTwoAnswers;
  std::string_view SaveQuestion;
  std::string_view QuestionDiscarded;
  std::string_view QuestionSaved;

  // Configuration.
  std::string_view AskOneVoteOnly;  // the yes/no bar stands at ConfigBarColumn
  std::string_view AskUserAnswers;
  std::string_view AskMultiLine;
  uint8_t ConfigBarColumn = 54;
  std::string_view AskDaysToKeep;  // each entry field follows its prompt
  std::string_view DaysToKeepHint;
  std::string_view AskLocalSysopName;
  std::string_view LocalSysopNameHint;
  std::string_view AskMinSecurity;
  std::string_view StartTheDoorNow;

  // The sysop browser.
  BrowserKeys Keys;
  std::string_view NoRecords;
  std::string_view RecordNumber;  // the number follows, then Of and the count
  std::string_view Of;
  std::array<std::string_view, 7> FieldNames;  // " Frage ... : ", each as wide as the others
  std::string_view CreatedOn;                  // between the creator and the date
  std::string_view AnswerChoices;              // the count, a comma and the votes follow
  std::string_view TimesAnswered;
  std::array<std::string_view, 6> Legend;  // Quit, Pack, Next, Previous, Jump, Results
  std::string_view BrowserPrompt;          // the default key (Next) follows, under the cursor
  std::string_view AlreadyAtLast;
  std::string_view AlreadyAtFirst;
  std::string_view JumpToQuestion;
  std::string_view InvalidNumber;
  PlacedText NewQuestionText;
  std::string_view LeaveItThen;
  std::string_view CreatedBy;
  std::string_view NoVotes;
  std::string_view BrowserResultsOf;  // the number follows, then BrowserResultsEnd
  std::string_view BrowserResultsEnd;
  std::string_view AnswerNumber;
  std::string_view ReallyPack;
  std::string_view DontPackThen;
  std::string_view NothingMarked;

  // The activity log.
  std::string_view LogCreated;  // after the date and time of the log's first line
  std::string_view LogHeader;   // the date follows, then LogHeaderEnd
  std::string_view LogHeaderEnd;
  std::string_view LogConfigMode;
  std::string_view LogLocalMode;
  std::string_view LogStarted;          // after the caller's name
  std::string_view LogCreatedQuestion;  // the number follows, then With
  std::string_view LogWith;             // the answer count follows, then Answers
  std::string_view LogAnswers;
  std::string_view LogQuestionLine;
  std::string_view LogVotedFor;  // the answer follows, then OnQuestion
  std::string_view LogOnQuestion;
  std::string_view LogOwnAnswerNumber;  // the answer follows, then AddedTo
  std::string_view LogAddedTo;
  std::string_view LogOwnAnswer;
  std::string_view LogLeftMessage;
  std::string_view LogEnded;
};

extern const DoorTexts kGermanTexts;
extern const DoorTexts kEnglishTexts;

const DoorTexts& TextsOf(Language language);

// The table of what the door shows (the caller's or the sysop's screen), and
// the one of the activity log and the BBS's log, which stays one language
// for every caller of a poll.
const DoorTexts& Texts();
const DoorTexts& LogTexts();

// A date in the stored form ("24 Dez 95", German month names whatever the
// language) as the screen shows it; anything else stays as it is.
std::string ShownDate(std::string_view stored, const DoorTexts& texts);

// The first 80 characters, a to z upper-cased: an entry or a command-line
// parameter as the door compares it with its keys and keywords.
std::string UpperCopy(std::string_view text);

// PLEBISCAN_LANGUAGE: de, en or caller, in any case; unset, empty or
// anything else is de.
enum class LanguageSetting : uint8_t { German, English, Caller };
LanguageSetting LanguageSettingFromText(std::string_view value);

// The door's language for a RemoteAccess language record's name: English
// for names whose first word is English (or Englisch, EN, ENG, US, UK,
// American, British), German for every other name.
Language LanguageOfName(std::string_view name);

}  // namespace door
