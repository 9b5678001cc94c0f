// Each test process gets a run directory of its own for the doors' watch
// sockets (unless PLEBISCAN_RUN names one already), so that tests running
// side by side never meet on a node's socket; it goes when the process ends.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct PrivateRunDir {
  std::string Path;
  PrivateRunDir() {
    if (getenv("PLEBISCAN_RUN") != nullptr) return;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "plebiscan-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;  // mode 0700
    Path = pattern;
    setenv("PLEBISCAN_RUN", Path.c_str(), 1);
  }
  ~PrivateRunDir() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
};

const PrivateRunDir kRunDir;

}  // namespace
