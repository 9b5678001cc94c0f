// The PC speaker. A tone start rings the local terminal's bell once; the
// tone in progress and a count of tones are kept for tests to observe.
#pragma once

#include <cstdint>

namespace platform {

struct SpeakerState {
  unsigned Frequency = 0;  // 0: silent
  int64_t StartedMs = 0;   // when the current tone began
  int64_t LastToneMs = 0;  // how long the last finished tone sounded
  unsigned Tones = 0;      // tones started since reset
  unsigned Bells = 0;      // console BEL characters since reset
};

extern SpeakerState Speaker;

void Sound(unsigned hz);
void NoSound();
// A BEL written to the console.
void RingBell();

void ResetSpeaker();

}  // namespace platform
