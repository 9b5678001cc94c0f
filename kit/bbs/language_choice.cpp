// Choosing the caller's language through LANGUAGE.RA and opening its .RAL
// file, with the fallbacks and their warnings.
#include "kit/bbs/language_choice.h"

#include <string_view>

#include "kit/bbs/bbs_log.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/ral_file.h"
#include "platform/console_writer.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/event_loop.h"
#include "platform/file.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"

namespace kit {

namespace {

constexpr std::string_view kFallbackRal = "ENGLISH.RAL";

// Opens a language's text file into RalFile; false when there is none. A
// name that is missing says so in the open itself; after any other failure
// the directory is asked, and a file that is there but cannot be opened
// stops the door.
bool OpenRal(std::string_view storedPath) {
  std::string path = platform::MapDosPath(storedPath);
  uint16_t err = DoorState.RalFile.Open(path, platform::Access::Read);
  if (err == platform::kNoError) return true;
  if (err == platform::kFileNotFound || !platform::FileExists(path)) return false;
  platform::RunError(err);
}

// Record n (from 1) of LANGUAGE.RA into LanguageRec; true when its text
// file is open.
bool OpenLanguage(uint32_t n) {
  platform::File file;
  if (file.Open(DoorState.StartDir + "LANGUAGE.RA", platform::Access::Read,
                platform::Share::DenyWrite) != platform::kNoError &&
      file.Open(DoorState.SystemDir + "LANGUAGE.RA", platform::Access::Read,
                platform::Share::DenyWrite) != platform::kNoError) {
    return false;
  }
  // A file too short to hold record n fails the read.
  LanguageBytes bytes;
  if (n == 0 || file.ReadAt((n - 1) * uint64_t{kLanguageSize}, bytes) != platform::kNoError) {
    return false;
  }
  DoorState.LanguageRec = DecodeRecord<LanguageRecord>(bytes);
  return OpenRal(DoorState.LanguageRec.TextFile);
}

void ReadRalFileCount() {
  if (uint16_t err = ReadRalCount(DoorState.RalFile, DoorState.RalTextCount);
      err != platform::kNoError) {
    platform::RunError(err);
  }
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
      if (!OpenRal(kFallbackRal)) {
        constexpr std::string_view kWarning =
            "WARNING: Unable to open any .RAL file. Some text may be suppressed!";
        platform::ConsoleWrite(std::string(kWarning) + "\r\n");
        platform::Sleep(1000);
        WriteLog(kWarning);
        return;
      }
    }
  }
  ReadRalFileCount();
}

void CloseLanguage() {
  // Read only: closing it loses nothing.
  if (DoorState.RalTextCount != 0) (void)DoorState.RalFile.Close();
  DoorState.RalTextCount = 0;
}

}  // namespace kit
