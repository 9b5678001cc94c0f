// Appending lines to the BBS log, with the date and node tag the BBS's own
// lines carry.
#include "kit/bbs/bbs_log.h"

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_helpers.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace kit {

std::string LogFilePath() {
  std::string name = UpCaseText(DoorState.ConfigRec.LogFileName);
  if (size_t node = name.find("*N"); node != std::string::npos) {
    name.replace(node, 2, std::to_string(DoorState.NodeNumber));
  }
  return platform::MapDosPath(name);
}

void WriteLog(std::string_view text) {
  std::string path = LogFilePath();
  if (path.empty()) return;
  bool shortLines = DoorState.ConfigRec.ShortLogLines;
  std::string line = "> ";
  if (!shortLines) line += FormatDate(TodayText(), 4).substr(0, 6) + " ";
  line += ClockText(true, false) + " ";
  line += shortLines ? " " : "RA" + PadLeft(NumberText(DoorState.NodeNumber), 2, '0') + " ";
  line += text;
  line += "\r\n";
  platform::File file;
  if (file.OpenAppend(path, platform::Share::DenyWrite) != platform::kNoError) return;
  file.Append(line);
  file.Close();
}

}  // namespace kit
