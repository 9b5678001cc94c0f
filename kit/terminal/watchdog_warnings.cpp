// The watchdogs' warnings in the language texts of the BBS, written to the
// caller and the local screen.
#include "kit/terminal/watchdog_warnings.h"

#include "kit/bbs/language.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/line.h"
#include "kit/terminal/text_device.h"
#include "kit/terminal/watchdogs.h"

namespace kit {

namespace {

constexpr uint16_t kTextTimeLimit = 64, kTextTimeWarning = 65, kTextInactivityDrop = 66,
                   kTextInactivityWarning = 67, kTextMinutes = 40;

}  // namespace

void WarnTimeLeft(int minutesLeft) {
  if (minutesLeft >= 1 && minutesLeft <= 3) {
    Write(GetText(kTextTimeWarning) + " " + NumberText(minutesLeft) + " " + GetText(kTextMinutes) +
          "!\a\r\n");
  } else if (minutesLeft == 0) {
    WriteLine(GetText(kTextTimeLimit));
    WaitOutputDrained();
  }
}

bool WarnInactivity(int idleMinutes) {
  // Polls further apart than a minute skip minutes: the stages are reached,
  // not hit exactly.
  if (idleMinutes >= 3 && FirstInactivityWarning()) {
    Write(GetText(kTextInactivityWarning) + "\a\r\n");
  }
  if (idleMinutes < 4) return false;
  Write(GetText(kTextInactivityDrop) + "\a\r\n");
  WaitOutputDrained();
  return true;
}

}  // namespace kit
