// Placeholder view: headless until the renderer lands.
#include "platform/terminal_view.h"

namespace platform {

bool OpenTerminalView(int) { return false; }
void CloseTerminalView() {}
bool TerminalViewActive() { return false; }
void PresentScreen() {}
void RingTerminalBell() {}

}  // namespace platform
