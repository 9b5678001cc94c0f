// The kit's pause and speaker: a wait that keeps polling the keyboard and
// the line, and sound that follows the BBS's paging hours.
#include "kit/terminal/delay_and_sound.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/paging_hours.h"
#include "kit/terminal/key_input.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/speaker.h"

namespace kit {

void KitDelay(unsigned ms) {
  if (!DoorState.KitActive) {
    platform::Sleep(static_cast<int>(ms));
    return;
  }
  // Tick arithmetic as on the PC, with the counter's return to 0 at
  // midnight counted as a continuation.
  auto ticks = static_cast<uint16_t>((ms + 27) / 55);
  uint32_t start = platform::TickCount();
  while (true) {
    PollInput();
    GiveUpTimeSlice();
    uint32_t now = platform::TickCount();
    uint32_t elapsed = now >= start ? now - start : now + platform::kTicksPerDay - start;
    if (elapsed >= ticks) break;
    WaitForKitInput(static_cast<int>((ticks - elapsed) * 10000 / 182) + 1);
  }
}

void KitSound(unsigned hz) {
  // Once the kit runs, the speaker follows the BBS's paging hours.
  if (!DoorState.KitActive || PagingAllowed()) platform::Sound(hz);
}

void KitNoSound() {
  platform::NoSound();
}

}  // namespace kit
