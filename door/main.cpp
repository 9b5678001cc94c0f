// plebisc: the poll door.
#include "door/start_up.h"
#include "kit/terminal/services.h"

int main(int argc, char** argv) {
  kit::InitDoorKit();
  door::RunDoor(argc, argv);
}
