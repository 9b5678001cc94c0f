// Reading and writing back EXITINFO.BBS, every byte the kit does not name
// as the BBS wrote it.
#include "kit/bbs/drop_file.h"

#include "kit/bbs/date_text.h"
#include "kit/bbs/door_state.h"
#include "platform/console_writer.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/sysop_notice.h"

namespace kit {

bool ForeignDropFile() {
  switch (DoorState.DropFile) {
    case DropFileKind::Door32Sys:
    case DropFileKind::DoorSys:
    case DropFileKind::DorInfo:
      return true;
    default:
      return false;
  }
}

void ReadExitInfo() {
  ReadExitInfoFrom(platform::File());
}

void ReadExitInfoFrom(platform::File file) {
  if (DoorState.BbsDetectState != 0 && !DoorState.ExitInfoWritten) return;
  // A foreign drop file was read once at the start; nothing comes back in it.
  if (ForeignDropFile()) return;
  // Others denied write while it is read, as an open for that would.
  uint16_t err = file.IsOpen() ? file.Lock(platform::LockKind::Shared)
                               : file.Open(DoorState.ExitInfoPath, platform::Access::Read,
                                           platform::Share::DenyWrite);
  if (err != platform::kNoError) {
    platform::SysopNotice("\xFE Error opening EXITINFO.BBS! (READ)");
    platform::EndProgram(0);
  }
  ExitInfoBytes bytes{};
  size_t got = 0;
  if (uint16_t err = file.ReadSomeAt(0, bytes, got); err != platform::kNoError) {
    platform::RunError(err);
  }
  ExitInfoRecord& r = DoorState.ExitInfo;
  LoadRecord(r, std::span<const uint8_t>(bytes).first(got));
  if (r.TimeLeft == 0) r.TimeLeft = 1;
  DoorState.AnsiOn = (r.UserAttr1 & 0x08) != 0;
  DoorState.AvatarOn = (r.UserAttr2 & 0x02) != 0;
  DoorState.ExitInfoLoaded = true;
}

std::string ExitInfoWriteError() {
  return "Error while opening: " + DoorState.ExitInfoPath + " (Write)";
}

bool StoreExitInfo() {
  // Those BBSes never read their drop file back.
  if (ForeignDropFile()) return true;
  if (!DoorState.ExitInfoLoaded) return false;
  platform::File file;
  if (file.Open(DoorState.ExitInfoPath, platform::Access::ReadWrite, platform::Share::DenyAll) !=
      platform::kNoError) {
    return false;
  }
  DoorState.ExitInfo.CreationTime = ClockText(false, false);
  ExitInfoBytes bytes = EncodeRecord(DoorState.ExitInfo);
  if (file.WriteAt(0, bytes) != platform::kNoError) return false;
  if (file.Close() != platform::kNoError) return false;
  DoorState.ExitInfoWritten = true;
  return true;
}

void WriteExitInfo() {
  if (!DoorState.ExitInfoLoaded) platform::EndProgram(0);
  if (StoreExitInfo()) return;
  platform::ConsoleWrite(ExitInfoWriteError() + "\r\n");
  platform::ConsoleWrite("Please check this out and run again.\r\n\a\a\a");
  platform::EndProgram(0);
}

}  // namespace kit
