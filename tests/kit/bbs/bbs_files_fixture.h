// A scratch node directory and RemoteAccess system directory for tests of
// the BBS's files, on the virtual clock, and helpers that lay out record
// bytes by hand.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/terminal/services.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "tests/scratch_dir.h"

namespace kit::bbs_test {

using Bytes = std::vector<uint8_t>;

inline void PutU16(std::span<uint8_t> b, size_t offset, uint16_t v) {
  b[offset] = static_cast<uint8_t>(v);
  b[offset + 1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(std::span<uint8_t> b, size_t offset, uint32_t v) {
  PutU16(b, offset, static_cast<uint16_t>(v));
  PutU16(b, offset + 2, static_cast<uint16_t>(v >> 16));
}

// A counted string: length byte, then the characters.
inline void PutStr(std::span<uint8_t> b, size_t offset, std::string_view text) {
  b[offset] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) b[offset + 1 + i] = static_cast<uint8_t>(text[i]);
}

// Every byte a different-looking value, so that a byte written where no
// field lies shows up.
inline Bytes Pattern(size_t size) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  return b;
}

struct RalText {
  uint8_t Colour;
  std::string_view Text;
};

// The index word whose position is p: w - (w div 256) = p.
inline uint16_t IndexWordFor(uint16_t p) {
  uint16_t w = p;
  while (static_cast<uint16_t>(w - (w >> 8)) != p) w = static_cast<uint16_t>(p + (w >> 8));
  return w;
}

// A .RAL file laid out by hand: count, index, then each text as colour
// byte and bytes.
inline Bytes RalFile(const std::vector<RalText>& texts) {
  Bytes b(2 + 2 * texts.size());
  PutU16(b, 0, static_cast<uint16_t>(texts.size()));
  size_t n = 1;
  for (RalText t : texts) {
    PutU16(b, 2 * n++, IndexWordFor(static_cast<uint16_t>(b.size())));
    b.push_back(t.Colour);
    b.insert(b.end(), t.Text.begin(), t.Text.end());
  }
  return b;
}

class BbsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Root / "node");
    std::filesystem::create_directories(Root / "ra");
    ResetKitState();
    platform::UseVirtualClock({2026, 1, 5, 1, 13, 7, 42, 0});
    DoorState.StartDir = (Root / "node").string() + "/";
    DoorState.SystemDir = (Root / "ra").string() + "/";
    DoorState.ExitInfoPath = DoorState.StartDir + "EXITINFO.BBS";
  }

  void TearDown() override { ResetKitState(); }

  std::string Node(std::string_view name) const { return (Root / "node" / name).string(); }
  std::string Ra(std::string_view name) const { return (Root / "ra" / name).string(); }

  static void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  static void WriteText(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static std::string ReadText(const std::string& path) {
    Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
  }

  // Row y (0-24) of the local screen, trailing blanks cut.
  static std::string ScreenRow(int row) {
    std::array<char, platform::kScreenColumns> buffer;
    std::string text(platform::RowText(row, buffer));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // Writes the first rows of the local screen to standard error as the
  // program ends, bytes above 126 as \xNN: a death test's matcher sees
  // what the program last said.
  static void ShowScreenAtExit() {
    platform::AddExitProc([] {
      std::string text;
      for (int row = 0; row < 4; ++row) {
        for (char c : ScreenRow(row)) {
          auto b = static_cast<uint8_t>(c);
          char code[8];
          std::snprintf(code, sizeof code, "\\x%02X", b);
          text += b >= 32 && b < 127 ? std::string(1, c) : std::string(code);
        }
        text += '|';
      }
      std::fprintf(stderr, "%s\n", text.c_str());
    });
  }

  // Short, because CONFIG.RA keeps directories in 60 characters.
  tests::ScratchDir scratch_{"pbs"};
  const std::filesystem::path Root = scratch_.Path();
};

}  // namespace kit::bbs_test
