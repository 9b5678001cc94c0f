// The BBS call start. Without the drop file there is no caller to serve:
// the sysop is told how to start a local run instead.
#include "door/bbs_call.h"

#include <string>
#include <string_view>
#include <vector>

#include "door/date_and_time.h"
#include "door/door_session.h"
#include "door/screen_helpers.h"
#include "door/texts.h"
#include "door/voting.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

// Ends the program by way of FadeOutAndEnd, so the caller needs no return path. Running text is
// green; the file name and the command to type are light green, which is why the colour changes
// between the pieces.
[[noreturn]] void ShowMissingDropFile() {
  const DoorTexts& texts = Texts();
  NoticePage();
  kit::MoveCursor(2, 5);
  kit::SetForeground(kGreen);
  kit::Write(texts.CannotFind);
  kit::SetForeground(kLightGreen);
  kit::Write(texts.DropFileName);
  kit::SetForeground(kGreen);
  kit::Write(texts.InThisDirectory);
  kit::WriteLine();
  kit::Write(texts.ForALocalStart);
  kit::SetForeground(kLightGreen);
  kit::Write(texts.LocalStartCommand);
  kit::SetForeground(kGreen);
  kit::Write(texts.EnterIt);
  FadeOutAndEnd(texts.DropFileBanner, 9, 9);
}

// Corners go in columns 1 and 80 with 78 line characters between them, so a line fills an
// 80-column row exactly. Each corner is a single char without a terminating zero, hence the
// string_view of length 1.
void DrawBoxLine(int row, char left, char right) {
  kit::MoveCursor(1, row);
  kit::Write(std::string_view(&left, 1));
  kit::MoveCursor(2, row);
  kit::Write(std::string(78, kLineChar));
  kit::MoveCursor(80, row);
  kit::Write(std::string_view(&right, 1));
}

// Each character with a click; lower-case letters in yellow. The sysop's
// name follows the greeting.
void TypeOut(const PlacedText& greeting, const std::string& sysop) {
  std::string text = std::string(greeting.Text) + sysop;
  kit::MoveCursor(greeting.Column, greeting.Row);
  // Each character costs 10 delay units with the tone on and 20 after it, so a text of 20
  // characters takes 600.
  for (char c : text) {
    kit::KitSound(550);
    kit::KitDelay(10);
    kit::KitNoSound();
    kit::SetBackground(kBlue);
    // Only ASCII a to z turn yellow; capitals, digits, blanks and bytes above 127 stay white.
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
  // The blanks start at row 6 and rely on the cursor wrapping at the end of a row. On 80 columns,
  // rows 6 to 19 take 14 * 80 = 1120 blanks, which paints the inside of the box blue.
  kit::MoveCursor(1, 6);
  while (kit::WhereRow() < 20) kit::Write(" ");
  DrawBoxLine(20, '\xC0', '\xD9');  // └ ┘
  const std::string& sysop = kit::SysopName();
  const DoorTexts& texts = Texts();
  if (Session.ChristmasEve) TypeOut(texts.MerryChristmas, sysop);
  if (Session.NewYearsEve) TypeOut(texts.HappyNewYear, sysop);
  if (Session.ProgrammerBirthday) TypeOut(texts.ProgrammersBirthday, sysop);
}

}  // namespace

// Runs before RunBbsCallStart has written its start entry, so it writes both the start and the end
// entry itself. EndProgram does not return, so the log lines must come before it.
void RefuseCallerWithoutAnsi() {
  const DoorTexts& texts = Texts();
  DrawTitleBar(false);
  kit::MoveCursor(texts.NeedsAnsi.Column, texts.NeedsAnsi.Row);
  kit::Write(texts.NeedsAnsi.Text);
  kit::KitDelay(1000);
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine();
  kit::Write(std::string(texts.BackTo) + kit::BbsName());
  const DoorTexts& log = LogTexts();
  kit::WriteLog(log.BbsLogStartedBeforeRefusal);
  kit::WriteLog(log.BbsLogNoAnsi);
  kit::WriteLog(log.BbsLogEndedAfterRefusal);
  kit::EndProgram(1);
}

// The flags are set only for the time DrawGreetingScreen needs them. The three dates differ, so at
// most one greeting is typed.
void ShowSeasonalGreetings() {
  const CalendarDate today = Today();
  Session.ChristmasEve = today.Month == 12 && today.Day == 24;
  Session.NewYearsEve = today.Month == 12 && today.Day == 31;
  Session.ProgrammerBirthday = today.Month == 6 && today.Day == 12;
  if (Session.ChristmasEve || Session.NewYearsEve || Session.ProgrammerBirthday) {
    DrawGreetingScreen();
  }
  Session.ChristmasEve = Session.NewYearsEve = Session.ProgrammerBirthday = false;
  // The greeting screen leaves the background blue; black is restored for whatever is drawn next.
  kit::SetBackground(kBlack);
}

void RunBbsCallStart() {
  if (!kit::FindDropFile()) {
    kit::SysopNotice(Texts().DropFileMissingNotice);
    ShowMissingDropFile();
  }
  kit::StartDoor();
  // Only the screen language follows the caller; the log language stays as it is. This comes
  // before the ANSI check, so a refusal is already worded in the caller's language.
  if (Session.LanguageOfCaller) Session.ScreenLanguage = LanguageOfName(kit::CallerLanguageName());
  kit::ShowStatusPage(kit::kStatusPageOff);
  kit::SetDoorRunning(true);
  kit::FreeSysopKey(kScanUp);
  kit::FreeSysopKey(kScanDown);
  const DoorTexts& log = LogTexts();
  kit::WriteUserDoes(log.UserIsVoting);
  // Must come before the greetings, which depend on cursor positioning and colours. It does not
  // return for a refused caller.
  if (!kit::CallerHasAnsi()) RefuseCallerWithoutAnsi();
  ShowSeasonalGreetings();
  // The start's lines go to the BBS log in one append.
  std::string online =
      std::string(log.BbsLogOnlineBefore) + kit::UserName() + std::string(log.BbsLogOnlineAfter);
  // The vector holds views, not copies: online and the journal notice must stay alive and
  // unchanged until WriteLog has run.
  std::vector<std::string_view> lines = {log.BbsLogStarted};
  if (!Session.JournalNotice.empty()) lines.push_back(Session.JournalNotice);
  lines.push_back(online);
  kit::WriteLog(lines);
  if (Session.CommandParam == "/FORCE") RunForcedVoting();
}

}  // namespace door
