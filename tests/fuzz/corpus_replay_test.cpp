// Every fuzz target replays its seed corpus (and what fuzzing added to it
// in the repository): each input must end without a crash or a failed
// property, as under libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit/terminal/services.h"
#include "tests/fuzz/fuzz_targets.h"

namespace fuzz {
namespace {

std::vector<uint8_t> ReadInput(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class CorpusReplayTest : public ::testing::TestWithParam<FuzzTarget> {
 protected:
  // The targets leave the kit started on the virtual clock.
  void TearDown() override { kit::ResetKitState(); }
};

TEST_P(CorpusReplayTest, EveryInputEnds) {
  std::filesystem::path dir = std::filesystem::path(FUZZ_CORPUS_DIR) / GetParam().Name;
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::vector<uint8_t> input = ReadInput(entry.path());
    GetParam().Run(input);
    ++inputs;
  }
  EXPECT_GT(inputs, 0u);
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplayTest,
                         ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace fuzz
