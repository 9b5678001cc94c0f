// The layers as the sources include each other: door on the kit, the kit on
// the platform, the kit's terminal side on its BBS side, never the other way;
// the door reaches the kit through services.h (and the record codec), and of
// the platform only its file layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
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

// A room is a header with its source, named by their common stem
// ("kit/terminal/line"); it includes another when one of its files
// includes the other's header.
using RoomIncludes = std::map<std::string, std::set<std::string>>;

RoomIncludes RoomsOf(const fs::path& root, const Layer& layer) {
  RoomIncludes rooms;
  for (const auto& entry : fs::recursive_directory_iterator(root / layer.Dir)) {
    std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::string room = fs::relative(entry.path(), root).replace_extension().string();
    std::set<std::string>& includes = rooms[room];
    for (const std::string& header : Includes(entry.path())) {
      std::string other = fs::path(header).replace_extension().string();
      if (header.starts_with(layer.Dir) && other != room) includes.insert(other);
    }
  }
  return rooms;
}

// The rooms that include each other in a circle, each circle as one list
// (Tarjan's strongly connected components of more than one room).
std::vector<std::vector<std::string>> Circles(const RoomIncludes& rooms) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::vector<std::string>> circles;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& room) {
    index[room] = low[room] = next++;
    stack.push_back(room);
    onStack.insert(room);
    if (auto it = rooms.find(room); it != rooms.end()) {
      for (const std::string& other : it->second) {
        if (!index.contains(other)) {
          visit(other);
          low[room] = std::min(low[room], low[other]);
        } else if (onStack.contains(other)) {
          low[room] = std::min(low[room], index[other]);
        }
      }
    }
    if (low[room] != index[room]) return;
    std::vector<std::string> circle;
    std::string member;
    do {
      member = stack.back();
      stack.pop_back();
      onStack.erase(member);
      circle.push_back(member);
    } while (member != room);
    if (circle.size() > 1) {
      std::sort(circle.begin(), circle.end());
      circles.push_back(circle);
    }
  };
  for (const auto& [room, includes] : rooms) {
    if (!index.contains(room)) visit(room);
  }
  return circles;
}

TEST(LayersTest, NoFilesOfALayerIncludeEachOtherInACircle) {
  const fs::path root = PLEBISCAN_SOURCE_DIR;
  for (const Layer& layer : kLayers) {
    for (const std::vector<std::string>& circle : Circles(RoomsOf(root, layer))) {
      std::string names;
      for (const std::string& room : circle) names += (names.empty() ? "" : ", ") + room;
      ADD_FAILURE() << "these " << circle.size() << " files of " << layer.Dir
                    << " include each other in a circle: " << names;
    }
  }
}

TEST(LayersTest, ACircleIsFound) {
  RoomIncludes rooms = {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a", "d"}}, {"d", {}}, {"e", {"e"}}};
  EXPECT_EQ(Circles(rooms), (std::vector<std::vector<std::string>>{{"a", "b", "c"}}));
  EXPECT_TRUE(Circles({{"a", {"b"}}, {"b", {}}}).empty());
}

}  // namespace
