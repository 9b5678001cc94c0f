// DoorState: the BBS call's record, the one every room of the kit reads:
// the drop file, the BBS's files, directories, node and port, terminal
// flags, the key queues and abort keys, the door's hooks and the sysop key
// table. What one room keeps for itself lives in that room (the watchdogs'
// ticks, the status line's shown values, the caller's character set, the
// AVATAR stage's sequence, the input poll's key decoder, the text device's
// text codes, the line).
//
// Beside each field: the files that write it. Every kit file may read any
// field; the door writes none directly, only through the services named
// (kit/terminal/services.h). "start-up" is kit/terminal/door_start_up.cpp,
// "exit" kit/terminal/door_exit.cpp.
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

inline constexpr int kSysopKeySlots = 151;

struct DoorStateRecord {
  // The call's course. KitActive: start-up, once StartDoor has run.
  // BbsDetectState (0 RemoteAccess found, 2 none): start-up,
  // bbs/system_config.cpp. ConfigLoaded: bbs/system_config.cpp, cleared by
  // start-up. ModemLoaded: bbs/system_config.cpp.
  bool KitActive = false;
  uint8_t BbsDetectState = 2;
  bool ConfigLoaded = false;
  bool ModemLoaded = false;

  // The drop file in memory. Filled by bbs/drop_file.cpp (EXITINFO.BBS,
  // also read back after an external program) or bbs/caller_drop_file.cpp
  // (another BBS package's drop file), zeroed by start-up. During the call:
  // terminal/watchdogs.cpp (TimeLeft, MinutesUsedToday), bbs/limits.cpp
  // (TimeLeft, DownloadLimitKb for a new security level),
  // bbs/language_choice.cpp (LanguageNumber), terminal/sysop_keys.cpp
  // (SecurityLevel, SysopNextFlag), terminal/status_line.cpp and exit
  // (StatusLineMode), terminal/external_program.cpp (WantsChat),
  // bbs/drop_file.cpp (CreationTime, as it writes the file back), and the
  // door's SetUserName (UserName, terminal/services.cpp).
  ExitInfoRecord ExitInfo;
  // Where it is: start-up, bbs/system_config.cpp (a single-line system's),
  // bbs/caller_drop_file.cpp (the place the door command named).
  std::string ExitInfoPath;
  // Read: bbs/drop_file.cpp, bbs/caller_drop_file.cpp; cleared by start-up.
  bool ExitInfoLoaded = false;
  bool ExitInfoWritten = false;  // bbs/drop_file.cpp
  bool DorInfoLoaded = false;    // bbs/dor_info.cpp; cleared by start-up

  // The drop file the BBS left: its kind and path, the place the door
  // command named for it (empty: the start directory), and the line it
  // names, in the words of the PLEBISCAN_LINE setting (empty: none). All
  // four: bbs/caller_drop_file.cpp.
  DropFileKind DropFile = DropFileKind::None;
  std::string DropFilePath;
  std::string DropFilePlace;
  std::string DropFileLine;
  // EXITINFO.BBS as FindDropFile found it, open for reading and not yet
  // locked, until ReadDropFiles reads it from there: bbs/caller_drop_file.cpp.
  platform::File FoundExitInfo;

  // The BBS's files. ConfigRec: start-up (zeroed, then its defaults),
  // bbs/system_config.cpp (CONFIG.RA), bbs/caller_drop_file.cpp (the BBS
  // and sysop names of a foreign drop file), the door's SetBbsName
  // (SystemName, terminal/services.cpp). ModemRec: start-up (zeroed),
  // bbs/system_config.cpp (MODEM.RA). LanguageRec, RalFile, RalTextCount:
  // bbs/language_choice.cpp (RalTextCount 0 = no .RAL file open). UserOnRec,
  // UserOnIndex (record number from 0), UserOnFound: bbs/user_on.cpp.
  ConfigRecord ConfigRec;
  ModemRecord ModemRec;
  LanguageRecord LanguageRec;
  platform::File RalFile;
  uint16_t RalTextCount = 0;
  UserOnRecord UserOnRec;
  int32_t UserOnIndex = 0;
  bool UserOnFound = false;

  // Directories, with a trailing "/" but StartDirRaw. HomeDir (of the
  // program file), StartDirRaw (current at program start), StartDir:
  // start-up. SystemDir (RemoteAccess's): bbs/system_config.cpp.
  std::string HomeDir;
  std::string StartDirRaw;
  std::string StartDir;
  std::string SystemDir;

  // Node and port. ComPort: start-up, bbs/dor_info.cpp,
  // bbs/caller_drop_file.cpp. NodeNumber: start-up, bbs/user_on.cpp,
  // bbs/caller_drop_file.cpp.
  uint8_t ComPort = 0;
  uint8_t NodeNumber = 1;

  // Terminal flags. LocalCall (the caller at the local keyboard): start-up.
  // AnsiOn, AvatarOn: bbs/drop_file.cpp, bbs/caller_drop_file.cpp, start-up;
  // AvatarOn also terminal/caller_charset.cpp (off for a UTF-8 caller).
  // InShell (an external program runs): start-up,
  // terminal/external_program.cpp. DoorRunning (the door owns the whole
  // screen): start-up, the door's SetDoorRunning (terminal/services.cpp).
  bool LocalCall = false;
  bool AnsiOn = false;
  bool AvatarOn = false;
  bool InShell = false;
  bool DoorRunning = false;

  // Language texts of the chat: start-up.
  std::string ChatStartText, ChatEndText, ChatText72, ChatText73;

  // The time limit's and the silence's hooks: start-up (the kit's warnings),
  // cleared by exit; tests put their own.
  MinuteHookProc MinuteHook = nullptr;
  InactivityHookProc InactivityHook = nullptr;
  // The status line page the drop file goes back with: the BBS's, or the
  // one the sysop chose with the page keys (not the door's blank page).
  // start-up, terminal/status_line.cpp, terminal/key_input.cpp (page keys).
  uint8_t ChosenStatusPage = 0;
  // terminal/sysop_keys.cpp (the kit's keys), the door's FreeSysopKey
  // (terminal/services.cpp).
  std::array<SysopKeyProc, kSysopKeySlots> SysopKeyTable{};

  // A display file is being shown, and the paging argument of the last
  // one: terminal/display_file.cpp.
  bool DisplayActive = false;
  uint8_t DisplayMode = 0;

  // The caller's terminal as the kit last left it, the local screen in
  // step: the colour (the local one is platform::Screen.TextAttr) and
  // AVATAR's insert mode. Both: terminal/terminal_emulation.cpp,
  // terminal/avatar_stage.cpp, terminal/text_device.cpp; the colour also
  // terminal/local_ansi.cpp and start-up.
  uint8_t RemoteAttr = 7;
  bool AvatarInsertMode = false;
  // The key queues: terminal/key_input.cpp.
  std::string LocalKeyQueue;
  std::string RemoteKeyQueue;
  bool RemoteExtendedPending = false;
  bool LastKeyWasLocal = false;
  // terminal/key_input.cpp, terminal/display_file.cpp, and
  // terminal/text_device.cpp (marks the output broken off).
  std::string AbortKeys;
  // start-up, terminal/key_input.cpp (off while a sysop key runs), exit.
  bool SysopKeysEnabled = true;

  // Where the terminal side calls the parts around it; empty = nothing.
  // Calls rather than hooks would close circles of includes (the status
  // line, display files and external programs write through the text
  // device that calls them), and tests put their own in. Start-up
  // (InitDoorKit); the clock's cleared by exit.
  StatusPageProc ShowStatusPageHook = nullptr;    // status line page
  WatchdogProc StatusLineClockHook = nullptr;     // the status line's time fields
  DisplayFileProc ShowDisplayFileHook = nullptr;  // display file, abort keys, mode
  CommandProc RunCommandHook = nullptr;           // a command run as a program
};

extern DoorStateRecord DoorState;

// This record back to its start values (tests; ResetKitState in
// kit/terminal/services.h resets every room of the kit).
void ResetDoorState();

}  // namespace kit
