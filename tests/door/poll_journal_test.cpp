// The rollback journal: a change killed after any of its steps on the disk
// is rolled back whole by the recovery, a finished one leaves its journal
// marked done, a journal of the earlier format is still rolled back, and a
// damaged journal is moved aside without touching the poll.
#include "door/poll_journal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "door/poll_files.h"
#include "door/process_state.h"
#include "platform/file.h"
#include "platform/program_exit.h"

#include "tests/door/poll_dir.h"

namespace door {
namespace {

using namespace std::string_literals;

// Drives the rollback journal through whole changes, kills and hand-made journals and checks the
// poll's files afterwards. One sample change over three files serves most tests: WriteBefore lays
// the starting state, ChangeThreeFiles keeps, begins, writes and commits, and IsBefore and IsAfter
// tell which of the two states is on the disk. The builders below assemble journals byte by byte,
// with a checksum of their own, so the format is checked independently of the code that writes it.
// Tests that kill a change first record its steps, then repeat it from the same starting state in
// a child process.
std::string U32(uint32_t v) {
  std::string bytes;
  // Low byte first: 8 becomes 08 00 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(v >> shift);
  return bytes;
}

// The common reflected CRC-32, worked out bit by bit without a table: all ones at the start,
// inverted at the end.
uint32_t Crc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char b : bytes) {
    // Without the cast a char above 7F could be sign-extended and disturb the upper bits.
    crc ^= static_cast<uint8_t>(b);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

// A saved-bytes entry as both formats hold it, without the kind byte.
std::string Saved(std::string_view name, bool existed, uint32_t oldSize, uint32_t offset,
                  std::string_view bytes) {
  // The order is the name with its length byte, whether the file existed, its old size, the offset
  // of the saved bytes, their length and the bytes themselves.
  return static_cast<char>(name.size()) + std::string(name) + static_cast<char>(existed) +
         U32(oldSize) + U32(offset) + U32(static_cast<uint32_t>(bytes.size())) + std::string(bytes);
}

// A journal of a change under way, in the present format.
std::string Journal(const std::string& body, uint8_t state = 1) {
  // The header takes 8 + 1 + 4 + 4 = 17 bytes, and the damage cases below cut and patch at
  // positions counted from that. The checksum covers the body only, so a different state byte
  // leaves it valid.
  return "PLEBJNL2"s + static_cast<char>(state) + U32(static_cast<uint32_t>(body.size())) +
         U32(Crc32(body)) + body + "END!";
}

class PollJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir_ = dir_.string() + "/";
    ResetProcessState();
  }

  // One change over three files: a region rewritten, a file appended to
  // and a new file, each written through the File it was kept with.
  void ChangeThreeFiles() {
    ChangeJournal journal;
    platform::File vb, u1, u2;
    // Plebisc.U2 does not exist yet, so its open fails and the File stays closed. That is
    // intended, hence the ignored result.
    for (auto [file, name] :
         {std::pair{&vb, "Plebisc.vb"}, {&u1, "Plebisc.U1"}, {&u2, "Plebisc.U2"}}) {
      (void)file->Open(dataDir_ + name, platform::Access::ReadWrite);
    }
    PollChange change(dataDir_, journal);
    // Saves "abcd". The write below puts 6 bytes at offset 4, so it replaces these 4 and lengthens
    // the file from 8 to 10; undoing it takes both the bytes and the old size.
    change.Keep(vb, "Plebisc.vb", 4, 4);
    // Appending destroys nothing, so the old size of 6 is enough to cut the file back.
    change.KeepSize(u1, "Plebisc.U1");
    change.KeepWhole(u2, "Plebisc.U2");
    // Everything has to be kept before this call, which puts the journal on the disk, and the
    // poll's files may be written only after it.
    change.Begin();
    Write(vb, "Plebisc.vb", 4, "EFGHIJ");
    Write(u1, "Plebisc.U1", 6, "Bernd\r\n");
    Write(u2, "Plebisc.U2", 0, "Carla\r\n");
    change.Commit();
  }
  void Write(platform::File& file, const std::string& name, uint64_t offset,
             std::string_view text) {
    // True for Plebisc.U2 only. It is created through the same File that was handed to KeepWhole,
    // so the change can flush it at the commit.
    if (!file.IsOpen()) {
      ASSERT_EQ(file.Create(dataDir_ + name), 0);
    }
    ASSERT_EQ(
        file.WriteAt(offset, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
        0);
  }

  void WriteBefore() {
    scratch_.Write("Plebisc.df", "settings");
    scratch_.Write("Plebisc.vb", "ABCDabcd");
    scratch_.Write("Plebisc.U1", "Anna\r\n");
    // Removing a file that is not there is no error, so this works for the first run as well.
    std::filesystem::remove(dir_ / "Plebisc.U2");
  }
  void WriteAfter() {
    scratch_.Write("Plebisc.vb", "ABCDEFGHIJ");
    scratch_.Write("Plebisc.U1", "Anna\r\nBernd\r\n");
    scratch_.Write("Plebisc.U2", "Carla\r\n");
  }
  bool IsBefore() {
    // All three files are compared, so a change that is only half undone counts as neither before
    // nor after.
    return scratch_.Read("Plebisc.vb") == "ABCDabcd" && scratch_.Read("Plebisc.U1") == "Anna\r\n" &&
           scratch_.Read("Plebisc.U2") == std::nullopt;
  }
  bool IsAfter() {
    return scratch_.Read("Plebisc.vb") == "ABCDEFGHIJ" &&
           scratch_.Read("Plebisc.U1") == "Anna\r\nBernd\r\n" &&
           scratch_.Read("Plebisc.U2") == "Carla\r\n";
  }
  // The steps of ChangeThreeFiles, as the file layer makes them.
  std::vector<std::string> StepsOfTheChange() {
    WriteBefore();
    tests::RecordFileSteps();
    ChangeThreeFiles();
    // Takes the recording hooks out again, so that later file work in the test is not recorded.
    platform::FileOps = {};
    return tests::FileSteps.Recorded;
  }

  PollDir scratch_{"plebiscan-journal"};
  const std::filesystem::path dir_ = scratch_.Path();
  std::string dataDir_;
};

TEST_F(PollJournalTest, AFinishedChangeLeavesItsJournalMarkedDone) {
  WriteBefore();
  ChangeThreeFiles();
  EXPECT_TRUE(IsAfter());
  EXPECT_FALSE(PollChangeInterrupted(dataDir_));
  // State 0 after the eight-letter mark means done. The s suffix keeps the zero byte, at which a
  // plain literal would end.
  EXPECT_EQ(scratch_.Read("Plebisc.jnl")->substr(0, 9), "PLEBJNL2\x00"s);
  EXPECT_EQ(RecoverPollChange(dataDir_), std::vector<std::string>{});
  EXPECT_TRUE(IsAfter());
  EXPECT_EQ(scratch_.Read("Plebisc.df"), "settings");
}

// The order is the guarantee: the journal on the disk before the first
// write, the files flushed before the journal is marked done. The first
// change makes the journal and flushes its name once; later ones rewrite
// it in place.
TEST_F(PollJournalTest, EachChangeFlushesTheJournalThenTheFilesThenTheMark) {
  // 14 steps. Creating a file needs a flush of its directory as well, or the name could be lost in
  // a power cut although the content was flushed.
  EXPECT_EQ(StepsOfTheChange(), (std::vector<std::string>{
                                    "create Plebisc.jnl",
                                    "write Plebisc.jnl",
                                    "flush Plebisc.jnl",
                                    "flush directory",
                                    "write Plebisc.vb",
                                    "write Plebisc.U1",
                                    "create Plebisc.U2",
                                    "write Plebisc.U2",
                                    "flush Plebisc.vb",
                                    "flush Plebisc.U1",
                                    "flush Plebisc.U2",
                                    "flush directory",  // Plebisc.U2 is new
                                    "write Plebisc.jnl",
                                    "flush Plebisc.jnl",
                                }));
  // 12 steps: the journal of the first run is still there, so creating it and flushing its name
  // drop out. Plebisc.U2 was removed by WriteBefore and is new again, so the second directory
  // flush stays.
  EXPECT_EQ(StepsOfTheChange(), (std::vector<std::string>{
                                    "write Plebisc.jnl",
                                    "flush Plebisc.jnl",
                                    "write Plebisc.vb",
                                    "write Plebisc.U1",
                                    "create Plebisc.U2",
                                    "write Plebisc.U2",
                                    "flush Plebisc.vb",
                                    "flush Plebisc.U1",
                                    "flush Plebisc.U2",
                                    "flush directory",
                                    "write Plebisc.jnl",
                                    "flush Plebisc.jnl",
                                }));
  // A shorter journal after a longer one is cut to its own end.
  WriteBefore();
  // 100 bytes to save make this journal much longer than the next one, which holds only a size.
  scratch_.Write("Plebisc.U2", std::string(100, 'x'));
  {
    ChangeJournal journal;
    platform::File u2;
    ASSERT_EQ(u2.Open(dataDir_ + "Plebisc.U2", platform::Access::Read), 0);
    PollChange whole(dataDir_, journal);
    whole.KeepWhole(u2, "Plebisc.U2");
    whole.Begin();
    whole.Commit();
  }
  WriteBefore();
  tests::RecordFileSteps();
  ChangeJournal journal;
  platform::File u1;
  ASSERT_EQ(u1.Open(dataDir_ + "Plebisc.U1", platform::Access::Read), 0);
  PollChange change(dataDir_, journal);
  change.KeepSize(u1, "Plebisc.U1");
  change.Begin();
  change.Commit();
  // The rest of the longer journal is cut off before the flush, since bytes after the end mark
  // would make the journal count as damaged. No file is new here, so the directory is not flushed.
  EXPECT_EQ(
      tests::FileSteps.Recorded,
      (std::vector<std::string>{"write Plebisc.jnl", "truncate Plebisc.jnl", "flush Plebisc.jnl",
                                "flush Plebisc.U1", "write Plebisc.jnl", "flush Plebisc.jnl"}));
}

TEST_F(PollJournalTest, AKillAfterAnyStepIsRolledBackOrFinished) {
  for (bool journalThere : {false, true}) {
    SCOPED_TRACE(journalThere ? "the journal in place" : "the first change");
    std::filesystem::remove(dir_ / "Plebisc.jnl");
    // An extra run beforehand leaves a finished journal behind, so the recorded steps are those of
    // a rewrite in place.
    if (journalThere) StepsOfTheChange();
    const std::vector<std::string> steps = StepsOfTheChange();
    // The recording itself made a journal; it has to go, or the killed runs would have fewer steps
    // than were recorded.
    if (!journalThere) std::filesystem::remove(dir_ / "Plebisc.jnl");
    const int count = static_cast<int>(steps.size());
    for (int kill = 1; kill <= count; ++kill) {
      SCOPED_TRACE("killed after " + steps[kill - 1] + ", step " + std::to_string(kill));
      WriteBefore();
      // The change runs and dies in a child process, so the step counter never touches the parent,
      // while the files it leaves are the ones the parent then examines.
      EXPECT_EXIT(
          {
            KillAfterStep(kill);
            ChangeThreeFiles();
            std::exit(0);
          },
          ::testing::KilledBySignal(SIGKILL), "");
      // Marking the journal done is the change's end.
      bool made = kill >= count - 1;
      // Without a journal, step 1 only creates an empty one and step 2 fills it. With one in
      // place, step 1 already writes it. Before that point there is nothing to roll back.
      bool begun = kill >= (journalThere ? 1 : 2);
      EXPECT_EQ(PollChangeInterrupted(dataDir_), begun && !made);
      std::vector<std::string> done = RecoverPollChange(dataDir_);
      // The recovery reports something only when it had work: not before the journal was written,
      // and not once it was marked done, which is the last step but one.
      EXPECT_EQ(done.empty(), made || !begun);
      EXPECT_FALSE(PollChangeInterrupted(dataDir_));
      // A kill before the journal was written also leaves the old state, because no file of the
      // poll had been touched.
      EXPECT_TRUE(made ? IsAfter() : IsBefore());
      EXPECT_EQ(scratch_.Read("Plebisc.df"), "settings");
      // Puts the next round back to a first change, since this one may have left a journal.
      if (!journalThere) std::filesystem::remove(dir_ / "Plebisc.jnl");
    }
  }
}

TEST_F(PollJournalTest, TheRecoveryTellsWhatItDid) {
  WriteBefore();
  std::vector<std::string> steps = StepsOfTheChange();
  int lastWrite = static_cast<int>(std::find(steps.begin(), steps.end(), "write Plebisc.U2") -
                                   steps.begin() + 1);
  WriteBefore();
  EXPECT_EXIT(
      {
        KillAfterStep(lastWrite);  // all three written, none flushed
        ChangeThreeFiles();
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  // The new content is already in all three files, so the old state found below can only come from
  // the recovery.
  EXPECT_TRUE(IsAfter());
  // The files are undone in the reverse of the order in which they were kept. The journal comes
  // last, so that a recovery cut short could start over.
  EXPECT_EQ(RecoverPollChange(dataDir_),
            (std::vector<std::string>{
                "Plebisc.U2: removed (it did not exist before the change)",
                "Plebisc.U1: cut back to 6 bytes",
                "Plebisc.vb: 4 bytes at 4 written back, size 8",
                "Plebisc.jnl: interrupted change rolled back",
            }));
  EXPECT_TRUE(IsBefore());
}

// The journal as a begun change leaves it, byte for byte: the region of
// Plebisc.vb, Plebisc.U1's size, the missing Plebisc.U2 and a rename.
TEST_F(PollJournalTest, TheJournalHoldsEachPlaceAtItsOffsets) {
  WriteBefore();
  ChangeJournal journal;
  platform::File vb, u1, missing;
  ASSERT_EQ(vb.Open(dataDir_ + "Plebisc.vb", platform::Access::Read), 0);
  ASSERT_EQ(u1.Open(dataDir_ + "Plebisc.U1", platform::Access::Read), 0);
  PollChange change(dataDir_, journal);
  change.Keep(vb, "Plebisc.vb", 4, 4);
  change.KeepSize(u1, "Plebisc.U1");
  // A File that was never opened stands for a missing file: the entry says it did not exist and
  // has zeros for size, offset and length.
  change.KeepWhole(missing, "Plebisc.U2");
  change.KeepRename("Plebisc.U3", "Plebisc.D3");
  change.Begin();
  // The count of 4 takes two bytes. Each entry starts with its kind, 0 for saved bytes and 1 for a
  // rename, and 0A is the length of the ten-letter names. The text "abcd" needs a literal of its
  // own, because its letters are hex digits and would be read as part of the escape before it.
  std::string body =
      "\x04\x00"s
      "\x00\x0APlebisc.vb\x01\x08\x00\x00\x00\x04\x00\x00\x00\x04\x00\x00\x00"s
      "abcd"
      "\x00\x0APlebisc.U1\x01\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"s
      "\x00\x0APlebisc.U2\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"s
      "\x01\x0APlebisc.U3\x0APlebisc.D3"s;
  // The change has begun but is not committed, so the state byte is 1.
  EXPECT_EQ(
      scratch_.Read("Plebisc.jnl"),
      "PLEBJNL2\x01"s + U32(static_cast<uint32_t>(body.size())) + U32(Crc32(body)) + body + "END!");
}

// A journal the door's earlier releases left behind is rolled back as
// before and removed.
TEST_F(PollJournalTest, AJournalOfTheEarlierFormatIsRolledBack) {
  WriteAfter();
  // This format has no state, length or checksum, and its entries have no kind byte: the count of
  // 3 follows the mark directly. With no state to mark, a journal that is there means an
  // unfinished change.
  scratch_.Write("Plebisc.jnl", "PLEBJNL1\x03\x00"s + Saved("Plebisc.vb", true, 8, 4, "abcd") +
                                    Saved("Plebisc.U1", true, 6, 0, "") +
                                    Saved("Plebisc.U2", false, 0, 0, "") + "END!");
  EXPECT_TRUE(PollChangeInterrupted(dataDir_));
  EXPECT_EQ(RecoverPollChange(dataDir_),
            (std::vector<std::string>{
                "Plebisc.U2: removed (it did not exist before the change)",
                "Plebisc.U1: cut back to 6 bytes",
                "Plebisc.vb: 4 bytes at 4 written back, size 8",
                "Plebisc.jnl: interrupted change rolled back",
            }));
  EXPECT_TRUE(IsBefore());
  // A journal of this format cannot be marked done, so it has to be removed; left in place, it
  // would undo the next change.
  EXPECT_EQ(scratch_.Read("Plebisc.jnl"), std::nullopt);
  // The earlier release's unfinished journal: nothing had begun.
  WriteAfter();
  // Under this name the journal was not yet in force, so even cut off in the middle it is simply
  // removed and the files keep their content.
  scratch_.Write("Plebisc.jn$", "PLEBJNL1\x01");
  EXPECT_EQ(
      RecoverPollChange(dataDir_),
      std::vector<std::string>{"Plebisc.jn$: unfinished journal removed, nothing had changed"});
  EXPECT_TRUE(IsAfter());
  EXPECT_EQ(scratch_.Read("Plebisc.jn$"), std::nullopt);
}

// Each journal would roll the poll back if it were trusted; damaged, it
// is moved aside, the poll left as it is, and the next change works.
TEST_F(PollJournalTest, ADamagedJournalIsMovedAsideAndRollsNothingBack) {
  // Both entries are sound by themselves, so in the cases that use them the refusal comes from the
  // damage and not from the entry.
  const std::string vb = Saved("Plebisc.vb", true, 8, 4, "abcd");
  const std::string u1 = Saved("Plebisc.U1", true, 6, 0, "");
  struct Case {
    const char* Name;
    std::string Journal;
    const char* Damage;
  };
  // Each case is broken in one place. Cutting at 17 + 3 + vb.size() takes off just the end mark,
  // and byte 20 is the first of the entry, inside the checksummed body. The bad rename and the
  // unknown kind carry a correct checksum, so they get as far as the check of the entries. In
  // "bytes past the old size", 4 bytes at offset 6 would reach to 10 in a file of 8.
  const Case cases[] = {
      {"not a journal", "nonsense", "it is no journal of this door"},
      {"old, cut short", "PLEBJNL1\x01", "it ends early"},
      {"old, no end mark", "PLEBJNL1\x02\x00"s + vb + u1, "its end mark is missing"},
      {"old, bytes after the end mark", "PLEBJNL1\x02\x00"s + vb + u1 + "END!x",
       "bytes follow its end mark"},
      {"old, a name with a backslash",
       "PLEBJNL1\x02\x00"s + vb + Saved("..\\x", true, 6, 0, "") + "END!",
       "it names \"..\\x\", no file of the poll"},
      {"old, a name with a slash", "PLEBJNL1\x01\x00"s + Saved("../x", true, 0, 0, "") + "END!",
       "it names \"../x\", no file of the poll"},
      {"old, the parent directory", "PLEBJNL1\x01\x00"s + Saved("..", true, 0, 0, "") + "END!",
       "it names \"..\", no file of the poll"},
      {"old, the activity log", "PLEBJNL1\x01\x00"s + Saved("Plebisc.log", true, 0, 0, "") + "END!",
       "it names \"Plebisc.log\", no file of the poll"},
      {"old, a voter file of no question",
       "PLEBJNL1\x01\x00"s + Saved("Plebisc.U100", true, 0, 0, "") + "END!",
       "it names \"Plebisc.U100\", no file of the poll"},
      {"old, a giant old size",
       "PLEBJNL1\x02\x00"s + vb + Saved("Plebisc.U1", true, 0xFFFFFFFF, 0, "") + "END!",
       "its sizes for Plebisc.U1 are more than the file can hold"},
      {"old, a settings file of two records",
       "PLEBJNL1\x01\x00"s + Saved("Plebisc.df", true, 214, 0, "") + "END!",
       "its sizes for Plebisc.df are more than the file can hold"},
      {"old, bytes past the old size",
       "PLEBJNL1\x01\x00"s + Saved("Plebisc.vb", true, 8, 6, "abcd") + "END!",
       "its sizes for Plebisc.vb are more than the file can hold"},
      {"new, no end mark", Journal("\x01\x00\x00"s + vb).substr(0, 17 + 3 + vb.size()),
       "its end mark is missing"},
      {"new, bytes after the end mark", Journal("\x01\x00\x00"s + vb) + "!",
       "bytes follow its end mark"},
      {"new, broken checksum", Journal("\x01\x00\x00"s + vb).replace(20, 1, 1, 'Q'),
       "its checksum does not match"},
      {"new, longer than it is", Journal("\x01\x00\x00"s + vb).substr(0, 30), "it ends early"},
      {"new, a rename out of the directory", Journal("\x01\x00\x01\x0APlebisc.U1\x04..\\x"s),
       "it names \"..\\x\", no file of the poll"},
      {"new, an unknown kind", Journal("\x01\x00\x07"s), "an entry of unknown kind 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBefore();
    WriteAfter();
    // Clears what the case before moved aside, so the file found later is from this one.
    std::filesystem::remove(dir_ / "Plebisc.jnx");
    scratch_.Write("Plebisc.jnl", c.Journal);
    // Looking at the journal changes nothing: it can be asked twice, and the recovery afterwards
    // still finds it.
    EXPECT_EQ(InspectJournal(dataDir_).State, JournalState::Damaged);
    EXPECT_EQ(InspectJournal(dataDir_).Damage, c.Damage);
    EXPECT_TRUE(PollChangeInterrupted(dataDir_));
    EXPECT_EQ(RecoverPollChange(dataDir_),
              std::vector<std::string>{"Plebisc.jnl: damaged journal (" + std::string(c.Damage) +
                                       ") moved to Plebisc.jnx, nothing rolled back"});
    EXPECT_FALSE(PollChangeInterrupted(dataDir_));
    EXPECT_TRUE(IsAfter());
    EXPECT_EQ(scratch_.Read("Plebisc.jnl"), std::nullopt);
    // The damaged journal is kept byte for byte under its new name.
    EXPECT_EQ(scratch_.Read("Plebisc.jnx"), c.Journal);
    WriteBefore();
    // With the journal's name free again, a full change must go through as if there had never been
    // one.
    ChangeThreeFiles();
    EXPECT_TRUE(IsAfter());
  }
}

// A journal marked done, or one a power cut left before its first byte
// reached the disk, holds nothing to do.
TEST_F(PollJournalTest, AJournalMarkedDoneOrEmptyIsLeftAlone) {
  // The first journal is sound except for its state of 0, and its entry would put "abcd" back. If
  // the state were ignored, IsAfter would fail.
  for (std::string journal :
       {Journal("\x01\x00\x00"s + Saved("Plebisc.vb", true, 8, 4, "abcd"), 0), std::string()}) {
    WriteAfter();
    scratch_.Write("Plebisc.jnl", journal);
    EXPECT_EQ(InspectJournal(dataDir_).State, JournalState::None);
    EXPECT_EQ(RecoverPollChange(dataDir_), std::vector<std::string>{});
    EXPECT_TRUE(IsAfter());
    // Left in place unchanged, since the next change writes over it.
    EXPECT_EQ(scratch_.Read("Plebisc.jnl"), journal);
  }
}

}  // namespace
}  // namespace door
