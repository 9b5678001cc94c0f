// Start-up: environment, command line, the mode they choose, the data files,
// the log, the last caller's message and the main loop.
#include "door/start_up.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "door/activity_log.h"
#include "door/bbs_call.h"
#include "door/config_mode.h"
#include "door/door_session.h"
#include "door/main_menu.h"
#include "door/poll_files.h"
#include "door/screen_helpers.h"
#include "door/sysop_browser.h"
#include "door/texts.h"
#include "kit/terminal/services.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace door {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// A directory value longer than one character gets its separator.
std::string NormaliseDirectory(std::string value) {
  if (value.size() > 1 && value.back() != '\\' && value.back() != '/') value += '/';
  return value;
}

bool IsModeKeyword(std::string_view upper) {
  return upper == "/CONFIG" || upper == "/WORK" || upper == "/LOCAL" || upper == "/FORCE";
}

// The last parameter, upper-cased, passing over those that name where the
// BBS left its drop file (an existing directory or file).
std::string ModeParameter(int argc, char** argv) {
  std::string mode;
  for (int i = 1; i < argc; ++i) {
    std::string parameter = UpperCopy(argv[i]);
    if (!IsModeKeyword(parameter) && kit::TakeDropFilePlace(argv[i])) continue;
    mode = parameter;
  }
  return mode;
}

void ShowPlebsNotice() {
  NoticePage();
  const PlacedText& notice = Texts().PlebsCanBeRemoved;
  PulseText(notice.Text, notice.Column, notice.Row, false, false);
  kit::KitDelay(1000);
  kit::WriteLine();
  kit::WriteLine();
  kit::WriteLine();
  ShowCursor();
  kit::SetForeground(kLightGrey);
}

// Whether the settings file holds data: an empty one is what an abandoned
// configuration leaves, and it leads into configuration mode like a missing
// one. Opened for reading and writing, as the run goes on to use it, it is
// left open in file; one that opens for reading alone is closed again and
// its reopen reports the fault.
bool SettingsFileHoldsData(platform::File& file) {
  bool writable = file.Open(SettingsFileName(), platform::Access::ReadWrite) == platform::kNoError;
  if (!writable && file.Open(SettingsFileName(), platform::Access::Read) != platform::kNoError) {
    return false;
  }
  bool holdsData = file.OpenedSize() > 0;
  if (!holdsData || !writable) (void)file.Close();
  return holdsData;
}

void RunLocalStart() {
  const DoorTexts& texts = Texts();
  Session.LocalMode = true;
  kit::ClearScreen();
  DrawTitleBar(true);
  kit::SetForeground(kLightGrey);
  kit::Write(texts.LocalModeLabel);
  kit::WriteLine();
  kit::WriteLine();
  kit::Write(texts.WhichNameToUse);
  std::string name = EditLine(static_cast<int>(texts.WhichNameToUse.size()) + 1, 6, 35);
  kit::SetUserName(name.empty() ? Settings.LocalSysopName : name);
  kit::SetBbsName(texts.LocalModeLabel);
}

}  // namespace

void ShowLastMessage() {
  if (Settings.LastMessage.empty()) return;
  if (!Session.LocalMode) DrawTitleBar(true);
  kit::MoveCursor(1, 12);
  const DoorTexts& texts = Texts();
  kit::Write(texts.LastVoterSaid);
  SetColours(kBlue, kWhite);
  // Typed by the last caller: shown as typed, never acted on as codes.
  kit::WriteLine(std::string("\"").append(kit::CallerText(Settings.LastMessage)).append("\""));
  SetColours(kBlack, kLightGrey);
  kit::WriteLine();
  HideCursor();
  const PlacedText& prompt = texts.PressReturnAfterMessage;
  PulseText(prompt.Text, prompt.Column, prompt.Row, false, true);
}

void RunDoor(int argc, char** argv) {
  Session.UseAnsScreen = false;
  Session.LocalMode = false;
  // The logs keep the setting's language; with caller, German, and the
  // screens the caller's from the start of a BBS call on.
  LanguageSetting language = LanguageSettingFromText(Environment("PLEBISCAN_LANGUAGE"));
  Session.LogLanguage = language == LanguageSetting::English ? Language::English : Language::German;
  Session.ScreenLanguage = Session.LogLanguage;
  Session.LanguageOfCaller = language == LanguageSetting::Caller;
  kit::SetBackground(kBlack);
  kit::ClearScreen();

  std::string dataDir = Environment("PLEBS");
  if (dataDir.empty()) {
    ShowPlebsNotice();
  } else {
    dataDir = NormaliseDirectory(dataDir);
  }
  UseDataDirectory(dataDir);
  platform::SetOwnDirectory(dataDir);
  // A change that a kill interrupted is undone before anything reads the
  // poll, in every mode.
  TellOfDamagedJournal(RecoverPollChange(dataDir));
  Session.CommandParam = ModeParameter(argc, argv);
  Session.KeyEnter = 13;
  Session.KeyBackspace = 8;
  Session.KeyDelete = 127;
  Session.KeyKillLine = '|';
  Session.KeyTab = 9;

  // A BBS call offers the sysop's window once it knows its node.
  if (Session.CommandParam == "/CONFIG" || Session.CommandParam == "/WORK" ||
      Session.CommandParam == "/LOCAL") {
    kit::OfferLocalWatch();
  }
  if (Session.CommandParam == "/CONFIG") {
    OpenActivityLog(std::vector{std::string(LogTexts().LogConfigMode)});
    LogLine("");
    HideCursor();
    RunConfigMode();
  }
  platform::File settingsFile;
  if (!SettingsFileHoldsData(settingsFile)) {
    Session.FirstRunSetup = true;
    RunConfigMode();
  }
  OpenDataFiles(std::move(settingsFile));
  if (Session.CommandParam == "/WORK") RunSysopBrowser();
  if (Session.CommandParam == "/LOCAL") RunLocalStart();
  if (!Session.LocalMode) RunBbsCallStart();

  std::vector<std::string> started;
  if (Session.LocalMode) started.emplace_back(LogTexts().LogLocalMode);
  started.push_back(" " + kit::UserName() + std::string(LogTexts().LogStarted));
  OpenActivityLog(started);
  ShowLastMessage();
  while (true) RunMainMenuPass();
}

}  // namespace door
