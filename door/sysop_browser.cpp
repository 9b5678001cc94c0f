// The sysop's maintenance mode: browsing, editing and packing the questions.
#include "door/sysop_browser.h"

#include "door/poll_files.h"
#include "kit/terminal/services.h"

namespace door {

void RunSysopBrowser() {
  CloseDataFiles();
  kit::ClearScreen();
  kit::ShowLocalCursor();
  kit::EndProgram(0);
}

}  // namespace door
