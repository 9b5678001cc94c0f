// The fields of CONFIG.RA the kit uses, at their offsets.
#include "kit/bbs/config_ra.h"

namespace kit {

// Ties members of the configuration record to a name, a byte offset and, for texts, a maximum
// length, and sets the few defaults that hold without a CONFIG.RA. The FieldIo passed in handles
// each value, so this one list is where the layout is kept. Offsets are absolute, so an entry can
// be added without shifting the others.
void Fields(FieldIo& io, ConfigRecord& r) {
  static constexpr std::string_view kStart[7] = {
      "PagingStartSun", "PagingStartMon", "PagingStartTue", "PagingStartWed",
      "PagingStartThu", "PagingStartFri", "PagingStartSat"};
  static constexpr std::string_view kEnd[7] = {"PagingEndSun", "PagingEndMon", "PagingEndTue",
                                               "PagingEndWed", "PagingEndThu", "PagingEndFri",
                                               "PagingEndSat"};
  static constexpr std::string_view kKeys[10] = {
      "FunctionKey1", "FunctionKey2", "FunctionKey3", "FunctionKey4", "FunctionKey5",
      "FunctionKey6", "FunctionKey7", "FunctionKey8", "FunctionKey9", "FunctionKey10"};
  io.U16("Version", 0, r.Version);
  // Each time takes 6 bytes, a length byte and five characters: Wednesday (day 3) starts at 613,
  // and the seven end at 637, where the end times begin.
  for (size_t day = 0; day < 7; ++day) io.Str(kStart[day], 595 + 6 * day, 5, r.PagingStart[day]);
  for (size_t day = 0; day < 7; ++day) io.Str(kEnd[day], 637 + 6 * day, 5, r.PagingEnd[day]);
  io.Str("TextFilesDir", 812, 60, r.TextFilesDir);
  io.Str("MessageBaseDir", 995, 60, r.MessageBaseDir);
  io.Str("SystemDir", 1056, 60, r.SystemDir);
  io.Str("SystemName", 1258, 30, r.SystemName);
  io.Str("SysopName", 1374, 35, r.SysopName);
  io.Str("LogFileName", 1410, 60, r.LogFileName);
  io.Bool("DirectScreen", 1475, r.DirectScreen);
  io.Bool("SnowCheck", 1476, r.SnowCheck);
  io.Bool("CommandCodeAllowed", 1496, r.CommandCodeAllowed);
  io.U8("StatusForeground", 1524, r.StatusForeground);
  io.U8("StatusBackground", 1525, r.StatusBackground);
  io.U8("StatusHighlightForeground", 1528, r.StatusHighlightForeground);
  io.U8("StatusHighlightBackground", 1529, r.StatusHighlightBackground);
  io.Bool("MultiLine", 1538, r.MultiLine);
  io.Bool("ShortLogLines", 1547, r.ShortLogLines);
  // With its length byte a command takes 61 bytes, so the first key is at 1552 and the tenth at
  // 2101.
  for (size_t k = 0; k < 10; ++k)
    io.Str(kKeys[k], 1491 + 61 * (k + 1), 60, r.FunctionKeyCommands[k]);
  io.Bool("ShellMacroM", 3026, r.ShellMacroM);
  io.Str("NodeFileDir", 3027, 60, r.NodeFileDir);
}

// homeDir needs its trailing separator, as the log name is joined straight to it. Members not set
// here keep what they held.
void ApplyConfigDefaults(ConfigRecord& r, std::string_view homeDir) {
  r.LogFileName = std::string(homeDir) + "DIRO.LOG";
  r.StatusBackground = 7;
  r.StatusHighlightForeground = 7;
}

}  // namespace kit
