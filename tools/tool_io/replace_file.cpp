// A whole file written beside the old one and renamed into place; the new
// file keeps the old one's permissions.
#include "tools/tool_io/replace_file.h"

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/dos_error.h"
#include "platform/file.h"

namespace tools {

bool ReplaceFile(const std::string& path, const std::string& content, std::string& error) {
  std::string target = platform::ResolvePath(path);
  std::string temporary = target + ".tmp";
  std::error_code ignored;
  auto mode = std::filesystem::status(target, ignored).permissions();
  platform::File file;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  uint16_t err = file.Create(temporary, platform::Share::DenyAll);
  if (err == platform::kNoError) err = file.WriteAt(0, bytes);
  if (err == platform::kNoError) err = file.Sync();
  if (err == platform::kNoError && mode != std::filesystem::perms::unknown) {
    std::filesystem::permissions(temporary, mode, ignored);
  }
  if (err == platform::kNoError) err = file.RenameTo(target);
  if (err != platform::kNoError) {
    file.Close();
    platform::DeleteFile(temporary);
    error = "cannot write " + target + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  file.Close();
  std::string dir = std::filesystem::path(target).parent_path().string();
  platform::SyncDirectory(dir.empty() ? "." : dir);
  return true;
}

}  // namespace tools
