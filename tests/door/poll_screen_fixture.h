// A poll in a temporary data directory, the local screen and queued keys:
// what the voting, results, list and creation screens tests start from.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/process_state.h"
#include "kit/bbs/door_state.h"
#include "kit/terminal/services.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "tests/door/question_fixture.h"
#include "tests/scratch_dir.h"

namespace door {

class PollScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.Clear();  // a test may start over in the same fixture
    ResetProcessState();
    platform::UseVirtualClock(platform::DateTime{1996, 3, 5, 2, 9, 5, 30, 0});
    UseDataDirectory(dir_.string() + "/");
    kit::SetUserName("Erika Muster");
  }
  void TearDown() override {
    CloseDataFiles();
    platform::UseRealClock();
  }

  // Writes the poll and opens it as the door does.
  void MakePoll(const std::vector<QuestionRecord>& questions, SettingsRecord settings = {}) {
    settings.QuestionCount = static_cast<uint8_t>(questions.size());
    SettingsBytes s = EncodeSettings(settings);
    std::ofstream(dir_ / "Plebisc.df", std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), s.size());
    std::ofstream vb(dir_ / "Plebisc.vb", std::ios::binary);
    for (const QuestionRecord& q : questions) {
      QuestionBytes bytes = EncodeQuestion(q);
      vb.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    vb.close();
    OpenDataFiles();
  }

  QuestionRecord StoredQuestion(int n) const {
    std::ifstream in(dir_ / "Plebisc.vb", std::ios::binary);
    in.seekg(static_cast<std::streamoff>((n - 1) * kQuestionRecordSize));
    QuestionBytes bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    EXPECT_TRUE(in.good()) << "no question " << n;
    return DecodeQuestion(bytes);
  }
  SettingsRecord StoredSettings() const {
    std::ifstream in(dir_ / "Plebisc.df", std::ios::binary);
    SettingsBytes bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    return DecodeSettings(bytes);
  }
  std::string FileText(std::string_view name) const {
    std::ifstream in(dir_ / std::string(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // The log's timed lines ("> " + time + text), in order.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::string text = FileText("Plebisc.log");
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      if (text.compare(start, 2, "> ") == 0) lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
  bool HasFile(std::string_view name) const {
    return std::filesystem::exists(dir_ / std::string(name));
  }

  static void Keys(std::string_view keys) { platform::QueueLocalKeys(keys); }
  static bool AllKeysTaken() { return !platform::LocalKeyPressed(); }

  // 1-based, as the door counts; all 80 columns.
  static std::string RawRow(int row) {
    std::array<char, platform::kScreenColumns> buffer;
    return std::string(platform::RowText(row - 1, buffer));
  }
  // The row without its trailing blanks.
  static std::string Row(int row) {
    std::string text = RawRow(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // The whole screen, for failure messages.
  static std::string ScreenText() {
    std::string text;
    for (int row = 1; row <= platform::kScreenRows; ++row) text += Row(row) + "\n";
    return text;
  }
  static platform::Cell At(int column, int row) {
    return platform::CellAt(platform::Screen, column - 1, row - 1);
  }
  // The row on which the text stands, 0 when it is not on the screen.
  static int RowOf(std::string_view text) {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      if (Row(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }
  static bool Shows(std::string_view text) { return RowOf(text) != 0; }
  static uint8_t Attr(uint8_t background, uint8_t foreground) {
    return static_cast<uint8_t>(background << 4 | foreground);
  }

  tests::ScratchDir scratch_{"plebiscan-screens"};
  const std::filesystem::path dir_ = scratch_.Path();
};

}  // namespace door
