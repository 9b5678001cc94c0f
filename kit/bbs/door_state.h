// DoorState: everything the kit knows about the running call, in one
// process-wide record with its start values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kit/bbs/config_ra.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/language_ra.h"
#include "kit/bbs/modem_ra.h"
#include "kit/bbs/text_drop_file.h"
#include "kit/bbs/user_on_record.h"
#include "platform/file.h"

namespace kit {

using MinuteHookProc = void (*)(int minutesLeft);
using InactivityHookProc = bool (*)(int stage);
using SysopKeyProc = void (*)();
using StatusPageProc = void (*)(int page);
using DisplayFileProc = uint8_t (*)(const std::string& name, const std::string& abortKeys,
                                    uint8_t mode);
using CommandProc = void (*)(const std::string& command);
using WatchdogProc = void (*)();
using InactivityCheckProc = void (*)(bool keysQueued);

inline constexpr int kSysopKeySlots = 151;

struct DoorStateRecord {
  bool KitActive = false;
  uint8_t BbsDetectState = 2;
  bool ConfigLoaded = false;
  bool ModemLoaded = false;

  ExitInfoRecord ExitInfo;
  std::string ExitInfoPath;
  bool ExitInfoLoaded = false;
  bool ExitInfoWritten = false;
  bool DorInfoLoaded = false;

  // The drop file the BBS left: its kind and path, the place the door
  // command named for it (empty: the start directory), and the line it
  // names, in the words of the PLEBISCAN_LINE setting (empty: none).
  DropFileKind DropFile = DropFileKind::None;
  std::string DropFilePath;
  std::string DropFilePlace;
  std::string DropFileLine;

  ConfigRecord ConfigRec;
  ModemRecord ModemRec;
  LanguageRecord LanguageRec;
  platform::File RalFile;     // the open .RAL file of the caller's language
  uint16_t RalTextCount = 0;  // its number of texts; 0 = none open
  UserOnRecord UserOnRec;
  int32_t UserOnIndex = 0;  // record number from 0
  bool UserOnFound = false;

  std::string HomeDir;      // directory of the program file, with trailing "/"
  std::string StartDirRaw;  // current directory at program start
  std::string StartDir;     // the same with a trailing "/"
  std::string SystemDir;    // RemoteAccess system directory, with trailing "/"

  uint8_t ComPort = 0;
  uint8_t NodeNumber = 1;
  bool LocalCall = false;
  bool AnsiOn = false;
  bool AvatarOn = false;
  bool InShell = false;
  bool DoorRunning = false;

  std::string ChatStartText, ChatEndText, ChatText72, ChatText73;

  MinuteHookProc MinuteHook = nullptr;
  InactivityHookProc InactivityHook = nullptr;
  // The status line page the drop file goes back with: the BBS's, or the
  // one the sysop chose with the page keys (not the door's blank page).
  uint8_t ChosenStatusPage = 0;
  std::array<SysopKeyProc, kSysopKeySlots> SysopKeyTable{};

  bool DisplayActive = false;
  uint8_t DisplayMode = 0;

  // Terminal side. The local colour (LocalAttr) is the local screen's
  // text attribute, platform::Screen.TextAttr.
  uint8_t RemoteAttr = 7;
  std::string LocalKeyQueue;
  std::string RemoteKeyQueue;
  bool RemoteExtendedPending = false;
  bool LastKeyWasLocal = false;
  std::string AbortKeys;
  bool SysopKeysEnabled = true;

  // The call goes over the line, the one of port ComPort (COM1 is port 0
  // to the line layer); false in a local call. SendBreakOnPurge is the
  // modem record's send-break flag, set where MODEM.RA is read.
  bool LineInUse = false;
  bool SendBreakOnPurge = false;

  // Interpreters of the output pipeline.
  bool AvatarInsertMode = false;
  std::string AvatarPending;
  bool AvatarRepeating = false;  // a ^V ^Y pattern is being written out

  // Where the terminal side calls the parts around it; empty = nothing.
  WatchdogProc RunTimeWatchdogHook = nullptr;         // first step of the input poll
  InactivityCheckProc InactivityCheckHook = nullptr;  // last step of the input poll
  StatusPageProc ShowStatusPageHook = nullptr;        // status line page
  WatchdogProc StatusLineClockHook = nullptr;         // the status line's time fields
  DisplayFileProc ShowDisplayFileHook = nullptr;      // display file, abort keys, mode
  CommandProc RunCommandHook = nullptr;               // a command run as a program
};

extern DoorStateRecord DoorState;

// Back to the start values (tests).
void ResetDoorState();

}  // namespace kit
