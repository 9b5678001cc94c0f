// Reading single values from the BBS's message base and group files.
#include "kit/bbs/bbs_files.h"

#include <array>
#include <string_view>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_format.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/record_codec.h"

namespace kit {

namespace {

// Fetches single values from the BBS's files. Each function opens its file afresh, denying writers
// while it reads, and turns a failed open or read into 0 or an empty text, so a caller cannot tell
// a missing file from a zero count.
constexpr uint64_t kUserRecordSize = 1016;
constexpr uint64_t kGroupRecordSize = 153;

std::string MessageBaseFile(std::string_view name) {
  std::string dir = DoorState.ConfigRec.MessageBaseDir;
  if (dir.empty()) return std::string(name);
  return AddBackslash(platform::MapDosPath(dir)) + std::string(name);
}

}  // namespace

uint16_t MessageInfoCount(size_t offset) {
  platform::File file;
  if (file.Open(MessageBaseFile("MsgInfo.Bbs"), platform::Access::Read,
                platform::Share::DenyWrite) != 0) {
    return 0;
  }
  // The whole record is read first, so offset must leave room for a word in it: 4 at most.
  std::array<uint8_t, 6> record{};
  if (file.ReadAt(0, record) != 0) return 0;
  return platform::RecordReader(record).U16(offset);
}

uint64_t UserRecordCount() {
  platform::File file;
  uint64_t size = 0;
  if (file.Open(MessageBaseFile("Users.Bbs"), platform::Access::Read, platform::Share::DenyWrite) !=
          0 ||
      file.Size(size) != 0) {
    return 0;
  }
  // The division drops an incomplete record at the end: 2040 bytes count as 2.
  return size / kUserRecordSize;
}

std::string GroupName(const char* fileName, uint16_t group) {
  if (group == 0) return {};
  for (const std::string& dir : {DoorState.StartDir, DoorState.SystemDir}) {
    platform::File file;
    if (file.Open(dir + fileName, platform::Access::Read, platform::Share::DenyWrite) != 0) {
      // Only a failed open leads on to the next directory; a failed read below ends the search.
      continue;
    }
    std::vector<uint8_t> record(kGroupRecordSize);
    // Groups count from 1, so group 3 starts at byte 306.
    if (file.ReadAt((group - 1) * kGroupRecordSize, record) != 0) return {};
    return platform::RecordReader(record).Str(2, 150);
  }
  return {};
}

}  // namespace kit
