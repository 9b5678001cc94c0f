// Appending lines to the BBS log, with the date and node tag the BBS's own
// lines carry.
#include "kit/bbs/bbs_log.h"

#include "kit/bbs/date_text.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/text_format.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file.h"

namespace kit {

std::string LogFilePath() {
  std::string path = platform::MapDosPath(DoorState.ConfigRec.LogFileName);
  // The file name is upper-cased as on DOS; the directories keep the
  // sysop's spelling (a UTF-8 name must not go through CP437 upper case)
  // and are found ignoring case anyway.
  size_t name = path.find_last_of('/') + 1;
  path.replace(name, std::string::npos, UpCaseText(std::string_view(path).substr(name)));
  for (size_t star = path.find('*'); star != std::string::npos; star = path.find('*', star + 1)) {
    if (star + 1 < path.size() && (path[star + 1] == 'N' || path[star + 1] == 'n')) {
      path.replace(star, 2, std::to_string(DoorState.NodeNumber));
      break;
    }
  }
  return path;
}

void WriteLog(std::string_view text) {
  WriteLog(std::span(&text, 1));
}

void WriteLog(std::span<const std::string_view> texts) {
  std::string path = LogFilePath();
  if (path.empty()) return;
  bool shortLines = DoorState.ConfigRec.ShortLogLines;
  std::string head = "> ";
  if (!shortLines) head += FormatDate(TodayText(), 4).substr(0, 6) + " ";
  head += ClockText(true, false) + " ";
  head += shortLines ? " " : "RA" + PadLeft(NumberText(DoorState.NodeNumber), 2, '0') + " ";
  std::string lines;
  for (std::string_view text : texts) lines += head + LineText(text) + "\r\n";
  platform::File file;
  if (file.OpenAppend(path, platform::Share::DenyWrite) != platform::kNoError) return;
  // The BBS's log is a record for the sysop; the call goes on without it.
  (void)file.Append(lines);
  (void)file.Close();
}

}  // namespace kit
