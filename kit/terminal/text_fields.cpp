// The values of the ^F caller fields (from the drop file) and the ^K
// system fields (the BBS's counters, the message base, clock and node).
#include <array>
#include <vector>

#include "kit/bbs/date_text.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/language.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/text_codes.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/record_codec.h"

namespace kit {

namespace {

constexpr uint64_t kUserRecordSize = 1016;
constexpr uint64_t kGroupRecordSize = 153;

std::string Number(int64_t n) {
  return NumberText(static_cast<int32_t>(n));
}

std::string Date(std::string_view date) {
  return FormatDate(date, DoorState.ExitInfo.DateFormat);
}

std::string OnOff(bool set) {
  return GetText(set ? 117 : 118);
}

std::string MessageBaseFile(std::string_view name) {
  std::string dir = DoorState.ConfigRec.MessageBaseDir;
  if (dir.empty()) return std::string(name);
  return AddBackslash(platform::MapDosPath(dir)) + std::string(name);
}

// A word of MsgInfo.Bbs (one record of three words); "0" without the file.
std::string MessageInfoWord(size_t offset) {
  platform::File file;
  if (file.Open(MessageBaseFile("MsgInfo.Bbs"), platform::Access::Read,
                platform::Share::DenyWrite) != 0) {
    return "0";
  }
  std::array<uint8_t, 6> record{};
  if (file.ReadAt(0, record) != 0) return "0";
  return Number(platform::RecordReader(record).U16(offset));
}

std::string UserCount() {
  platform::File file;
  uint64_t size = 0;
  if (file.Open(MessageBaseFile("Users.Bbs"), platform::Access::Read, platform::Share::DenyWrite) !=
          0 ||
      file.Size(size) != 0) {
    return "0";
  }
  return Number(static_cast<int64_t>(size / kUserRecordSize));
}

// A group's name from FGROUPS.RA or MGROUPS.RA, in the node's directory
// first, then in the system directory; empty on any failure.
std::string GroupName(const char* fileName, uint16_t group) {
  if (group == 0) return {};
  for (const std::string& dir : {DoorState.StartDir, DoorState.SystemDir}) {
    platform::File file;
    if (file.Open(dir + fileName, platform::Access::Read, platform::Share::DenyWrite) != 0) {
      continue;
    }
    std::vector<uint8_t> record(kGroupRecordSize);
    if (file.ReadAt((group - 1) * kGroupRecordSize, record) != 0) return {};
    return platform::RecordReader(record).Str(2, 150);
  }
  return {};
}

std::string WeekdayName() {
  int day = platform::LocalNow().DayOfWeek;
  return GetText(static_cast<uint16_t>(251 + day));
}

std::string FirstName(const std::string& name) {
  return name.substr(0, name.find(' '));
}

}  // namespace

std::string CallerField(uint8_t letter) {
  const ExitInfoRecord& e = DoorState.ExitInfo;
  switch (letter) {
    case 'A':
      return e.UserName;
    case 'B':
      return e.UserLocation;
    case 'C':
      return "Unknown";
    case 'D':
      return e.DataPhone;
    case 'E':
      return e.VoicePhone;
    case 'F':
      return Date(e.LastCallDate);
    case 'G':
      return e.LastCallTime;
    case 'H':
      return FlagsText(e.UserFlags[0]);
    case 'I':
      return FlagsText(e.UserFlags[1]);
    case 'J':
      return FlagsText(e.UserFlags[2]);
    case 'K':
      return FlagsText(e.UserFlags[3]);
    case 'L':
      return Number(e.NetmailCredit);
    case 'M':
      return Number(e.PostCount);
    case 'N':
      return Number(e.HighestRead);
    case 'O':
      return Number(e.SecurityLevel);
    case 'P':
      return Number(e.CallCount);
    case 'Q':
      return Number(e.UploadCount);
    case 'R':
      return Number(e.UploadKb);
    case 'S':
      return Number(e.DownloadCount);
    case 'T':
      return Number(e.DownloadKb);
    case 'U':
      return Number(e.MinutesUsedToday);
    case 'V':
      return Number(e.ScreenLines);
    case 'W':
      return FirstName(e.UserName);
    case 'X':
      return OnOff(e.UserAttr1 & 0x08);
    case 'Y':
      return OnOff(e.UserAttr1 & 0x04);
    case 'Z':
      return OnOff(e.UserAttr1 & 0x02);
    case '0':
      return OnOff(e.UserAttr1 & 0x40);
    case '1':
      return OnOff(e.UserAttr1 & 0x80);
    case '2':
      return OnOff(e.UserAttr2 & 0x01);
    case '8':
      return OnOff(e.UserAttr2 & 0x02);
    case ';':
      return OnOff(e.UserAttr2 & 0x04);
    case '(':
      return OnOff(e.UserAttr2 & 0x80);
    case '3':
      return e.UserHandle;
    case '4':
      return Date(e.FirstCallDate);
    case '5':
      return Date(e.BirthDate);
    case '6':
      return Date(e.SubscriptionDate);
    case '<':
      return GetText(static_cast<uint16_t>(476 + e.DateFormat));
    case '=':
      return OnOff(!e.ForwardTo.empty());
    case '>':
      return e.ForwardTo.empty() ? GetText(489) : e.ForwardTo;
    case '?':
      return Number(e.DownloadCount / (static_cast<int64_t>(e.UploadCount) + 1));
    case '@':
      return Number(e.DownloadKb / (static_cast<int64_t>(e.UploadKb) + 1));
    case '[':
      return Number(e.DownloadLimitKb);
    case '\\':
      return DoorState.LanguageRec.Name;
    case ']':
      return e.UserComment;
    case '$':
      return e.UserAddress1;
    case '%':
      return e.UserAddress2;
    case '&':
      return e.UserAddress3;
    case '\'':
      return GetText(static_cast<uint16_t>(651 + e.Sex));
    case '!':
      return std::string(1, e.DefaultProtocol);
    case '*':
      return Number(e.FileGroup);
    case '+':
      return Number(e.MessageGroup);
    case '#':
      return GroupName("FGROUPS.RA", e.FileGroup);
    case ')':
      return GroupName("MGROUPS.RA", e.MessageGroup);
    default:
      return {};
  }
}

std::string SystemField(uint8_t letter) {
  const ExitInfoRecord& e = DoorState.ExitInfo;
  switch (letter) {
    case '1':
      return Number(e.MessageArea);
    case '2':
      return Number(e.FileArea);
    case 'A':
      return Number(e.SystemCallCount);
    case 'B':
      return e.LastCallerName;
    case 'C':
      return MessageInfoWord(4);
    case 'D':
      return MessageInfoWord(0);
    case 'E':
      return MessageInfoWord(2);
    case 'F':
      return Number(e.PageCount);
    case 'G':
      return WeekdayName();
    case 'S':
      return WeekdayName().substr(0, 3);
    case 'H':
      return UserCount();
    case 'I':
      return ClockText(false, false);
    case 'J':
      return Date(TodayText());
    case 'M':
      return Number(e.MinutesUsedToday);
    case 'N':
    case 'P':
      return "00";
    case 'O':
      return Number(e.TimeLeft);
    case 'R':
      return Number(e.ConnectSpeed);
    case 'V':
      return e.EventStartTime;
    case 'W':
      return PadLeft(Number(DoorState.NodeNumber), 2, '0');
    default:
      return {};
  }
}

}  // namespace kit
