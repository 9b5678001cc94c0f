// Configuration mode: the six settings asked at the local screen.
#include "door/config_mode.h"

#include <string>
#include <string_view>

#include "door/door_session.h"
#include "door/number_input.h"
#include "door/poll_files.h"
#include "door/screen_helpers.h"
#include "door/texts.h"
#include "kit/terminal/services.h"
#include "platform/program_exit.h"

namespace door {

namespace {

// The prompt and a yes/no bar on its row; Escape ends the program.
uint8_t AskYesNoBar(std::string_view prompt, int row) {
  kit::Write(prompt);
  // A result of 0 is Escape. Otherwise Session.MenuChoice holds the chosen item: 1 is yes and is
  // stored as 1, 2 is no and is stored as 0.
  if (RunMenuBar(FillYesNoBar(Texts().ConfigBarColumn, row), Session.MenuChoice) == 0) {
    kit::EndProgram(0);
  }
  return Session.MenuChoice == 1 ? 1 : 0;
}

// A prompt with the line editor right after it and an optional hint on the
// next row.
std::string AskText(std::string_view prompt, std::string_view hint, int maxLen) {
  ShowCursor();
  SetColours(kBlack, kLightGrey);
  kit::WriteLine();
  kit::WriteLine();
  kit::Write(prompt);
  // The position is taken before the hint is written, because the hint moves the cursor to the
  // next row while the entry belongs right after the prompt.
  int column = kit::WhereColumn();
  int row = kit::WhereRow();
  if (!hint.empty()) {
    kit::WriteLine();
    kit::Write(hint);
  }
  std::string entry = EditLine(column, row, maxLen);
  kit::WriteLine();
  ShowCursor();
  return entry;
}

}  // namespace

void RunConfigMode() {
  const DoorTexts& texts = Texts();
  Settings = SettingsRecord{};
  CreateSettingsFile();
  // Voter files are found by question number alone, so one left behind would count its names as
  // voters on a new question with that number.
  DeleteVoterFiles();

  DrawTitleBar(true);
  kit::WriteLine();
  HideCursor();
  // The bar rows 5, 7 and 9 are fixed and have to match the prompts, which the two line ends after
  // each answer move down by two rows. Changing either means changing both.
  Settings.OneVoteAllowed = AskYesNoBar(texts.AskOneVoteOnly, 5);
  SetColours(kBlack, kLightGrey);
  kit::WriteLine();
  kit::WriteLine();
  Settings.UserAnswersAllowed = AskYesNoBar(texts.AskUserAnswers, 7);
  SetColours(kBlack, kLightGrey);
  kit::WriteLine();
  kit::WriteLine();
  Settings.MultiLineAllowed = AskYesNoBar(texts.AskMultiLine, 9);

  std::string days = AskText(texts.AskDaysToKeep, texts.DaysToKeepHint, 2);
  // Two characters give at most 99, which fits the byte; an entry that is no number gives 0.
  Settings.DaysToKeep = static_cast<uint8_t>(NumberFromEntry(days) & 0xFF);
  // The limit of 20 is the length of this field in the settings record.
  Settings.LocalSysopName = AskText(texts.AskLocalSysopName, texts.LocalSysopNameHint, 20);
  std::string security = AskText(texts.AskMinSecurity, "", 5);
  Settings.MinSecurity = static_cast<int16_t>(NumberFromEntry(security) & 0xFFFF);

  // Writes through the settings file that CreateSettingsFile opened above, so it has to come
  // before that file is closed.
  WriteSettings();
  CreateQuestionFile();
  platform::CheckIo(PollFiles.QuestionFile.Close());
  kit::WriteLine();
  platform::CheckIo(PollFiles.SettingsFile.Close());
  kit::WriteLine();

  if (Session.FirstRunSetup) {
    kit::SetForeground(kWhite);
    kit::Write(texts.StartTheDoorNow);
  }
  kit::Write(std::string(9, ' '));
  // The banner position is read after the nine blanks, so it starts right behind them.
  FadeOutAndEnd(texts.ConfigBanner, kit::WhereColumn(), kit::WhereRow());
}

}  // namespace door
