// The numbered texts from the open .RAL file, with the built-in English
// texts as fallback.
#include "kit/bbs/language.h"

#include <string_view>

#include "kit/bbs/door_state.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/record_codec.h"

namespace kit {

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
