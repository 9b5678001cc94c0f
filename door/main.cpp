// plebisc: the poll door.
#include "door/start_up.h"

int main(int argc, char** argv) { door::RunDoor(argc, argv); }
