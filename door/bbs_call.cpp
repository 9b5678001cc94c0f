// The BBS call start. Without the drop file there is no caller to serve:
// the sysop is told how to start a local run instead.
#include "door/bbs_call.h"

#include "door/screen_helpers.h"
#include "kit/terminal/services.h"

namespace door {

namespace {

[[noreturn]] void ShowMissingDropFile() {
  kit::ClearScreen();
  HideCursor();
  DrawTitleBar(true);
  Beep();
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

}  // namespace

void RunBbsCallStart() {
  if (!FileExists("EXITINFO.BBS")) ShowMissingDropFile();
  SetColours(kBlack, kLightGrey);
  kit::WriteLine(
      "Plebiscan v1.0b3: BBS-Aufrufe sind noch nicht verfuegbar; lokal mit /LOCAL starten.");
  kit::EndProgram(0);
}

}  // namespace door
