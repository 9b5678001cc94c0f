// The fields of LIMITS.RA and the sysop's change of security level.
#include "kit/bbs/limits.h"

#include <algorithm>

#include "kit/bbs/door_state.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace kit {

// Maps the records of LIMITS.RA and applies a new security level to the caller in
// DoorState.ExitInfo. ApplySecurityLevel scans the file for the record that fits the level, takes
// the minutes from it and has DownloadLimitFor pick the download limit by connect speed. Only the
// record in memory changes; the drop file follows at the next write-back.
void Fields(FieldIo& io, LimitsRecord& r) {
  io.U16("Security", 0, r.Security);
  io.U16("MinutesPerDay", 2, r.MinutesPerDay);
  io.U16("Limit300", 4, r.Limit300);
  io.U16("Limit1200", 6, r.Limit1200);
  io.U16("Limit2400", 8, r.Limit2400);
  io.U16("Limit4800", 10, r.Limit4800);
  io.U16("Limit7200", 12, r.Limit7200);
  io.U16("Limit9600", 14, r.Limit9600);
  io.U16("Limit12000", 16, r.Limit12000);
  io.U16("Limit14400", 18, r.Limit14400);
  io.U16("Limit16800", 20, r.Limit16800);
  io.U16("Limit19200", 22, r.Limit19200);
  io.U16("LimitOther", 24, r.LimitOther);
  io.U16("LimitLocal", 26, r.LimitLocal);
  io.U16("Limit21600", 38, r.Limit21600);
  io.U16("Limit24000", 40, r.Limit24000);
  io.U16("Limit26400", 42, r.Limit26400);
  io.U16("Limit28800", 44, r.Limit28800);
  io.U16("Limit57600", 46, r.Limit57600);
  io.U16("Limit64000", 48, r.Limit64000);
  // The limits for 31200 and 33600 lie apart from the other speeds, after a gap, so offsets here
  // do not follow speed order.
  io.U16("Limit31200", 63, r.Limit31200);
  io.U16("Limit33600", 65, r.Limit33600);
}

// Only exact speeds match: 0 is a local call, and 14000, say, falls through to LimitOther.
uint16_t DownloadLimitFor(const LimitsRecord& r, uint16_t connectSpeed) {
  switch (connectSpeed) {
    case 0:
      return r.LimitLocal;
    case 300:
      return r.Limit300;
    case 1200:
      return r.Limit1200;
    case 2400:
      return r.Limit2400;
    case 4800:
      return r.Limit4800;
    case 7200:
      return r.Limit7200;
    case 9600:
      return r.Limit9600;
    case 12000:
      return r.Limit12000;
    case 14400:
      return r.Limit14400;
    case 16800:
      return r.Limit16800;
    case 19200:
      return r.Limit19200;
    case 21600:
      return r.Limit21600;
    case 24000:
      return r.Limit24000;
    case 26400:
      return r.Limit26400;
    case 28800:
      return r.Limit28800;
    case 31200:
      return r.Limit31200;
    case 33600:
      return r.Limit33600;
    case 57600:
      return r.Limit57600;
    case 64000:
      return r.Limit64000;
    default:
      return r.LimitOther;
  }
}

void ApplySecurityLevel(uint16_t level) {
  ExitInfoRecord& exitInfo = DoorState.ExitInfo;
  platform::File file;
  bool opened = file.Open(DoorState.StartDir + "LIMITS.RA", platform::Access::Read,
                          platform::Share::DenyWrite) == platform::kNoError ||
                file.Open(DoorState.SystemDir + "LIMITS.RA", platform::Access::Read,
                          platform::Share::DenyWrite) == platform::kNoError;
  if (opened) {
    LimitsRecord best;
    LimitsBytes bytes;
    // The first failed read ends the scan, so an incomplete record at the end of the file is not
    // used.
    for (uint64_t offset = 0; file.ReadAt(offset, bytes) == platform::kNoError;
         offset += kLimitsSize) {
      LimitsRecord record = DecodeRecord<LimitsRecord>(bytes);
      // Keeps the highest level not above the new one, in whatever order the file has them: with
      // 10, 50 and 100, level 60 takes 50. Of equal records the first stays.
      if (record.Security > best.Security && record.Security <= level) best = record;
    }
    int minutesLeft = best.MinutesPerDay - exitInfo.MinutesUsedToday;
    // With 60 minutes a day, 45 used leaves 15, and 70 used gives -10, stored as 1.
    // MinutesUsedToday is signed, so a negative value could push the result past 16 bits without
    // the cap.
    exitInfo.TimeLeft = minutesLeft <= 0 ? 1 : static_cast<uint16_t>(std::min(minutesLeft, 65535));
    exitInfo.DownloadLimitKb = DownloadLimitFor(best, exitInfo.ConnectSpeed);
  }
  // Set even when neither directory has a LIMITS.RA that opens; time and download limit then stay
  // as they were.
  exitInfo.SecurityLevel = level;
}

}  // namespace kit
