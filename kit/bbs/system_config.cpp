// CONFIG.RA and MODEM.RA, each looked for in the node's start directory,
// then in the system directory, and read as far as the kit needs them.
// RemoteAccess's files are spelt in capitals, as it names them on disk, so
// that they open at the first try; any other spelling is found too.
#include "kit/bbs/system_config.h"

#include <span>
#include <utility>

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_format.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/program_exit.h"
#include "platform/sysop_notice.h"

namespace kit {

namespace {

// Opens the first of the two that exists, others denied write.
bool OpenShared(platform::File& file, const std::string& first, const std::string& second) {
  return file.Open(first, platform::Access::Read, platform::Share::DenyWrite) ==
             platform::kNoError ||
         file.Open(second, platform::Access::Read, platform::Share::DenyWrite) ==
             platform::kNoError;
}

// Up to out.size() bytes from the start of the file; got says how many.
size_t ReadPrefix(platform::File& file, std::span<uint8_t> out) {
  size_t got = 0;
  if (uint16_t err = file.ReadSomeAt(0, out, got); err != platform::kNoError) {
    platform::RunError(err);
  }
  return got;
}

std::string DirectoryText(std::string_view stored) {
  std::string dir = Trim(stored);
  return dir.empty() ? dir : AddBackslash(platform::MapDosPath(dir));
}

bool OpenConfigRa(platform::File& file) {
  return OpenShared(file, DoorState.StartDir + "CONFIG.RA", DoorState.SystemDir + "CONFIG.RA");
}

bool LoadConfigRa(platform::File& file) {
  if (!file.IsOpen()) return false;
  ConfigBytes bytes{};
  size_t got = ReadPrefix(file, bytes);
  LoadRecord(DoorState.ConfigRec, std::span<const uint8_t>(bytes).first(got));
  DoorState.ConfigLoaded = true;
  return true;
}

bool LoadModemRa() {
  platform::File file;
  if (!OpenShared(file, DoorState.StartDir + "MODEM.RA", DoorState.SystemDir + "MODEM.RA")) {
    return false;
  }
  ModemBytes bytes{};
  size_t got = ReadPrefix(file, bytes);
  LoadRecord(DoorState.ModemRec, std::span<const uint8_t>(bytes).first(got));
  DoorState.ModemLoaded = true;
  return true;
}

}  // namespace

std::string EnvironmentSystemDir() {
  return DirectoryText(platform::EnvironmentValue("RA"));
}

void ReadSystemConfig() {
  DoorState.SystemDir = EnvironmentSystemDir();
  platform::File config;
  OpenConfigRa(config);
  ReadSystemConfigFrom(std::move(config));
}

void ReadSystemConfigFrom(platform::File config) {
  DoorState.SystemDir = EnvironmentSystemDir();
  if (!LoadConfigRa(config)) platform::SysopNotice("\xFE Error opening CONFIG.RA!");

  DoorState.SystemDir = DirectoryText(DoorState.ConfigRec.SystemDir);
  if (!DoorState.ConfigRec.MultiLine) {
    DoorState.ExitInfoPath = platform::FullPath(DoorState.SystemDir + "EXITINFO.BBS");
  }
  if (DoorState.ConfigRec.Version < kMinimumConfigVersion) {
    DoorState.BbsDetectState = 2;
    return;
  }
  if (!LoadModemRa()) platform::SysopNotice("\xFE Error opening MODEM.RA");
}

void ReadOptionalSystemConfig() {
  DoorState.SystemDir = EnvironmentSystemDir();
  if (platform::File config; OpenConfigRa(config) && LoadConfigRa(config)) {
    if (std::string dir = DirectoryText(DoorState.ConfigRec.SystemDir); !dir.empty()) {
      DoorState.SystemDir = dir;
    }
    LoadModemRa();
  }
  DoorState.BbsDetectState = 0;
}

std::string NodeFileDir() {
  std::string dir = DirectoryText(DoorState.ConfigRec.NodeFileDir);
  return dir.empty() ? DoorState.SystemDir : dir;
}

}  // namespace kit
