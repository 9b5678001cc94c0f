// CONFIG.RA, the RemoteAccess system configuration: the kit reads its first
// 6331 bytes and never writes it. Directories are kept as stored (DOS
// form); platform::MapDosPath turns them into Linux paths.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/bbs/record_fields.h"

namespace kit {

inline constexpr size_t kConfigRaSize = 6331;
inline constexpr uint16_t kMinimumConfigVersion = 0x0200;
using ConfigBytes = std::array<uint8_t, kConfigRaSize>;

struct ConfigRecord {
  ConfigBytes Raw{};
  uint16_t Version = 0;                    // at least 0x0200 for the kit
  std::array<std::string, 7> PagingStart;  // String[5] HH:MM, Sunday first
  std::array<std::string, 7> PagingEnd;
  std::string TextFilesDir;    // String[60]
  std::string MessageBaseDir;  // String[60]
  std::string SystemDir;       // String[60]
  std::string SystemName;      // String[30], the name of the BBS
  std::string SysopName;       // String[35]
  std::string LogFileName;     // String[60]; "*N" stands for the node number
  bool DirectScreen = false;
  bool SnowCheck = false;
  bool CommandCodeAllowed = false;  // the text code that runs a command
  uint8_t StatusForeground = 0;
  uint8_t StatusBackground = 0;
  uint8_t StatusHighlightForeground = 0;
  uint8_t StatusHighlightBackground = 0;
  bool MultiLine = false;  // node files live in the node's own directory
  bool ShortLogLines = false;
  std::array<std::string, 10> FunctionKeyCommands;  // String[60], ALT-F1 to ALT-F10
  bool ShellMacroM = false;                         // the sysop shell command gets "*M"
  std::string NodeFileDir;                          // String[60]; empty = the system directory
};

void Fields(FieldIo& io, ConfigRecord& r);

// The values the kit uses before (or where) CONFIG.RA does not give them:
// the log HomeDir + "DIRO.LOG", status colours light grey.
void ApplyConfigDefaults(ConfigRecord& r, std::string_view homeDir);

}  // namespace kit
