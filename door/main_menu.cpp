// The main menu and leaving the door.
#include "door/main_menu.h"

#include <string>

#include "door/activity_log.h"
#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/question_creation.h"
#include "door/question_list.h"
#include "door/results.h"
#include "door/screen_helpers.h"
#include "door/voting.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

struct MenuEntry {
  const char* Text;
  uint8_t X, Y;        // without the screen file
  uint8_t AnsX, AnsY;  // over the screen file
};

constexpr MenuEntry kMenuEntries[] = {
    {" Stimme abgeben ", 29, 9, 30, 16},
    {" Fragen auflisten ", 28, 10, 29, 17},
    {" Ergebnisse anzeigen ", 27, 11, 28, 18},
    {" Eigene Frage eingeben ", 26, 12, 27, 19},
    {" Zur Mailbox zurueckkehren ", 24, 13, 25, 20},
};

bool AnsScreenExists() {
  return FileExists(Session.DataDir + "PLEBISC.ANS");
}

// The kit's search for the screen file; where it finds none, the file in the
// data directory that made the menu take this layout.
void ShowScreenFile() {
  if (kit::ShowDisplayFile("PLEBISC", "", 0) == 1) {
    kit::ShowDisplayFile(Session.DataDir + "PLEBISC.ANS", "", 0);
  }
}

void FillMenuBar(bool overAnsScreen) {
  MenuBarRecord& bar = Session.MenuBar;
  bar = MenuBarRecord{};
  for (int i = 0; i < 5; ++i) {
    const MenuEntry& e = kMenuEntries[i];
    bar.Items[i] = e.Text;
    bar.ItemX[i] = overAnsScreen ? e.AnsX : e.X;
    bar.ItemY[i] = overAnsScreen ? e.AnsY : e.Y;
  }
  bar.ItemCount = 5;
  bar.HotkeyEnds = true;
}

[[noreturn]] void EndFromMenu() {
  DrawTitleBar(true);
  kit::SetForeground(kWhite);
  kit::WriteLine();
  kit::Write("Plebiscan v1.0b3 beendet");
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine();
  kit::EndProgram(0);
}

[[noreturn]] void SayGoodbye() {
  kit::ClearScreen();
  kit::SetForeground(kBlue);
  kit::Write(std::string(78, kLineChar));
  kit::MoveCursor(1, 4);
  kit::Write(std::string(78, kLineChar));
  PulseText("Vielen Dank fuer die Benutzung von Plebiscan v1.0b3 !", 1, 2, false, false);
  PulseText("Kehre nun zurueck zur " + kit::BbsName(), 1, 3, false, false);
  kit::WriteLine();
  ShowCursor();
  if (!Session.LocalMode) kit::WriteLog(">> Plebiscan beendet <<");
  kit::EndProgram(0);
}

}  // namespace

void RunMainMenuPass() {
  if (!Session.LocalMode && !Session.UseAnsScreen && AnsScreenExists()) {
    Session.UseAnsScreen = true;
  }
  if (!Session.UseAnsScreen) DrawTitleBar(true);
  kit::MoveCursor(1, 4);
  SetColours(kBlack, kLightGrey);
  HideCursor();
  if (!Session.UseAnsScreen) DrawSystemLine();
  FillMenuBar(Session.UseAnsScreen);
  if (Session.UseAnsScreen) ShowScreenFile();
  switch (RunMenuBar(Session.MenuBar, Session.MenuChoice)) {
    case 0:
      EndFromMenu();
    case 1:
      RunVoting();
      break;
    case 2:
      ListQuestions(ListForm::Menu);
      break;
    case 3:
      RunResultsView();
      break;
    case 4:
      CreateQuestion();
      break;
    case 5:
      LeaveDoor();
      break;
  }
}

void LeaveDoor() {
  bool overAnsScreen = !Session.LocalMode && AnsScreenExists();
  int row = overAnsScreen ? 22 : 16;
  kit::MoveCursor(17, row);
  kit::SetBackground(kBlack);
  kit::SetForeground(overAnsScreen ? kLightCyan : kLightGrey);
  kit::Write("Moechten Sie Plebiscan wirklich verlassen ? ");

  switch (RunMenuBar(FillJaNeinBar(61, 66, row), Session.LeaveChoice)) {
    case 0:
      kit::EndProgram(0);
    case 2:
      kit::SetBackground(kBlack);
      if (!overAnsScreen) {
        kit::MoveCursor(1, 16);
        kit::Write(std::string(98, ' '));
      }
      return;
    default:
      break;
  }

  if (!overAnsScreen) kit::WriteLine();
  ShowCursor();
  kit::WriteLine();
  SetColours(kBlack, kLightGrey);
  kit::WriteLine("     Moeglichkeit zum Eingeben einer Nachricht an den naechsten Benutzer :");
  kit::Write(">");
  std::string message = EditAtCursor(78);
  // Other nodes may have changed the settings meanwhile: only the message
  // is replaced in the record as the file holds it now.
  WriteLastMessage(message);
  if (!message.empty()) LogTimed(" Hinterliess Nachricht: \"" + message + "\"");
  CloseActivityLog();
  SayGoodbye();
}

}  // namespace door
