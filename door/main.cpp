// plebisc: the poll door.
#include "door/start_up.h"
#include "platform/local_terminal.h"
#include "platform/termination_signals.h"

int main(int argc, char** argv) {
  // A BBS that stops the door, or a hang-up, still gets its drop file back.
  platform::EndOnTerminationSignals();
  // The sysop's terminal, when there is one, before anything is drawn.
  platform::OpenLocalTerminal();
  door::RunDoor(argc, argv);
}
