// The one DoorState record.
#include "kit/bbs/door_state.h"

namespace kit {

DoorStateRecord DoorState;

void ResetDoorState() { DoorState = DoorStateRecord{}; }

}  // namespace kit
