// Reading and writing the paging switch in PAGESTAT.RA.
#include "kit/bbs/page_stat.h"

#include <cstdint>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_format.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/program_exit.h"

namespace kit {

namespace {

std::string PageStatPath() {
  return DoorState.SystemDir + "PageStat.RA";
}

}  // namespace

// Any failure to open, and a first line that gives no number, leaves the status at kPageByHours,
// so the caller gets a usable value and no error.
uint8_t ReadPageStatus() {
  uint8_t status = kPageByHours;
  platform::File file;
  if (file.Open(PageStatPath(), platform::Access::Read, platform::Share::DenyWrite) !=
      platform::kNoError) {
    return status;
  }
  platform::LineReader lines(file);
  std::string line;
  if (lines.Next(line)) {
    // A 32-bit number, of which the low byte counts.
    int64_t value = 0;
    // A number outside 32 bits is ignored, while 258 is taken and its low byte gives 2, paging
    // off.
    if (ParseInteger(Trim(line), value) && value >= INT32_MIN && value <= INT32_MAX) {
      status = static_cast<uint8_t>(value);
    }
  }
  return status;
}

// Replaces the file with one decimal line, in the form ReadPageStatus parses.
void SetPageStatus(uint8_t status) {
  if (uint16_t err = platform::WriteWholeFile(PageStatPath(), std::to_string(status) + "\r\n",
                                              platform::Share::DenyAll);
      err != platform::kNoError) {
    platform::RunError(err);
  }
}

}  // namespace kit
