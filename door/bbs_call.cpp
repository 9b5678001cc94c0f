// The BBS call start. Without the drop file there is no caller to serve:
// the sysop is told how to start a local run instead.
#include "door/bbs_call.h"

#include <string>
#include <string_view>

#include "door/door_session.h"
#include "door/screen_helpers.h"
#include "door/voting.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

[[noreturn]] void ShowMissingDropFile() {
  NoticePage();
  kit::MoveCursor(2, 5);
  kit::SetForeground(kGreen);
  kit::Write("Kann ");
  kit::SetForeground(kLightGreen);
  kit::Write("EXITINFO.BBS ");
  kit::SetForeground(kGreen);
  kit::Write("nicht im Verzeichnis finden");
  kit::WriteLine();
  kit::Write(" Fuer den Lokalstart ");
  kit::SetForeground(kLightGreen);
  kit::Write("\"PLEBISC /LOCAL\"");
  kit::SetForeground(kGreen);
  kit::Write(" eingeben.");
  FadeOutAndEnd(kDropFileBanner, 9, 9);
}

void DrawBoxLine(int row, char left, char right) {
  kit::MoveCursor(1, row);
  kit::Write(std::string_view(&left, 1));
  kit::MoveCursor(2, row);
  kit::Write(std::string(78, kLineChar));
  kit::MoveCursor(80, row);
  kit::Write(std::string_view(&right, 1));
}

// Each character with a click; lower-case letters in yellow.
void TypeOut(std::string_view text, int x, int y) {
  kit::MoveCursor(x, y);
  for (char c : text) {
    kit::KitSound(550);
    kit::KitDelay(10);
    kit::KitNoSound();
    kit::SetBackground(kBlue);
    kit::SetForeground(c >= 'a' && c <= 'z' ? kYellow : kWhite);
    kit::Write(std::string_view(&c, 1));
    kit::KitDelay(20);
  }
}

void DrawGreetingScreen() {
  kit::ClearScreen();
  kit::SetBackground(kBlue);
  kit::SetForeground(kLightRed);
  DrawBoxLine(5, '\xDA', '\xBF');  // ┌ ┐
  kit::MoveCursor(1, 6);
  while (kit::WhereRow() < 20) kit::Write(" ");
  DrawBoxLine(20, '\xC0', '\xD9');  // └ ┘
  const std::string& sysop = kit::SysopName();
  if (Session.ChristmasEve) TypeOut("Frohe Weihnachten und alles Gute, " + sysop, 17, 10);
  if (Session.NewYearsEve) TypeOut("Frohes neues Jahr und alles Gute, " + sysop, 17, 10);
  if (Session.ProgrammerBirthday) {
    TypeOut("Heute hat der Programmierer Geburtstag - alles gute von " + sysop, 8, 10);
  }
}

}  // namespace

void RefuseCallerWithoutAnsi() {
  DrawTitleBar(false);
  kit::MoveCursor(16, 10);
  kit::Write("Sorry, diese Door benoetigt ANSI-Darstellung");
  kit::KitDelay(1000);
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine();
  kit::Write("Zurueck zur " + kit::BbsName());
  kit::WriteLog(">> Plebiscan gestartet   <<");
  kit::WriteLog(">> User konnte kein Ansi <<");
  kit::WriteLog(">> Plebiscan beendet     <<");
  kit::EndProgram(1);
}

void ShowSeasonalGreetings() {
  DateText();
  const TodayRecord& today = Session.Today;
  Session.ChristmasEve = today.Month == 12 && today.Day == 24;
  Session.NewYearsEve = today.Month == 12 && today.Day == 31;
  Session.ProgrammerBirthday = today.Month == 6 && today.Day == 12;
  if (Session.ChristmasEve || Session.NewYearsEve || Session.ProgrammerBirthday) {
    DrawGreetingScreen();
  }
  Session.ChristmasEve = Session.NewYearsEve = Session.ProgrammerBirthday = false;
  kit::SetBackground(kBlack);
}

void RunBbsCallStart() {
  if (!kit::FindDropFile()) {
    kit::SysopNotice("Kann EXITINFO.BBS nicht im Verzeichnis finden");
    ShowMissingDropFile();
  }
  kit::StartDoor();
  kit::ShowStatusPage(kit::kStatusPageOff);
  kit::SetDoorRunning(true);
  kit::FreeSysopKey(kScanUp);
  kit::FreeSysopKey(kScanDown);
  kit::WriteUserDoes("User verhaelt sich demokratisch und ist im Plebiscan");
  if (!kit::CallerHasAnsi()) RefuseCallerWithoutAnsi();
  ShowSeasonalGreetings();
  kit::WriteLog(">> Plebiscan gestartet    <<");
  if (!Session.JournalNotice.empty()) kit::WriteLog(Session.JournalNotice);
  kit::WriteLog(">> " + kit::UserName() + " online <<");
  if (Session.CommandParam == "/FORCE") RunForcedVoting();
}

}  // namespace door
