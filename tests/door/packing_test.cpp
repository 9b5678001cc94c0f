// Packing the question file: which questions stay, where their voter files
// go, and that a kill at any step leaves a working poll that lost nothing
// but marked questions.
#include "door/packing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/poll_journal.h"
#include "door/process_state.h"
#include "platform/file.h"
#include "platform/program_exit.h"
#include "tests/door/poll_dir.h"
#include "tests/door/question_fixture.h"

namespace door {
namespace {

struct FixtureQuestion {
  std::string Text;
  bool Marked = false;
  std::optional<std::string> Voters = std::nullopt;  // content of its voter file, if any
};

QuestionRecord MakeQuestion(const FixtureQuestion& fq) {
  QuestionRecord q = door::MakeQuestion(fq.Text, {"Ja", "Nein"});
  q.Votes[0] = 3;
  q.TotalVotes = 3;
  q.OneVoteOnly = fq.Voters.has_value();
  q.Deleted = fq.Marked;
  return q;
}

class PackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    UseDataDirectory(dir_.string() + "/");
  }
  void TearDown() override { PollFiles = PollFilesState{}; }

  void WritePoll(const std::vector<FixtureQuestion>& questions) {
    scratch_.Clear();
    SettingsRecord s;
    s.QuestionCount = static_cast<uint8_t>(questions.size());
    s.DaysToKeep = 7;
    s.LastMessage = "Bis bald";
    WriteBytes("Plebisc.df", EncodeSettings(s));
    std::string vb;
    for (size_t i = 0; i < questions.size(); ++i) {
      QuestionBytes bytes = EncodeQuestion(MakeQuestion(questions[i]));
      vb.append(bytes.begin(), bytes.end());
      if (questions[i].Voters) {
        scratch_.Write("Plebisc.U" + std::to_string(i + 1), *questions[i].Voters);
      }
    }
    scratch_.Write("Plebisc.vb", vb);
  }

  void WriteBytes(const std::string& name, std::span<const uint8_t> bytes) {
    scratch_.Write(name, std::string(bytes.begin(), bytes.end()));
  }

  SettingsRecord StoredSettings() {
    std::string df = *scratch_.Read("Plebisc.df");
    return DecodeSettings(std::span(reinterpret_cast<const uint8_t*>(df.data()), df.size()));
  }
  // Every whole record of the question file, as stored.
  std::vector<QuestionRecord> StoredQuestions() {
    std::string vb = *scratch_.Read("Plebisc.vb");
    std::vector<QuestionRecord> records;
    for (size_t at = 0; at + kQuestionRecordSize <= vb.size(); at += kQuestionRecordSize) {
      records.push_back(DecodeQuestion(
          std::span(reinterpret_cast<const uint8_t*>(vb.data()) + at, kQuestionRecordSize)));
    }
    return records;
  }

  PackResult Pack() {
    OpenDataFiles();
    PackResult result = PackMarkedQuestions();
    CloseDataFiles();
    return result;
  }

  // A pack in a death test's child, killed after its step-th step on the disk.
  void PackKilledAfter(int step) {
    EXPECT_EXIT(
        {
          KillAfterStep(step);
          Pack();
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
  }

  PollDir scratch_{"plebiscan-pack"};
  const std::filesystem::path dir_ = scratch_.Path();
};

const std::vector<FixtureQuestion> kFiveWithTwoAndFourMarked = {
    {"Frage 1", false, "Anna\r\n"},          {"Frage 2", true, "Bernd\r\n"},
    {"Frage 3", false, std::nullopt},        {"Frage 4", true, "Dora\r\n"},
    {"Frage 5", false, "Emil\r\nFritz\r\n"},
};

TEST_F(PackingTest, KeptQuestionsMoveUpWithTheirVoters) {
  WritePoll(kFiveWithTwoAndFourMarked);
  PackResult result = Pack();
  EXPECT_EQ(result.Kept, 3);
  EXPECT_EQ(result.Dropped, 2);

  SettingsRecord settings = StoredSettings();
  EXPECT_EQ(settings.QuestionCount, 3);
  EXPECT_EQ(settings.LastMessage, "Bis bald");
  EXPECT_EQ(settings.DaysToKeep, 7);
  EXPECT_EQ(*scratch_.Read("Plebisc.vb"), [] {
    std::string vb;
    for (int old : {0, 2, 4}) {
      QuestionBytes b = EncodeQuestion(MakeQuestion(kFiveWithTwoAndFourMarked[old]));
      vb.append(b.begin(), b.end());
    }
    return vb;
  }());
  EXPECT_EQ(scratch_.Read("Plebisc.U1"), "Anna\r\n");
  EXPECT_EQ(scratch_.Read("Plebisc.U2"), std::nullopt);  // old 3 had none; old 2's voters are gone
  EXPECT_EQ(scratch_.Read("Plebisc.U3"), "Emil\r\nFritz\r\n");
  EXPECT_EQ(scratch_.Read("Plebisc.U4"), std::nullopt);
  EXPECT_EQ(scratch_.Read("Plebisc.U5"), std::nullopt);
}

TEST_F(PackingTest, VoterFilesSpeltInCapitalsMoveToo) {
  WritePoll({{"Frage 1", true, std::nullopt}, {"Frage 2", false, std::nullopt}});
  scratch_.Write("PLEBISC.U1", "Alt\r\n");
  scratch_.Write("PLEBISC.U2", "Neu\r\n");
  Pack();
  std::string u1;
  EXPECT_EQ(platform::ReadWholeFile(VoterFileName(1), u1), 0);
  EXPECT_EQ(u1, "Neu\r\n");
  EXPECT_FALSE(platform::FileExists(VoterFileName(2)));
}

TEST_F(PackingTest, OnlyTheMarkTheBrowserShowsDrops) {
  WritePoll({{"Frage 1", true}, {"Frage 2"}});
  std::string vb = *scratch_.Read("Plebisc.vb");
  vb[kQuestionRecordSize + 2609] = 2;  // a damaged flag, shown as "Nein"
  scratch_.Write("Plebisc.vb", vb);
  EXPECT_EQ(Pack().Kept, 1);
  ASSERT_EQ(StoredQuestions().size(), 1u);
  EXPECT_EQ(StoredQuestions()[0].QuestionText[0], "Frage 2");
}

TEST_F(PackingTest, PackingEverythingLeavesAnEmptyPoll) {
  WritePoll({{"Frage 1", true, "Anna\r\n"}, {"Frage 2", true, std::nullopt}});
  EXPECT_EQ(Pack().Kept, 0);
  EXPECT_EQ(StoredSettings().QuestionCount, 0);
  EXPECT_EQ(scratch_.Read("Plebisc.vb"), "");
  EXPECT_EQ(scratch_.Read("Plebisc.U1"), std::nullopt);
}

// A question number the pack frees must not keep the voters of the
// question that stood there, the last one too: a later question of that
// number would inherit them.
TEST_F(PackingTest, TheDroppedQuestionsVoterFilesGo) {
  const struct {
    const char* name;
    std::vector<FixtureQuestion> poll;
    std::map<std::string, std::optional<std::string>> voters;
  } cases[] = {
      {"the last marked",
       {{"Frage 1", false, "Anna\r\n"}, {"Frage 2", true, "Bernd\r\n"}},
       {{"Plebisc.U1", "Anna\r\n"}, {"Plebisc.U2", std::nullopt}}},
      {"the last two marked",
       {{"Frage 1", false, std::nullopt},
        {"Frage 2", true, "Bernd\r\n"},
        {"Frage 3", true, "Cora\r\n"}},
       {{"Plebisc.U1", std::nullopt}, {"Plebisc.U2", std::nullopt}, {"Plebisc.U3", std::nullopt}}},
      {"the first marked, the last without voters",
       {{"Frage 1", true, "Anna\r\n"}, {"Frage 2", false, std::nullopt}},
       {{"Plebisc.U1", std::nullopt}, {"Plebisc.U2", std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WritePoll(c.poll);
    Pack();
    for (const auto& [file, content] : c.voters) EXPECT_EQ(scratch_.Read(file), content) << file;
  }
}

// A node killed while it waited for the lock of a file leaves the file's
// lock queue in shared memory; the files a pack replaces or drops are
// never locked again, so the pack takes such queues away.
TEST_F(PackingTest, LockQueuesLeftForFilesThePackReplacesGo) {
  WritePoll(kFiveWithTwoAndFourMarked);
  std::vector<std::string> queues;
  for (const char* name : {"Plebisc.vb", "Plebisc.U2"}) {
    struct stat st;
    ASSERT_EQ(stat((dir_ / name).c_str(), &st), 0);
    queues.push_back("/plebiscan-queue-" + std::to_string(st.st_dev) + "-" +
                     std::to_string(st.st_ino));
    // As the killed node left it: made, and held by nobody.
    int fd = shm_open(queues.back().c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  Pack();
  for (const std::string& queue : queues) {
    EXPECT_FALSE(std::filesystem::exists("/dev/shm" + queue)) << queue;
  }
}

// A link planted in the pack file's place would have the pack truncate its
// target and put the poll into it: the copy is made afresh instead, and
// the link's target stays as it was.
TEST_F(PackingTest, APackFileLinkIsReplacedNotFollowed) {
  tests::ScratchDir elsewhere{"plebiscan-target"};
  const std::string target = elsewhere.Slash() + "target";
  for (bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "a question marked" : "nothing marked");
    WritePoll({{"Frage 1", marked}, {"Frage 2"}});
    std::ofstream(target, std::ios::binary) << "kept";
    std::filesystem::create_symlink(target, dir_ / "PL1UTBD.$$$");
    platform::SetOwnDirectory(DataDirectory());
    EXPECT_EQ(Pack().Kept, marked ? 1 : 2);
    platform::ClearOwnDirectory();
    std::string content;
    EXPECT_EQ(platform::ReadWholeFile(target, content), 0);
    EXPECT_EQ(content, "kept");
    EXPECT_FALSE(std::filesystem::is_symlink(dir_ / "Plebisc.vb"));
    EXPECT_EQ(StoredQuestions().size(), marked ? 1u : 2u);
  }
}

TEST_F(PackingTest, NothingMarkedChangesNothing) {
  WritePoll({{"Frage 1", false, "Anna\r\n"}, {"Frage 2", false, std::nullopt}});
  std::string vbBefore = *scratch_.Read("Plebisc.vb");
  std::string dfBefore = *scratch_.Read("Plebisc.df");
  PackResult result = Pack();
  EXPECT_EQ(result.Dropped, 0);
  EXPECT_EQ(result.Kept, 2);
  EXPECT_EQ(*scratch_.Read("Plebisc.vb"), vbBefore);
  EXPECT_EQ(*scratch_.Read("Plebisc.df"), dfBefore);
  EXPECT_EQ(scratch_.Read("Plebisc.U1"), "Anna\r\n");
  EXPECT_EQ(scratch_.Read("PL1UTBD.$$$"), vbBefore);  // the copy stays behind
}

// The pack's steps on the disk in order: the journal flushed before the
// first write, the voter files moved by name (the journal holds renames,
// not their bytes), everything flushed before the journal is marked done,
// and the dropped questions' voters removed only after that.
TEST_F(PackingTest, ThePackFlushesTheJournalThenTheFilesThenTheMark) {
  WritePoll(kFiveWithTwoAndFourMarked);
  scratch_.Write("Plebisc.jnl", "");
  tests::RecordFileSteps();
  Pack();
  EXPECT_EQ(tests::FileSteps.Recorded, (std::vector<std::string>{
                                           "write Plebisc.jnl",
                                           "flush Plebisc.jnl",
                                           "create PL1UTBD.$$$",
                                           "write PL1UTBD.$$$",
                                           "rename PL1UTBD.$$$ Plebisc.vb",
                                           "write Plebisc.df",
                                           "rename Plebisc.U2 Plebisc.D2",
                                           "rename Plebisc.U4 Plebisc.D4",
                                           "rename Plebisc.U5 Plebisc.U3",
                                           "flush Plebisc.df",
                                           "flush Plebisc.vb",
                                           "flush directory",
                                           "write Plebisc.jnl",
                                           "flush Plebisc.jnl",
                                           "remove Plebisc.D2",
                                           "remove Plebisc.D4",
                                       }));
  // Of the voter files' 30 bytes none went into the journal.
  EXPECT_LT(scratch_.Read("Plebisc.jnl")->size(),
            kSettingsRecordSize + 5 * kQuestionRecordSize + 150);
}

// 30 questions, every third marked, each with its voters: after a kill at
// any step and the next start, every voter file belongs to the question of
// its number, and nothing else is left in the directory.
TEST_F(PackingTest, AKillAtAnyStepOfAPackOfManyVoterFilesKeepsEachWithItsQuestion) {
  std::vector<FixtureQuestion> many;
  for (int n = 1; n <= 30; ++n) {
    many.push_back({"Frage " + std::to_string(n), n % 3 == 2,
                    n % 5 == 0
                        ? std::nullopt
                        : std::optional<std::string>("Waehler " + std::to_string(n) + "\r\n")});
  }
  auto eachWithItsQuestion = [&] {
    std::vector<QuestionRecord> stored = StoredQuestions();
    EXPECT_EQ(stored.size(), StoredSettings().QuestionCount);
    for (size_t i = 0; i < stored.size(); ++i) {
      int old = std::stoi(stored[i].QuestionText[0].substr(6));
      EXPECT_EQ(scratch_.Read(VoterFile(static_cast<int>(i) + 1)), many[old - 1].Voters)
          << "question " << i + 1;
    }
    for (size_t n = stored.size() + 1; n <= 30; ++n) {
      EXPECT_EQ(scratch_.Read(VoterFile(static_cast<int>(n))), std::nullopt);
    }
  };
  WritePoll(many);
  tests::CountFileSteps();
  Pack();
  const int steps = tests::FileSteps.Done;
  eachWithItsQuestion();
  for (int kill = 1; kill <= steps; ++kill) {
    SCOPED_TRACE("killed after step " + std::to_string(kill));
    WritePoll(many);
    PackKilledAfter(kill);
    RecoverPollChange(DataDirectory());
    eachWithItsQuestion();
    Pack();  // also removes what a kill after the commit left moved aside
    eachWithItsQuestion();
    EXPECT_EQ(StoredSettings().QuestionCount, 20);
    for (int n = 1; n <= kMaxQuestions; ++n) {
      EXPECT_EQ(scratch_.Read(DroppedVoterFile(n)), std::nullopt);
    }
  }
}

// True when another open of the file could not write-lock it now.
bool LockedElsewhere(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  bool locked = fd >= 0 && fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  if (fd >= 0) ::close(fd);
  return locked;
}

std::vector<int> stepsUnlocked;

TEST_F(PackingTest, BothRecordFilesStayLockedThroughout) {
  WritePoll(kFiveWithTwoAndFourMarked);
  stepsUnlocked.clear();
  tests::CountFileSteps();
  tests::FileSteps.After = [](int step) {
    if (!LockedElsewhere(platform::ResolvePath(SettingsFileName())) ||
        !LockedElsewhere(platform::ResolvePath(QuestionFileName()))) {
      stepsUnlocked.push_back(step);
    }
  };
  Pack();
  EXPECT_GT(tests::FileSteps.Done, 3);
  EXPECT_EQ(stepsUnlocked, std::vector<int>{});
  EXPECT_FALSE(LockedElsewhere(platform::ResolvePath(SettingsFileName())));
}

// Opens the poll as a start does, reads every question and votes on each.
void StartListAndVote() {
  OpenDataFiles();
  for (int n = 1; n <= Settings.QuestionCount; ++n) {
    if (!ReadQuestion(n)) std::exit(5);
    if (Question.AnswerCount < 2 || Question.AnswerCount > kMaxAnswers) std::exit(3);
    if (StoreVote(Question, {n, 1, {}}, Voter::ForcedRun, "Neuer Waehler") != VoteOutcome::Stored) {
      std::exit(4);
    }
  }
  CloseDataFiles();
  std::exit(0);
}

TEST_F(PackingTest, AKillAtAnyStepLeavesThePollAsBeforeOrAsAfter) {
  WritePoll(kFiveWithTwoAndFourMarked);
  auto before = scratch_.Poll(5);
  tests::RecordFileSteps();
  Pack();
  auto after = scratch_.Poll(5);
  const std::vector<std::string> recorded = tests::FileSteps.Recorded;
  const int steps = tests::FileSteps.Done;
  ASSERT_GT(steps, 3);
  // Marking the journal done makes the pack; the files moved aside go after.
  const int made = static_cast<int>(
      recorded.rend() - std::find(recorded.rbegin(), recorded.rend(), "write Plebisc.jnl"));

  for (int kill = 1; kill <= steps; ++kill) {
    SCOPED_TRACE("killed after " + recorded[kill - 1] + ", step " + std::to_string(kill));
    WritePoll(kFiveWithTwoAndFourMarked);
    PackKilledAfter(kill);

    // The next start finishes the change or rolls it back: every question
    // that was not marked is there once, each with its own voters.
    RecoverPollChange(DataDirectory());
    auto now = scratch_.Poll(5);
    EXPECT_TRUE(now == (kill >= made ? after : before));

    EXPECT_EXIT(StartListAndVote(), ::testing::ExitedWithCode(0), "");

    // A second pack finishes the job.
    tests::CountFileSteps();
    Pack();
    ASSERT_EQ(StoredSettings().QuestionCount, 3);
    std::vector<QuestionRecord> stored = StoredQuestions();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].QuestionText[0], "Frage 1");
    EXPECT_EQ(stored[1].QuestionText[0], "Frage 3");
    EXPECT_EQ(stored[2].QuestionText[0], "Frage 5");
    EXPECT_EQ(scratch_.Read("Plebisc.U1"), "Anna\r\nNeuer Waehler\r\n");
    EXPECT_EQ(scratch_.Read("Plebisc.U2"), "Neuer Waehler\r\n");
    EXPECT_EQ(scratch_.Read("Plebisc.U3"), "Emil\r\nFritz\r\nNeuer Waehler\r\n");
  }
}

}  // namespace
}  // namespace door
