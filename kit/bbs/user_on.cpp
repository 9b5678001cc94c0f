// Finding and rewriting the caller's record in USERON.BBS.
#include "kit/bbs/user_on.h"

#include "kit/bbs/door_state.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/program_exit.h"

namespace kit {

// Finds the caller's record in USERON.BBS by name and later writes the caller's name, handle and
// city back over it. FindUserOnRecord has to run first: it leaves the record, its index and
// UserOnFound in DoorState, and WriteUserOnRecord works from those. A file that cannot be opened
// is passed over, while an error in reading, writing or closing goes to RunError.
std::string UserOnPath() {
  return DoorState.SystemDir + "USERON.BBS";
}

void FindUserOnRecord() {
  platform::File file;
  if (file.Open(UserOnPath(), platform::Access::Read, platform::Share::DenyNone) !=
      platform::kNoError) {
    return;
  }
  uint64_t size;
  if (uint16_t err = file.Size(size); err != platform::kNoError) platform::RunError(err);
  UserOnBytes bytes;
  // Whole records only: 500 bytes hold 2, and the 72 left over are not read. The loop does not
  // stop at a match, so a later one replaces it.
  for (uint64_t index = 0; index < size / kUserOnSize; ++index) {
    if (uint16_t err = file.ReadAt(index * kUserOnSize, bytes); err != platform::kNoError) {
      platform::RunError(err);
    }
    UserOnRecord record = DecodeRecord<UserOnRecord>(bytes);
    if (record.Name == DoorState.ExitInfo.UserName) {
      DoorState.NodeNumber = record.Line;
      DoorState.UserOnIndex = static_cast<int32_t>(index);
      DoorState.UserOnFound = true;
      DoorState.UserOnRec = record;
    }
  }
}

void WriteUserOnRecord() {
  UserOnRecord& record = DoorState.UserOnRec;
  const ExitInfoRecord& exitInfo = DoorState.ExitInfo;
  // Cut to the lengths Fields gives these strings; the copy in DoorState is refreshed even when
  // nothing gets written.
  record.Name = exitInfo.UserName.substr(0, 35);
  record.Handle = exitInfo.UserHandle.substr(0, 35);
  record.City = exitInfo.UserLocation.substr(0, 25);
  // Without a record of its own the caller's data would land on whichever
  // node is listed first.
  if (!DoorState.UserOnFound) return;
  platform::File file;
  if (file.Open(UserOnPath(), platform::Access::ReadWrite, platform::Share::DenyNone) !=
      platform::kNoError) {
    return;
  }
  UserOnBytes bytes = EncodeRecord(record);
  uint64_t offset = static_cast<uint64_t>(DoorState.UserOnIndex) * kUserOnSize;
  if (uint16_t err = file.WriteAt(offset, bytes); err != platform::kNoError) {
    platform::RunError(err);
  }
  if (uint16_t err = file.Close(); err != platform::kNoError) platform::RunError(err);
}

}  // namespace kit
