// plebisc: the poll door.
#include "door/start_up.h"
#include "platform/local_terminal.h"

int main(int argc, char** argv) {
  // The sysop's terminal, when there is one, before anything is drawn.
  platform::OpenLocalTerminal();
  door::RunDoor(argc, argv);
}
