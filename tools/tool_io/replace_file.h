// Writing a whole file so that a failure never leaves part of it: the
// sysop tools' one way to write what they make or change.
#pragma once

#include <string>

namespace tools {

// The content under a temporary name beside the file, flushed, then
// renamed over it in one step: a write that fails (a full disk) leaves the
// old file, or none. False with a one-line error when it failed.
[[nodiscard]] bool ReplaceFile(const std::string& path, const std::string& content,
                               std::string& error);

}  // namespace tools
