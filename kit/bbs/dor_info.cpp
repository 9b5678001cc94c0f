// The COM port from line 4 of DORINFO1.DEF ("COM2"), then the node.
#include "kit/bbs/dor_info.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/user_on.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/program_exit.h"

namespace kit {

std::string DorInfoPath() {
  return (DoorState.ConfigRec.MultiLine ? DoorState.StartDir : DoorState.SystemDir) +
         "DorInfo1.Def";
}

void ReadDorInfo() {
  platform::File file;
  if (file.Open(DorInfoPath(), platform::Access::Read, platform::Share::DenyWrite) ==
      platform::kNoError) {
    platform::LineReader lines(file);
    std::string line;
    for (int number = 1; number <= 4 && lines.Next(line); ++number) {
      // A line longer than 80 characters counts only its start.
      // Only "COM" and a digit names a port; anything else leaves none.
      if (number == 4 && line.size() >= 4 && line[3] >= '0' && line[3] <= '9') {
        DoorState.ComPort = static_cast<uint8_t>(line[3] - '0');
      }
    }
    if (lines.Error() != platform::kNoError) platform::RunError(lines.Error());
    DoorState.DorInfoLoaded = true;
  }
  FindUserOnRecord();
}

}  // namespace kit
