// The kit's pauses and the speaker, and the multitasker side of its waits.
#pragma once

namespace kit {

// A pause of ms milliseconds; once the kit runs it keeps reading the keys
// and the line, on the PC's timer ticks.
void KitDelay(unsigned ms);
// The local speaker; once the kit runs, only within the BBS's paging hours.
void KitSound(unsigned hz);
void KitNoSound();

// Called on every turn of a wait. There is no multitasker (DESQview) to
// find or tell on Linux: the waits block in the event loop.
void GiveUpTimeSlice();

}  // namespace kit
