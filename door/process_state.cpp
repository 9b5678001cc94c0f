// The one reset of the whole process's state.
#include "door/process_state.h"

#include "door/door_session.h"
#include "door/poll_files.h"
#include "kit/terminal/services.h"
#include "platform/file.h"

namespace door {

void ResetProcessState() {
  kit::ResetKitState();
  ResetDoorSession();
  Settings = SettingsRecord{};
  Question = QuestionRecord{};
  PollFiles = PollFilesState{};
  UseDataDirectory("");
  platform::FileOps = platform::FileOpsState{};
}

}  // namespace door
