// Start-up: mode from the last parameter, data directory, data files.
#include "door/start_up.h"

#include "door/door_session.h"
#include "door/poll_files.h"
#include "kit/terminal/services.h"

namespace door {

void RunDoor(int, char**) {
  kit::WriteLine("Plebiscan v1.0b3: not yet");
  kit::EndProgram(0);
}

}  // namespace door
