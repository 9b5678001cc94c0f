// Choosing the caller's language and reading its numbered texts from the
// open .RAL file, with the built-in English texts as fallback.
#include "kit/bbs/language.h"

#include <string_view>

#include "kit/bbs/bbs_log.h"
#include "kit/bbs/door_state.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/file.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/record_codec.h"

namespace kit {

void Fields(FieldIo& io, LanguageRecord& r) {
  io.Str("Name", 0, 20, r.Name);
  io.Str("TextFile", 22, 60, r.TextFile);
  io.Str("DisplayDir", 144, 60, r.DisplayDir);
}

uint16_t RalPosition(uint16_t indexWord) {
  return static_cast<uint16_t>(indexWord - (indexWord >> 8));
}

namespace {

constexpr std::string_view kFallbackRal = "ENGLISH.RAL";

bool CanOpen(std::string_view storedPath) {
  return platform::FileExists(platform::MapDosPath(storedPath));
}

// Record n (from 1) of LANGUAGE.RA into LanguageRec; true when its text
// file can be opened.
bool OpenLanguage(uint32_t n) {
  platform::File file;
  if (file.Open(DoorState.StartDir + "Language.Ra", platform::Access::Read,
                platform::Share::DenyWrite) != platform::kNoError &&
      file.Open(DoorState.SystemDir + "Language.Ra", platform::Access::Read,
                platform::Share::DenyWrite) != platform::kNoError) {
    return false;
  }
  uint64_t size = 0;
  LanguageBytes bytes;
  if (n == 0 || file.Size(size) != platform::kNoError || size / kLanguageSize < n ||
      file.ReadAt((n - 1) * uint64_t{kLanguageSize}, bytes) != platform::kNoError) {
    return false;
  }
  DoorState.LanguageRec = DecodeRecord<LanguageRecord>(bytes);
  return CanOpen(DoorState.LanguageRec.TextFile);
}

void OpenRalFile() {
  const std::string& textFile = DoorState.LanguageRec.TextFile;
  if (textFile.empty()) return;
  platform::File& ral = DoorState.RalFile;
  if (uint16_t err = ral.Open(platform::MapDosPath(textFile), platform::Access::Read);
      err != platform::kNoError) {
    platform::RunError(err);
  }
  uint8_t count[2];
  if (uint16_t err = ral.ReadAt(0, count); err != platform::kNoError) platform::RunError(err);
  DoorState.RalTextCount = platform::RecordReader(count).U16(0);
}

}  // namespace

void SelectLanguage() {
  ExitInfoRecord& exitInfo = DoorState.ExitInfo;
  if (exitInfo.LanguageNumber == 0) exitInfo.LanguageNumber = 1;
  if (!OpenLanguage(exitInfo.LanguageNumber)) {
    platform::ConsoleWrite("Unable to use requested .RAL file. Trying language 1.\r\n");
    platform::Sleep(1000);
    if (!OpenLanguage(1)) {
      platform::ConsoleWrite("Unable to use language 1. Trying " + std::string(kFallbackRal) +
                             "\r\n");
      exitInfo.LanguageNumber = 0;
      DoorState.LanguageRec.Name = "Default";
      DoorState.LanguageRec.TextFile = kFallbackRal;
      if (!CanOpen(kFallbackRal)) {
        constexpr std::string_view kWarning =
            "WARNING: Unable to open any .RAL file. Some text may be suppressed!";
        platform::ConsoleWrite(std::string(kWarning) + "\r\n");
        platform::Sleep(1000);
        WriteLog(kWarning);
        return;
      }
    }
  }
  OpenRalFile();
}

std::string GetText(uint16_t number) {
  std::string text;
  bool failed = false;
  if (number != 0 && number <= DoorState.RalTextCount) {
    platform::File& ral = DoorState.RalFile;
    uint8_t word[2];
    failed = ral.ReadAt(2u * number, word) != platform::kNoError;
    uint16_t position = RalPosition(platform::RecordReader(word).U16(0));
    uint32_t end = 0;
    if (number == DoorState.RalTextCount) {
      uint64_t size = 0;
      failed = failed || ral.Size(size) != platform::kNoError;
      end = static_cast<uint32_t>(size + 1);
    } else {
      failed = failed || ral.ReadAt(2u * number + 2, word) != platform::kNoError;
      end = RalPosition(platform::RecordReader(word).U16(0));
    }
    auto length = static_cast<uint8_t>(end - position - 1);
    uint8_t record[256];
    failed = failed || ral.ReadAt(position, std::span(record, length + 1u)) != platform::kNoError;
    if (!failed) {
      uint8_t colour = record[0];
      text.assign(reinterpret_cast<const char*>(record + 1), length);
      bool marked = text.find('\xFF') != std::string::npos;
      while (!text.empty() && (text.back() == '\0' || text.back() == '\xFF')) text.pop_back();
      if (colour != 0) {
        std::string code = "`A" + std::to_string(colour) + ":";
        size_t at = 0;
        if (marked) {
          size_t blank = text.find(' ');
          at = blank == std::string::npos ? 0 : blank + 1;
        }
        text.insert(at, code);
      }
    }
  }
  if (text.empty()) text = BuiltInText(number);
  if (failed) return {};
  return text.substr(0, 255);
}

void CloseLanguage() {
  // Read only: closing it loses nothing.
  if (DoorState.RalTextCount != 0) (void)DoorState.RalFile.Close();
  DoorState.RalTextCount = 0;
}

std::string_view BuiltInText(uint16_t number) {
  static constexpr std::string_view kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
  static constexpr std::string_view kEditorKeys[] = {"D Delete",    "E Edit line", "R Replace",
                                                     "I Insert",    "H Help",      "C Continue",
                                                     "L List text", "S Save",      "Q Quit"};
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static constexpr std::string_view kDateFormats[] = {"DD-MM-YY", "MM-DD-YY", "YY-MM-DD",
                                                      "DD-Mmm-YY"};
  static constexpr std::string_view kSexes[] = {"Unknown", "Male", "Female"};
  if (number >= 251 && number <= 257) return kDays[number - 251];
  if (number >= 289 && number <= 297) return kEditorKeys[number - 289];
  if (number >= 384 && number <= 395) return kMonths[number - 384];
  if (number >= 477 && number <= 480) return kDateFormats[number - 477];
  if (number >= 651 && number <= 653) return kSexes[number - 651];
  switch (number) {
    case 1:
      return "Y Yes";
    case 2:
      return "N No";
    case 37:
      return "Sorry, but your access to this system has been suspended by the sysop.";
    case 40:
      return "minutes";
    case 64:
      return "Sorry, daily time limit exceeded -- call back tomorrow.";
    case 65:
      return "WARNING -- Time remaining:";
    case 66:
      return "* User Inactivity Timeout, Disconnecting *";
    case 67:
      return "You are about to be disconnected for inactivity!";
    case 68:
      return "YN= Continue? [Yes/no/=]";
    case 69:
      return "Sysop breaking in for a chat:";
    case 71:
      return "Sysop chat mode ended";
    case 98:
      return "Choose a user (enter the line number): ";
    case 99:
      return "Sorry, there isn't anyone on that line";
    case 100:
      return "doesn't wish to be disturbed.";
    case 102:
      return "Message to";
    case 104:
      return "Aborted.";
    case 105:
      return "Processing...";
    case 106:
      return "Message sent";
    case 117:
      return "ON ";
    case 118:
      return "OFF";
    case 168:
      return "Callers On-Line to";
    case 169:
      return "Name                         Line   BaudRate   Status     Location";
    case 170:
      return "Browsing";
    case 171:
      return "File Xfer";
    case 172:
      return "Messages";
    case 173:
      return "Door";
    case 174:
      return "Sysop Chat";
    case 175:
      return "Quest'naire";
    case 258:
      return "Press (Enter) to continue:";
    case 272:
      return "There is no message text!";
    case 273:
      return "Delete starting at line #";
    case 274:
      return "Delete ending   at line #";
    case 275:
      return "Enter line # to edit";
    case 276:
      return "Maximum length exceeded!";
    case 283:
      return "Begin your message now. Words are wrapped automaticaly.";
    case 284:
      return "Maximum of";
    case 285:
      return "lines";
    case 286:
      return "characters per line";
    case 287:
      return "Functions available:";
    case 288:
      return "lines in text";
    case 298:
      return "Select:";
    case 299:
      return "Are you sure";
    case 301:
      return "Saving message to disk ...";
    case 302:
      return "Subject :";
    case 303:
      return "Enter the name to use :";
    case 304:
      return "Verifying user ...";
    case 305:
      return "You can't use another user's name!";
    case 306:
      return "You can't use that name, try another";
    case 307:
      return "To      :";
    case 322:
      return "From    :";
    case 332:
      return "Private";
    case 489:
      return "Nobody";
    default:
      return {};
  }
}

}  // namespace kit
