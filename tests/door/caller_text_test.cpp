// Texts that callers typed reach every other caller exactly as typed: a
// backtick code in a question, an answer or a name never acts on a screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/results.h"
#include "kit/terminal/caller_line.h"
#include "platform/keyboard.h"
#include "tests/scratch_dir.h"

namespace door {
namespace {

// Builds on CallerLine, which supplies Received and Row. Its SetUp runs first and its TearDown
// last, so the data files are closed while the line still stands.
class CallerTextTest : public kit::CallerLine {
 protected:
  void SetUp() override {
    kit::CallerLine::SetUp();
    ResetDoorSession();
    UseDataDirectory(dir_.string() + "/");
  }
  void TearDown() override {
    CloseDataFiles();
    kit::CallerLine::TearDown();
  }
  tests::ScratchDir scratch_{"plebiscan-caller-text"};
  const std::filesystem::path dir_ = scratch_.Path();
};

TEST_F(CallerTextTest, BacktickCodesInPollTextsPrintAsTyped) {
  QuestionRecord q;
  // The codes stand inside a text here and at the start of an answer and of the creator's name
  // below, so both positions are covered.
  q.QuestionText[0] = "Wer `s:loescht?";
  q.Answers[0][0] = "`X1,1:ich";
  q.Answers[1][0] = "du";
  q.AnswerCount = 2;
  // One vote for each answer, which agrees with the total of 2.
  q.Votes = {1, 1};
  q.TotalVotes = 2;
  q.Creator = "`Bhacker";
  q.CreationDate = "24 Dez 95";
  q.Named = 1;
  SettingsRecord s;
  s.QuestionCount = 1;
  SettingsBytes sb = EncodeSettings(s);
  QuestionBytes qb = EncodeQuestion(q);
  // Written before OpenDataFiles, so that it finds a finished poll. Each stream is a temporary and
  // closes, with its bytes written, at the end of its statement.
  std::ofstream(dir_ / "Plebisc.df", std::ios::binary)
      .write(reinterpret_cast<const char*>(sb.data()), sb.size());
  std::ofstream(dir_ / "Plebisc.vb", std::ios::binary)
      .write(reinterpret_cast<const char*>(qb.data()), qb.size());
  OpenDataFiles();
  Session.QuestionNo = 1;
  ASSERT_TRUE(ReadQuestion(1));

  // Queued beforehand, since nobody can press a key once ShowResults is running.
  platform::QueueLocalKeys("\r");
  ShowResults();
  std::string received = Received();
  std::string screen;
  // The line breaks keep a text from being found across the end of one row and the start of the
  // next.
  for (int row = 1; row <= platform::kScreenRows; ++row) screen += Row(row) + "\n";
  // Each text must turn up whole both in what the caller received and on the local screen; a code
  // that was acted on would be missing from it.
  for (std::string_view typed : {"Wer `s:loescht?", "`X1,1:ich", "`Bhacker"}) {
    EXPECT_NE(received.find(typed), std::string::npos) << typed;
    EXPECT_NE(screen.find(typed), std::string::npos) << typed << "\n" << screen;
  }
}

}  // namespace
}  // namespace door
