// The ANSI parser driven into a recording executor: what it hands on for
// text and sequences, whole or split across writes.
#include "kit/terminal/ansi_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// Writes down each call: text in quotes, a sequence as <command params>.
// Print may report a wrap after so many characters, as a screen would.
class RecordingExecutor : public AnsiExecutor {
 public:
  platform::ConsoleRun Print(std::string_view text, bool untilWrap) override {
    platform::ConsoleRun run{text.size(), false};
    if (untilWrap && printed_ + text.size() >= WrapAfter) {
      run = {WrapAfter - printed_, true};
      WrapAfter = SIZE_MAX;
    }
    printed_ += run.Written;
    Log.append("\"").append(text.substr(0, run.Written)).append("\"");
    return run;
  }
  void Execute(const AnsiSequence& seq) override {
    Log.append("<").push_back(static_cast<char>(seq.Command));
    for (int i = 1; i <= seq.Count; ++i)
      Log.append(i == 1 ? " " : ";").append(std::to_string(seq.Param(i)));
    Log += ">";
  }

  std::string Log;
  size_t WrapAfter = SIZE_MAX;

 private:
  size_t printed_ = 0;
};

TEST(AnsiParserTest, HandsOnTextAndWholeSequences) {
  struct Case {
    std::vector<std::string> Writes;
    std::string Log;
  };
  std::string hundredZeros = "<m 0";
  for (int i = 2; i <= 100; ++i) hundredZeros += ";0";
  hundredZeros += ">";
  const Case cases[] = {
      {{"\x1b[12;34Hab\x1b[1;33mcd\r\n"}, "<H 12;34>\"ab\"<m 1;33>\"cd\r\n\""},
      {{"\x1b[m\x1b[;5H\x1b[K"}, "<m><H 0;5><K>"},
      // Split anywhere, a sequence is still one call.
      {{"ab\x1b[1;3", "1mQ"}, "\"ab\"<m 1;31>\"Q\""},
      {{"\x1b", "[", "2", "J"}, "<J 2>"},
      // A number over 255 ends the sequence without effect.
      {{"\x1b[300mX"}, "\"mX\""},
      // ESC inside starts again; '[' inside clears the parameters.
      {{"\x1b[1;3\x1b[5mX"}, "<m 5>\"X\""},
      {{"\x1b[1;3[44mX"}, "<m 44>\"X\""},
      // Without '[' the last parameters count; any byte ends a sequence.
      {{"\x1b[7;9m\x1b"
        "BY"},
       "<m 7;9><B 7;9>\"Y\""},
      {{"\x1b[1\rX"}, "<\r 1>\"X\""},
      // Parameters past the hundredth are dropped.
      {{"\x1b[" + std::string(150, ';') + "1;31mX"}, hundredZeros + "\"X\""},
  };
  for (const Case& c : cases) {
    for (bool byBytes : {false, true}) {
      AnsiState state;
      RecordingExecutor executor;
      for (const std::string& write : c.Writes) {
        if (!byBytes) {
          FeedAnsi(state, write, executor);
          continue;
        }
        for (char b : write) FeedAnsi(state, std::string_view(&b, 1), executor);
      }
      // Byte by byte the text comes a character at a time.
      std::string log = executor.Log;
      if (byBytes) std::erase(log, '"');
      std::string expected = c.Log;
      if (byBytes) std::erase(expected, '"');
      EXPECT_EQ(log, expected) << c.Writes[0].substr(1) << (byBytes ? " by bytes" : "");
    }
  }
}

TEST(AnsiParserTest, StopsAfterTheCharacterThatWraps) {
  AnsiState state;
  RecordingExecutor executor;
  executor.WrapAfter = 3;
  platform::ConsoleRun run = FeedAnsi(state, "ab\x1b[1mcdef", executor, true);
  EXPECT_EQ(run.Written, 7u);
  EXPECT_TRUE(run.Wrapped);
  EXPECT_EQ(executor.Log, "\"ab\"<m 1>\"c\"");
  run = FeedAnsi(state, "def", executor, true);
  EXPECT_EQ(run.Written, 3u);
  EXPECT_FALSE(run.Wrapped);
  EXPECT_EQ(executor.Log, "\"ab\"<m 1>\"c\"\"def\"");
}

}  // namespace
}  // namespace kit
