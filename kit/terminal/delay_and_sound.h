// The kit's pauses and the speaker.
#pragma once

namespace kit {

// A pause of ms milliseconds; once the kit runs it keeps reading the keys
// and the line, on the PC's timer ticks.
void KitDelay(unsigned ms);
// The local speaker; once the kit runs, only within the BBS's paging hours.
void KitSound(unsigned hz);
void KitNoSound();

}  // namespace kit
