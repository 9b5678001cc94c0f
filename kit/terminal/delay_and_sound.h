// The multitasker side of the kit's waits. KitDelay, KitSound and
// KitNoSound, defined with it, are services (services.h).
#pragma once

namespace kit {

// Called on every turn of a wait. There is no multitasker (DESQview) to
// find or tell on Linux: the waits block in the event loop.
void GiveUpTimeSlice();

}  // namespace kit
