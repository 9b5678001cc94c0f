// The speaker on a Linux terminal: every tone start is one terminal bell.
#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/terminal_view.h"

namespace platform {

SpeakerState Speaker;

void Sound(unsigned hz) {
  if (hz == 0) {
    NoSound();
    return;
  }
  if (Speaker.Frequency == 0) {
    ++Speaker.Tones;
    Speaker.StartedMs = NowMs();
    RingTerminalBell();
  }
  Speaker.Frequency = hz;
}

void NoSound() {
  if (Speaker.Frequency != 0) Speaker.LastToneMs = NowMs() - Speaker.StartedMs;
  Speaker.Frequency = 0;
}

void RingBell() {
  ++Speaker.Bells;
  RingTerminalBell();
}

void ResetSpeaker() {
  Speaker = SpeakerState{};
}

}  // namespace platform
