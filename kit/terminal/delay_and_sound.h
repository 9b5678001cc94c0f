// The multitasker side of the kit's waits. KitDelay, KitSound and
// KitNoSound, defined with them, are services (services.h).
#pragma once

namespace kit {

// No multitasker on Linux: notes that none is there.
void DetectMultitasker();
// Called on every turn of a wait.
void GiveUpTimeSlice();

}  // namespace kit
