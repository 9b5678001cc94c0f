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
  uint16_t err = file.CreateNew(temporary, platform::Share::DenyAll);
  if (err == platform::kNoError) err = file.WriteAt(0, bytes);
  if (err == platform::kNoError) err = file.Sync();
  if (err == platform::kNoError && mode != std::filesystem::perms::unknown) {
    std::filesystem::permissions(temporary, mode, ignored);
  }
  if (err == platform::kNoError) err = file.RenameTo(target);
  if (err != platform::kNoError) {
    // The first error is the one to tell; cleaning up may fail as well.
    (void)file.Close();
    (void)platform::DeleteFile(temporary);
    error = "cannot write " + target + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  // The new file is in place; it may still not survive a crash.
  err = file.Close();
  std::string dir = std::filesystem::path(target).parent_path().string();
  if (err == platform::kNoError) err = platform::SyncDirectory(dir.empty() ? "." : dir);
  if (err != platform::kNoError) {
    error = "wrote " + target + " but cannot flush it (DOS error " + std::to_string(err) + ")";
    return false;
  }
  return true;
}

}  // namespace tools
