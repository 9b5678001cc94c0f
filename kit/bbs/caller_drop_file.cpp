// Finding the drop file and reading a foreign one into the kit's caller
// record; EXITINFO.BBS keeps the RemoteAccess path.
#include "kit/bbs/caller_drop_file.h"

#include <filesystem>
#include <utility>

#include "kit/bbs/door32_sys.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/door_sys.h"
#include "kit/bbs/dor_info.h"
#include "kit/bbs/drop_file.h"
#include "kit/bbs/text_format.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/line_choice.h"
#include "platform/program_exit.h"
#include "platform/sysop_notice.h"

namespace kit {

namespace {

// The names the kit shows where neither the drop file nor a CONFIG.RA
// gives one.
constexpr std::string_view kDefaultBbsName = "BBS";
constexpr std::string_view kDefaultSysopName = "Sysop";

struct KindName {
  DropFileKind Kind;
  std::string_view Name;
};

// In the order they are looked for.
constexpr KindName kKinds[] = {{DropFileKind::ExitInfo, "EXITINFO.BBS"},
                               {DropFileKind::Door32Sys, "DOOR32.SYS"},
                               {DropFileKind::DoorSys, "DOOR.SYS"},
                               {DropFileKind::DorInfo, "DORINFO1.DEF"}};

// The kind a file's name says; DORINFO1.DEF may carry another node digit.
DropFileKind KindOfName(std::string_view fileName) {
  std::string name = UpCaseText(fileName);
  for (const KindName& k : kKinds) {
    if (name == k.Name) return k.Kind;
  }
  if (name.size() == 12 && name.starts_with("DORINFO") && name.ends_with(".DEF")) {
    return DropFileKind::DorInfo;
  }
  return DropFileKind::None;
}

// Whether the drop file of that kind is at path. EXITINFO.BBS is opened
// into FoundExitInfo for ReadDropFiles, so that it is looked at once. A
// name missing says so in the open; after any other failure the directory
// is asked, as a file there that cannot be opened is still the call's.
bool DropFileThere(DropFileKind kind, const std::string& path) {
  if (kind != DropFileKind::ExitInfo) return platform::FileExists(path);
  uint16_t err = DoorState.FoundExitInfo.Open(path, platform::Access::Read);
  return err == platform::kNoError ||
         (err != platform::kFileNotFound && platform::FileExists(path));
}

bool UseAlias() {
  return platform::EnvironmentValue("PLEBISCAN_USER_NAME") == "alias";
}

}  // namespace

bool TakeDropFilePlace(std::string_view parameter) {
  std::error_code error;
  if (parameter.empty() || !std::filesystem::exists(std::filesystem::path(parameter), error)) {
    return false;
  }
  DoorState.DropFilePlace = platform::FullPath(parameter);
  return true;
}

bool FindDropFile() {
  DoorState.DropFile = DropFileKind::None;
  DoorState.DropFilePath.clear();
  DoorState.FoundExitInfo = platform::File();
  std::string dir = DoorState.StartDir;
  const std::string& place = DoorState.DropFilePlace;
  if (!place.empty() && !platform::DirectoryExists(place)) {
    DropFileKind kind = KindOfName(std::filesystem::path(place).filename().string());
    if (kind == DropFileKind::None || !DropFileThere(kind, place)) return false;
    DoorState.DropFile = kind;
    DoorState.DropFilePath = place;
    return true;
  }
  if (!place.empty()) dir = AddBackslash(place);
  for (const KindName& k : kKinds) {
    std::string path = dir + std::string(k.Name);
    if (DropFileThere(k.Kind, path)) {
      DoorState.DropFile = k.Kind;
      DoorState.DropFilePath = path;
      return true;
    }
  }
  return false;
}

void ReadDropFiles() {
  // Used now or not at all: later reads open the file afresh.
  platform::File found = std::move(DoorState.FoundExitInfo);
  if (!ForeignDropFile()) {
    // A place the door command named wins over the system directory.
    if (DoorState.DropFile == DropFileKind::ExitInfo && !DoorState.DropFilePlace.empty()) {
      DoorState.ExitInfoPath = DoorState.DropFilePath;
    }
    if (DoorState.BbsDetectState == 0) {
      // A single-line system's CONFIG.RA may name another one.
      if (DoorState.ExitInfoPath != DoorState.DropFilePath) found = platform::File();
      ReadExitInfoFrom(std::move(found));
      ReadDorInfo();
    }
    return;
  }
  DropFileCall call;
  DropFileText text;
  bool read = false;
  switch (DoorState.DropFile) {
    case DropFileKind::Door32Sys:
      read = ReadDoor32Sys(DoorState.DropFilePath, call, text);
      break;
    case DropFileKind::DoorSys:
      read = ReadDoorSys(DoorState.DropFilePath, call, text);
      break;
    default:
      read = ReadDorInfoCall(DoorState.DropFilePath, call, text);
      break;
  }
  if (!read) {
    platform::SysopNotice(text.Problem);
    platform::EndProgram(0);
  }
  ApplyDropFileCall(call);
}

void ApplyDropFileCall(const DropFileCall& call) {
  ExitInfoRecord& caller = DoorState.ExitInfo;
  caller = call.Caller;
  if (UseAlias() && !caller.UserHandle.empty()) caller.UserName = caller.UserHandle;
  DoorState.AnsiOn = (caller.UserAttr1 & 0x08) != 0;
  DoorState.AvatarOn = (caller.UserAttr2 & 0x02) != 0;
  DoorState.ExitInfoLoaded = true;
  DoorState.NodeNumber = call.NodeNumber == 0 ? 1 : call.NodeNumber;
  DoorState.ComPort =
      call.Comm == CommType::Serial ? static_cast<uint8_t>(std::min(call.Port, 255)) : 0;
  DoorState.DropFileLine = DropFileLineSetting(call);

  ConfigRecord& config = DoorState.ConfigRec;
  if (!call.BbsName.empty()) config.SystemName = call.BbsName;
  if (!call.SysopName.empty()) config.SysopName = call.SysopName;
  if (config.SystemName.empty()) config.SystemName = kDefaultBbsName;
  if (config.SysopName.empty()) config.SysopName = kDefaultSysopName;
}

std::string DropFileLineSetting(const DropFileCall& call) {
  switch (call.Comm) {
    case CommType::Local:
      return {};
    case CommType::Telnet:
      return "socket:" + std::to_string(call.Port);
    case CommType::Serial:
      break;
  }
  if (call.PortIsDescriptor) {
    if (std::string device = platform::InheritedDeviceSetting(call.Port); !device.empty()) {
      return device;
    }
  }
  return platform::CallerOnStandardIo() ? "" : "serial";
}

}  // namespace kit
