// The drive mapping for paths stored in DOS form.
#include "platform/dos_path.h"

#include "platform/environment.h"

namespace platform {

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The Linux directory of a drive, with a trailing "/".
std::string DriveDirectory(char letter) {
  std::string name = "PLEBISCAN_DRIVE_";
  name += static_cast<char>(letter & ~0x20);
  std::string dir = EnvironmentValue(name.c_str());
  if (dir.empty()) return "/";
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::string MapDosPath(std::string_view path) {
  std::string result;
  if (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0])) {
    result = DriveDirectory(path[0]);
    path.remove_prefix(2);
    while (!path.empty() && (path.front() == '\\' || path.front() == '/')) path.remove_prefix(1);
  }
  for (char c : path) result += c == '\\' ? '/' : c;
  return result;
}

}  // namespace platform
