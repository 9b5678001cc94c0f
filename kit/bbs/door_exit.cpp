// The exit routine as far as a door without a started call needs it: the
// speaker off and the start directory back. The call's own hand-back (drop
// file, line, activity file) joins it with the BBS call start.
#include "kit/bbs/door_exit.h"

#include "kit/bbs/door_state.h"
#include "platform/file.h"
#include "platform/program_exit.h"
#include "platform/speaker.h"

namespace kit {

void DoorExitRoutine() {
  platform::NoSound();
  if (!DoorState.StartDirRaw.empty()) {
    platform::CheckIo(platform::ChangeDirectory(DoorState.StartDirRaw));
  }
}

}  // namespace kit
