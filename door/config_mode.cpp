// Configuration mode: the six settings asked at the local screen.
#include "door/config_mode.h"

#include <string>
#include <string_view>

#include "door/door_session.h"
#include "door/number_input.h"
#include "door/poll_files.h"
#include "door/screen_helpers.h"
#include "kit/terminal/services.h"
#include "platform/program_exit.h"

namespace door {

namespace {

// The prompt and a JA/NEIN bar on its row; Escape ends the program.
uint8_t AskJaNein(std::string_view prompt, int row) {
  kit::Write(prompt);
  if (RunMenuBar(FillJaNeinBar(54, 59, row), Session.MenuChoice) == 0) kit::EndProgram(0);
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
  Settings = SettingsRecord{};
  CreateSettingsFile();
  DeleteVoterFiles();

  DrawTitleBar(true);
  kit::WriteLine();
  HideCursor();
  Settings.OneVoteAllowed = AskJaNein("Duerfen Ihre User nur einmal pro Frage antworten? ", 5);
  SetColours(kBlack, kLightGrey);
  kit::WriteLine();
  kit::WriteLine();
  Settings.UserAnswersAllowed = AskJaNein("Duerfen User eigene Antworten auf Fragen eingeben? ", 7);
  SetColours(kBlack, kLightGrey);
  kit::WriteLine();
  kit::WriteLine();
  Settings.MultiLineAllowed = AskJaNein("Mehrzeilige Fragen & Antworten erlauben? ", 9);

  std::string days = AskText("Wieviele Tage soll eine Frage im System bleiben ?    ",
                             "  (0 fuer unbeschraenkt -> Loeschen nur manuell)", 2);
  Settings.DaysToKeep = static_cast<uint8_t>(NumberFromEntry(days) & 0xFF);
  Settings.LocalSysopName = AskText("Wie soll der lokale SysOpName lauten ?              ",
                                    "   Beispiel : 'SYSOP LOKAL'", 20);
  std::string security = AskText("Minimaler Security-Level um eine Frage zu erstellen? ", "", 5);
  Settings.MinSecurity = static_cast<int16_t>(NumberFromEntry(security) & 0xFFFF);

  WriteSettings();
  CreateQuestionFile();
  platform::CheckIo(PollFiles.QuestionFile.Close());
  kit::WriteLine();
  platform::CheckIo(PollFiles.SettingsFile.Close());
  kit::WriteLine();

  if (Session.FirstRunSetup) {
    kit::SetForeground(kWhite);
    kit::Write(" Sie koennen das Programm jetzt durch die Eingabe von \"PLEBISC.EXE\" starten.");
  }
  kit::Write(std::string(9, ' '));
  FadeOutAndEnd(kConfigBanner, kit::WhereColumn(), kit::WhereRow());
}

}  // namespace door
