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
#include "door/texts.h"
#include "door/voting.h"
#include "kit/terminal/services.h"
#include "platform/file.h"

namespace door {

namespace {

bool AnsScreenExists() {
  return platform::FileReadable(DataDirectory() + "PLEBISC.ANS");
}

// The kit's search for the screen file; where it finds none, the file in the
// data directory that made the menu take this layout.
void ShowScreenFile() {
  if (kit::ShowDisplayFile("PLEBISC", "", 0) == 1) {
    kit::ShowDisplayFile(DataDirectory() + "PLEBISC.ANS", "", 0);
  }
}

void FillMenuBar(bool overAnsScreen) {
  MenuBarRecord& bar = Session.MenuBar;
  // The bar record is shared, so it is reset whole; otherwise items or flags of an earlier use
  // could remain.
  bar = MenuBarRecord{};
  const auto& entries = Texts().Menu;
  // The bar has room for 10 items, so the menu texts must not outgrow that.
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuItemText& e = entries[i];
    bar.Items[i] = e.Text;
    bar.ItemX[i] = overAnsScreen ? e.AnsColumn : e.Column;
    bar.ItemY[i] = overAnsScreen ? e.AnsRow : e.Row;
  }
  bar.ItemCount = static_cast<uint8_t>(entries.size());
  bar.HotkeyEnds = true;
}

[[noreturn]] void EndFromMenu() {
  DrawTitleBar(true);
  kit::SetForeground(kWhite);
  kit::WriteLine();
  kit::Write(Texts().Ended);
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine();
  kit::EndProgram(0);
}

[[noreturn]] void SayGoodbye() {
  kit::ClearScreen();
  kit::SetForeground(kBlue);
  kit::Write(std::string(78, kLineChar));
  // The lines in rows 1 and 4 frame the two texts pulsed in rows 2 and 3.
  kit::MoveCursor(1, 4);
  kit::Write(std::string(78, kLineChar));
  PulseText(Texts().ThanksForUsing, 1, 2, false, false);
  PulseText(std::string(Texts().ReturningTo) + kit::BbsName(), 1, 3, false, false);
  kit::WriteLine();
  ShowCursor();
  // Closes the entry that RunBbsCallStart began in the BBS log; a local run has none.
  if (!Session.LocalMode) kit::WriteLog(LogTexts().BbsLogEnded);
  kit::EndProgram(0);
}

}  // namespace

void RunMainMenuPass() {
  // Once set, the flag is not cleared here, so later passes keep the layout without looking for
  // the file again.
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
  // Session.MenuChoice supplies the start item and takes the result, so the next pass can begin on
  // the item last used. Case 0 needs no break because EndFromMenu does not return.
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
  const DoorTexts& texts = Texts();
  // The file is looked for again here instead of relying on UseAnsScreen, and the result decides
  // the row, the colour and whether the question is wiped afterwards.
  bool overAnsScreen = !Session.LocalMode && AnsScreenExists();
  int row = overAnsScreen ? texts.LeaveRowOverAns : texts.ReallyLeave.Row;
  kit::MoveCursor(texts.ReallyLeave.Column, row);
  kit::SetBackground(kBlack);
  kit::SetForeground(overAnsScreen ? kLightCyan : kLightGrey);
  kit::Write(texts.ReallyLeave.Text);

  // LeaveChoice is separate from MenuChoice, so answering here does not move the main menu's
  // selection. Escape ends the program at once, item 2 returns to the menu, and item 1 goes on to
  // the message.
  switch (RunMenuBar(FillYesNoBar(texts.LeaveBarColumn, row), Session.LeaveChoice)) {
    case 0:
      kit::EndProgram(0);
    case 2:
      kit::SetBackground(kBlack);
      // Over the screen file nothing is wiped, as the next menu pass shows that file again.
      if (!overAnsScreen) {
        kit::MoveCursor(1, texts.ReallyLeave.Row);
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
  kit::WriteLine(texts.MessageForNextCaller);
  kit::Write(">");
  // 78 is the length of the LastMessage field, so nothing typed is cut off when it is stored.
  std::string message = EditAtCursor(78);
  // Other nodes may have changed the settings meanwhile: only the message
  // is replaced in the record as the file holds it now.
  WriteLastMessage(message);
  // An empty message has still replaced the previous one in the settings; it is only left out of
  // the log.
  if (!message.empty()) LogTimed(std::string(LogTexts().LogLeftMessage) + "\"" + message + "\"");
  // Has to follow the message's log line, which needs the log open, and precede SayGoodbye, which
  // does not return.
  CloseActivityLog();
  SayGoodbye();
}

}  // namespace door
