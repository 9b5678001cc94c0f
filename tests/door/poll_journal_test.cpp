// The rollback journal: a change killed after any of its writes and flushes
// is rolled back whole by the recovery, a finished one leaves no journal,
// and a journal that is not whole is removed without touching the poll.
#include "door/poll_journal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "door/process_state.h"
#include "platform/file.h"
#include "platform/program_exit.h"

#include "tests/door/poll_dir.h"

namespace door {
namespace {

class PollJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir_ = dir_.string() + "/";
    ResetProcessState();
  }

  // One change over three files: a region rewritten, a file appended to
  // and a new file.
  void ChangeThreeFiles() {
    PollChange change(dataDir_);
    change.Keep("Plebisc.vb", 4, 4);
    change.KeepSize("Plebisc.U1");
    change.KeepWhole("Plebisc.U2");
    change.Begin();
    Write("Plebisc.vb", 4, "EFGHIJ");
    Write("Plebisc.U1", 6, "Bernd\r\n");
    Write("Plebisc.U2", 0, "Carla\r\n");
    change.Commit();
  }
  void Write(const std::string& name, uint64_t offset, std::string_view text) {
    platform::File file;
    if (file.Open(dataDir_ + name, platform::Access::ReadWrite) != 0) {
      ASSERT_EQ(file.Create(dataDir_ + name), 0);
    }
    ASSERT_EQ(
        file.WriteAt(offset, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
        0);
    PollStepDone();
  }

  void WriteBefore() {
    scratch_.Write("Plebisc.df", "settings");
    scratch_.Write("Plebisc.vb", "ABCDabcd");
    scratch_.Write("Plebisc.U1", "Anna\r\n");
    std::filesystem::remove(dir_ / "Plebisc.U2");
  }
  bool IsBefore() {
    return scratch_.Read("Plebisc.vb") == "ABCDabcd" && scratch_.Read("Plebisc.U1") == "Anna\r\n" &&
           scratch_.Read("Plebisc.U2") == std::nullopt;
  }
  bool IsAfter() {
    return scratch_.Read("Plebisc.vb") == "ABCDEFGHIJ" &&
           scratch_.Read("Plebisc.U1") == "Anna\r\nBernd\r\n" &&
           scratch_.Read("Plebisc.U2") == "Carla\r\n";
  }

  PollDir scratch_{"plebiscan-journal"};
  const std::filesystem::path dir_ = scratch_.Path();
  std::string dataDir_;
};

TEST_F(PollJournalTest, AFinishedChangeLeavesNoJournal) {
  WriteBefore();
  ChangeThreeFiles();
  EXPECT_TRUE(IsAfter());
  EXPECT_FALSE(PollChangeInterrupted(dataDir_));
  EXPECT_EQ(RecoverPollChange(dataDir_), std::vector<std::string>{});
  EXPECT_TRUE(IsAfter());
  EXPECT_EQ(scratch_.Read("Plebisc.df"), "settings");
}

TEST_F(PollJournalTest, AKillAfterAnyStepIsRolledBackOrFinished) {
  WriteBefore();
  ChangeThreeFiles();
  const int steps = PollSteps.StepsDone;
  ASSERT_GT(steps, 6);
  for (int kill = 1; kill <= steps; ++kill) {
    SCOPED_TRACE("killed after step " + std::to_string(kill));
    WriteBefore();
    EXPECT_EXIT(
        {
          KillAfterStep(kill);
          ChangeThreeFiles();
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    bool written = kill == steps;  // the journal's removal is the change's end
    EXPECT_EQ(PollChangeInterrupted(dataDir_), !written && kill >= 3);
    std::vector<std::string> done = RecoverPollChange(dataDir_);
    EXPECT_EQ(done.empty(), written);
    EXPECT_FALSE(PollChangeInterrupted(dataDir_));
    EXPECT_FALSE(platform::FileExists(dataDir_ + "Plebisc.jn$"));
    EXPECT_TRUE(written ? IsAfter() : IsBefore());
    EXPECT_EQ(scratch_.Read("Plebisc.df"), "settings");
  }
}

TEST_F(PollJournalTest, TheRecoveryTellsWhatItDid) {
  WriteBefore();
  EXPECT_EXIT(
      {
        KillAfterStep(6);  // all three written, none flushed
        ChangeThreeFiles();
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(IsAfter());
  EXPECT_EQ(RecoverPollChange(dataDir_),
            (std::vector<std::string>{
                "Plebisc.vb: 4 bytes at 4 written back, size 8",
                "Plebisc.U1: cut back to 6 bytes",
                "Plebisc.U2: removed (it did not exist before the change)",
                "Plebisc.jnl: interrupted change rolled back",
            }));
  EXPECT_TRUE(IsBefore());
}

TEST_F(PollJournalTest, AJournalThatIsNotWholeIsRemovedWithoutRollback) {
  for (std::string damaged : {std::string("PLEBJNL1\x01"), std::string("nonsense"),
                              std::string("PLEBJNL1\x01\x00\x0APlebisc.vb\x01", 22)}) {
    WriteBefore();
    scratch_.Write("Plebisc.jnl", damaged);
    EXPECT_TRUE(PollChangeInterrupted(dataDir_));
    EXPECT_EQ(
        RecoverPollChange(dataDir_),
        std::vector<std::string>{"Plebisc.jnl: damaged journal removed, nothing rolled back"});
    EXPECT_FALSE(PollChangeInterrupted(dataDir_));
    EXPECT_TRUE(IsBefore());
  }
}

// The journal as a begun change leaves it, byte for byte: the region of
// Plebisc.vb, Plebisc.U1's size and the missing Plebisc.U2.
TEST_F(PollJournalTest, TheJournalHoldsEachPlaceAtItsOffsets) {
  WriteBefore();
  PollChange change(dataDir_);
  change.Keep("Plebisc.vb", 4, 4);
  change.KeepSize("Plebisc.U1");
  change.KeepWhole("Plebisc.U2");
  change.Begin();
  using namespace std::string_literals;
  EXPECT_EQ(scratch_.Read("Plebisc.jnl"),
            "PLEBJNL1\x03\x00"s
            "\x0APlebisc.vb\x01\x08\x00\x00\x00\x04\x00\x00\x00\x04\x00\x00\x00"s
            "abcd"
            "\x0APlebisc.U1\x01\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"s
            "\x0APlebisc.U2\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"s
            "END!"s);
}

TEST_F(PollJournalTest, ASavedNameOutsideTheDataDirectoryIsNotFollowed) {
  WriteBefore();
  std::string journal = "PLEBJNL1";
  journal += std::string("\x01\x00", 2);
  std::string name = "../x";
  journal += static_cast<char>(name.size());
  journal += name;
  journal += std::string(13, '\0');
  journal += "END!";
  scratch_.Write("Plebisc.jnl", journal);
  EXPECT_EQ(RecoverPollChange(dataDir_),
            std::vector<std::string>{"Plebisc.jnl: damaged journal removed, nothing rolled back"});
}

}  // namespace
}  // namespace door
