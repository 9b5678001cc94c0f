// The layers as the sources include each other: door on the kit, the kit on
// the platform, the kit's terminal side on its BBS side, never the other way;
// the door reaches the kit through services.h (and the record codec), and of
// the platform only its file layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  std::string_view Dir;
  // What its files may include: folders (ending in "/") or single headers.
  std::vector<std::string_view> May;
};

const std::vector<Layer> kLayers = {
    {"platform/", {"platform/"}},
    {"kit/bbs/", {"platform/", "kit/bbs/"}},
    {"kit/terminal/", {"platform/", "kit/bbs/", "kit/terminal/"}},
    // The door's files through the platform's file layer, all else through
    // the kit's services.
    {"door/",
     {"door/", "kit/terminal/services.h", "kit/bbs/record_fields.h", "platform/file.h",
      "platform/dos_error.h", "platform/program_exit.h", "platform/record_codec.h"}},
};

bool Allowed(const Layer& layer, std::string_view header) {
  for (std::string_view may : layer.May) {
    if (may.ends_with('/') ? header.starts_with(may) : header == may) return true;
  }
  return false;
}

std::string Listed(const std::vector<std::string_view>& may) {
  std::string text;
  for (std::string_view m : may) text += (text.empty() ? "" : ", ") + std::string(m);
  return text;
}

// Every quoted include of the file.
std::vector<std::string> Includes(const fs::path& file) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> headers;
  std::ifstream in(file);
  std::smatch match;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, match, kInclude)) headers.push_back(match[1]);
  }
  return headers;
}

TEST(LayersTest, NoFileIncludesFromALayerAboveItsOwn) {
  const fs::path root = PLEBISCAN_SOURCE_DIR;
  int files = 0;
  for (const Layer& layer : kLayers) {
    for (const auto& entry : fs::recursive_directory_iterator(root / layer.Dir)) {
      std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      ++files;
      std::string name = fs::relative(entry.path(), root).string();
      for (const std::string& header : Includes(entry.path())) {
        EXPECT_TRUE(Allowed(layer, header)) << name << " includes " << header << ", but "
                                            << layer.Dir << " builds on " << Listed(layer.May);
      }
    }
  }
  EXPECT_GT(files, 50) << "the sources were not found below " << root;
}

}  // namespace
