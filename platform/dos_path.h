// Paths the BBS's files store in DOS form (C:\RA\TXT\) mapped to Linux
// directories: each drive letter X is the directory named by the
// environment variable PLEBISCAN_DRIVE_X, or "/" when it is unset.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "X:\dir\file" or "X:dir\file" becomes the drive's directory + "dir/file";
// every other path (already in Linux form, or relative) is returned with
// "\" turned into "/" and otherwise as it was.
std::string MapDosPath(std::string_view path);

}  // namespace platform
