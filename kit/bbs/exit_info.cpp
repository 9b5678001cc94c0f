// The fields of EXITINFO.BBS at their offsets.
#include "kit/bbs/exit_info.h"

namespace kit {

// Lists where each named member of the caller's record sits in EXITINFO.BBS, as a byte offset and,
// for strings, a maximum length. The record is filled when the drop file is loaded and encoded
// again by StoreExitInfo, so an offset changed here moves the field in both directions. Bytes
// between the listed fields have no member and travel in Raw.
void Fields(FieldIo& io, ExitInfoRecord& r) {
  io.U16("ConnectSpeed", 0, r.ConnectSpeed);
  io.I32("SystemCallCount", 2, r.SystemCallCount);
  io.Str("LastCallerName", 6, 35, r.LastCallerName);
  // A string takes one byte more than its maximum length: 241 + 1 + 35 = 277, where UserLocation
  // starts.
  io.Str("UserName", 241, 35, r.UserName);
  io.Str("UserLocation", 277, 25, r.UserLocation);
  io.Str("UserAddress1", 354, 50, r.UserAddress1);
  io.Str("UserAddress2", 405, 50, r.UserAddress2);
  io.Str("UserAddress3", 456, 50, r.UserAddress3);
  io.Str("UserHandle", 507, 35, r.UserHandle);
  io.Str("UserComment", 543, 80, r.UserComment);
  io.Str("DataPhone", 628, 15, r.DataPhone);
  io.Str("VoicePhone", 644, 15, r.VoicePhone);
  io.Str("LastCallTime", 660, 5, r.LastCallTime);
  io.Str("LastCallDate", 666, 8, r.LastCallDate);
  io.U8("UserAttr1", 675, r.UserAttr1);
  io.U8("UserAttr2", 676, r.UserAttr2);
  io.Bytes("UserFlags", 677, r.UserFlags);
  io.I32("NetmailCredit", 681, r.NetmailCredit);
  io.U16("PostCount", 689, r.PostCount);
  io.U16("SecurityLevel", 691, r.SecurityLevel);
  io.I32("HighestRead", 693, r.HighestRead);
  io.I32("CallCount", 697, r.CallCount);
  io.I32("UploadCount", 701, r.UploadCount);
  io.I32("DownloadCount", 705, r.DownloadCount);
  io.I32("UploadKb", 709, r.UploadKb);
  io.I32("DownloadKb", 713, r.DownloadKb);
  io.I16("MinutesUsedToday", 721, r.MinutesUsedToday);
  io.U16("ScreenLines", 723, r.ScreenLines);
  // The fields are packed without alignment: ScreenLines ends at 724, byte 725 has no name here,
  // and this word starts at 726.
  io.U16("UserGroup", 726, r.UserGroup);
  io.Str("FirstCallDate", 1128, 8, r.FirstCallDate);
  io.Str("BirthDate", 1137, 8, r.BirthDate);
  io.Str("SubscriptionDate", 1146, 8, r.SubscriptionDate);
  io.U8("LanguageNumber", 1156, r.LanguageNumber);
  io.U8("DateFormat", 1157, r.DateFormat);
  io.Str("ForwardTo", 1158, 35, r.ForwardTo);
  io.U16("MessageArea", 1194, r.MessageArea);
  io.U16("FileArea", 1196, r.FileArea);
  io.Char("DefaultProtocol", 1198, r.DefaultProtocol);
  io.U16("FileGroup", 1199, r.FileGroup);
  io.U8("Sex", 1202, r.Sex);
  io.U16("MessageGroup", 1207, r.MessageGroup);
  io.U8("EventStatus", 1257, r.EventStatus);
  io.Str("EventStartTime", 1258, 5, r.EventStartTime);
  io.U8("EventErrorlevel", 1264, r.EventErrorlevel);
  // ReadExitInfoFrom raises a stored 0 to 1 after loading, so the member can differ from the
  // file's bytes.
  io.U16("TimeLeft", 1293, r.TimeLeft);
  io.I16("UserRecordNo", 1299, r.UserRecordNo);
  io.U16("PageCount", 1303, r.PageCount);
  io.U16("DownloadLimitKb", 1305, r.DownloadLimitKb);
  io.Str("CreationTime", 1307, 5, r.CreationTime);
  io.Bool("WantsChat", 1317, r.WantsChat);
  io.Bool("ErrorFreeConnect", 1971, r.ErrorFreeConnect);
  io.Bool("SysopNextFlag", 1972, r.SysopNextFlag);
  io.Bool("EmsiUsed", 1973, r.EmsiUsed);
  io.Str("EmsiRequests", 2097, 40, r.EmsiRequests);
  io.Str("EmsiSoftware", 2138, 40, r.EmsiSoftware);
  io.U8("StatusLineMode", 2263, r.StatusLineMode);
  // The last named byte; the 86 bytes from 2277 to the record's end at 2362 stay in Raw.
  io.Bool("RipMode", 2276, r.RipMode);
}

}  // namespace kit
