// The caller's drop-file record EXITINFO.BBS (2363 bytes) as the kit holds
// it: the named fields as members, every other byte kept in Raw as read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "kit/bbs/record_fields.h"

namespace kit {

inline constexpr size_t kExitInfoSize = 2363;
using ExitInfoBytes = std::array<uint8_t, kExitInfoSize>;

struct ExitInfoRecord {
  ExitInfoBytes Raw{};
  uint16_t ConnectSpeed = 0;  // bit/s; 0 = local call
  int32_t SystemCallCount = 0;
  std::string LastCallerName;                            // String[35]
  std::string UserName;                                  // String[35]
  std::string UserLocation;                              // String[25]
  std::string UserAddress1, UserAddress2, UserAddress3;  // String[50]
  std::string UserHandle;                                // String[35]
  std::string UserComment;                               // String[80]
  std::string DataPhone, VoicePhone;                     // String[15]
  std::string LastCallTime;                              // String[5], HH:MM
  std::string LastCallDate;                              // String[8], MM-DD-YY
  uint8_t UserAttr1 = 0;                                 // 0x02 screen may be cleared, 0x08 ANSI
  uint8_t UserAttr2 = 0;                                 // 0x02 AVATAR
  std::array<uint8_t, 4> UserFlags{};                    // flag sets A to D, flag 1 in bit 0
  int32_t NetmailCredit = 0;
  uint16_t PostCount = 0;
  uint16_t SecurityLevel = 0;
  int32_t HighestRead = 0;
  int32_t CallCount = 0;
  int32_t UploadCount = 0;
  int32_t DownloadCount = 0;
  int32_t UploadKb = 0;
  int32_t DownloadKb = 0;
  int16_t MinutesUsedToday = 0;
  uint16_t ScreenLines = 0;
  uint16_t UserGroup = 0;
  std::string FirstCallDate, BirthDate, SubscriptionDate;  // String[8]
  uint8_t LanguageNumber = 0;                              // LANGUAGE.RA record from 1; 0 = none
  uint8_t DateFormat = 0;  // 1 DD-MM-YY, 2 MM-DD-YY, 3 YY-MM-DD, 4 DD-Mmm-YY
  std::string ForwardTo;   // String[35]
  uint16_t MessageArea = 0;
  uint16_t FileArea = 0;
  char DefaultProtocol = 0;
  uint16_t FileGroup = 0;
  uint8_t Sex = 0;  // 0 not given, 1 male, 2 female
  uint16_t MessageGroup = 0;
  uint8_t EventStatus = 0;     // 1 = a next system event is set
  std::string EventStartTime;  // String[5]
  uint8_t EventErrorlevel = 0;
  uint16_t TimeLeft = 0;  // minutes left in this call
  int16_t UserRecordNo = 0;
  uint16_t PageCount = 0;
  uint16_t DownloadLimitKb = 0;
  std::string CreationTime;  // String[5], stamped at every write-back
  bool WantsChat = false;
  bool ErrorFreeConnect = false;
  bool SysopNextFlag = false;
  bool EmsiUsed = false;
  std::string EmsiRequests, EmsiSoftware;  // String[40]
  uint8_t StatusLineMode = 0;              // page of the local status line
  bool RipMode = false;
};

void Fields(FieldIo& io, ExitInfoRecord& r);

}  // namespace kit
