// The one DoorSession record.
#include "door/door_session.h"

namespace door {

DoorSessionState Session;

void ResetDoorSession() { Session = DoorSessionState{}; }

}  // namespace door
