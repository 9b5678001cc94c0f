// The door's own process-wide state: its mode and languages, the vote in
// progress, the helpers' bars and keys, the open log. Where its files live
// is the poll-file layer's to say (DataDirectory, poll_files.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "door/language.h"
#include "platform/file.h"

namespace door {

// A selector bar as its user fills it before each use.
struct MenuBarRecord {
  std::array<std::string, 10> Items;  // String[50] each
  std::array<uint8_t, 10> ItemX{};
  std::array<uint8_t, 10> ItemY{};
  uint8_t ItemCount = 0;
  bool HotkeyEnds = false;  // a matching hotkey ends the bar at once
};

struct DoorSessionState {
  std::string CommandParam;  // the last command-line parameter, upper-cased
  bool LocalMode = false;
  bool FirstRunSetup = false;
  bool UseAnsScreen = false;
  // The language of the screens, and the one of the logs, which a poll
  // keeps for all its callers.
  Language ScreenLanguage = Language::German;
  Language LogLanguage = Language::German;
  bool LanguageOfCaller = false;  // a BBS call speaks the caller's BBS language

  // The vote in progress.
  int QuestionNo = 0;        // the chosen question, 1-based
  int AnswerChoice = 0;      // the chosen answer; 99 is an own answer
  int NewAnswerNo = 0;       // the slot an own answer goes into
  std::string InputText;     // the last entry at the answer prompt, upper-cased
  bool NoQuestions = false;  // the question list found no question
  char KeyEnter = 13;
  char KeyBackspace = 8;
  char KeyDelete = 127;
  char KeyKillLine = '|';
  char KeyTab = 9;

  // Screen and input helpers.
  MenuBarRecord MenuBar;
  uint8_t MenuChoice = 0;         // main menu and configuration bars: start item and result
  uint8_t LeaveChoice = 0;        // the leave question's bar
  bool EditShowQuestion = false;  // show the question's line 1 until the first key
  bool EditShowCreator = false;   // show the question's creator until the first key
  char LastKey = 0;

  // Today's seasonal greetings (BBS calls only).
  bool ChristmasEve = false;
  bool NewYearsEve = false;
  bool ProgrammerBirthday = false;

  // The line about a damaged journal the start's recovery moved aside, for
  // the BBS log once the call has begun.
  std::string JournalNotice;

  // The activity log "Plebisc.log", open for appending from its opening
  // until the caller leaves.
  platform::File LogFile;
};

extern DoorSessionState Session;

void ResetDoorSession();

}  // namespace door
