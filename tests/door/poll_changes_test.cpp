// Each change to the poll is all or nothing: a vote, an own answer, a forced
// vote, a new question and the creator's vote killed after any of their
// writes and flushes are rolled back whole by the next start; the locks they
// wait for stop the door with a sharing violation when they cannot be had.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "door/door_session.h"
#include "door/packing.h"
#include "door/poll_files.h"
#include "door/poll_journal.h"
#include "door/process_state.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/program_exit.h"
#include "tests/door/poll_dir.h"
#include "tests/door/question_fixture.h"

namespace door {
namespace {

using namespace std::string_literals;

// Question 1 takes one vote a caller and Anna has voted on it, question 2
// takes own answers, question 3 is plain.
QuestionRecord OneVote() {
  QuestionRecord q = MakeQuestion("Nur einmal?", {"ja", "nein"});
  q.OneVoteOnly = 1;
  q.Votes[0] = 1;
  q.TotalVotes = 1;
  return q;
}
QuestionRecord OwnAnswers() {
  QuestionRecord q = MakeQuestion("Was noch?", {"dies", "das"});
  q.UserAnswers = 1;
  return q;
}
QuestionRecord Plain() {
  return MakeQuestion("Wohin?", {"Norden", "Sueden"});
}
QuestionRecord NewQuestion() {
  QuestionRecord q = MakeQuestion("Neu?", {"eins", "zwei"});
  q.Creator = "Otto";
  q.OneVoteOnly = 1;
  return q;
}

class PollChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    platform::UseVirtualClock(platform::DateTime{1996, 3, 5, 2, 9, 5, 30, 0});
    UseDataDirectory(dir_.string() + "/");
  }
  void TearDown() override {
    CloseDataFiles();
    platform::UseRealClock();
  }

  void WritePoll() {
    CloseDataFiles();
    scratch_.Clear();
    SettingsRecord settings;
    settings.QuestionCount = 3;
    settings.LastMessage = "Hallo";
    scratch_.Write("Plebisc.df", Text(EncodeSettings(settings)));
    std::string vb;
    for (const QuestionRecord& q : {OneVote(), OwnAnswers(), Plain()})
      vb += Text(EncodeQuestion(q));
    scratch_.Write("Plebisc.vb", vb);
    scratch_.Write("Plebisc.U1", "Anna\r\n");
    OpenDataFiles();
  }
  template <typename Bytes>
  static std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
  }

  PollDir scratch_{"plebiscan-changes"};
  const std::filesystem::path dir_ = scratch_.Path();
};

struct Change {
  const char* Name;
  std::vector<std::function<void()>> Steps;  // each one change to the poll
};

const std::vector<Change> kChanges = {
    {"a vote on a one-vote question", {[] {
       StoreVote(OneVote(), {1, 2, {}}, Voter::Caller, "Erika");
     }}},
    {"an own answer", {[] {
       StoreVote(OwnAnswers(), {2, kOwnAnswerChoice, {"eigene", "", ""}}, Voter::Caller, "Erika");
     }}},
    {"a forced vote", {[] {
       StoreVote(Plain(), {3, 1, {}}, Voter::ForcedRun, "Erika");
     }}},
    {"a new question and its creator's vote",
     {[] {
        Question = NewQuestion();
        AppendQuestion();
      },
      [] {
        StoreVote(NewQuestion(), {4, 2, {}}, Voter::Creator, "Otto");
      }}},
    {"a pack",
     {[] { ChangeQuestion(2, [](QuestionRecord& q) { q.Deleted = 1; }); },
      [] { PackMarkedQuestions(); }}},
};

const Change* killed = nullptr;

TEST_F(PollChangesTest, AKillAfterAnyWriteOrFlushLeavesThePollAsBeforeOrAsAfter) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.Name);
    // The poll before, after each change, and the steps they take.
    WritePoll();
    std::vector<StoredPoll> states{scratch_.Poll(4)};
    tests::CountFileSteps();
    for (const auto& step : change.Steps) {
      step();
      states.push_back(scratch_.Poll(4));
    }
    const int steps = tests::FileSteps.Done;
    ASSERT_GT(steps, 4);
    EXPECT_NE(states.front(), states.back());

    for (int kill = 1; kill <= steps; ++kill) {
      SCOPED_TRACE("killed after step " + std::to_string(kill));
      WritePoll();
      killed = &change;
      EXPECT_EXIT(
          {
            KillAfterStep(kill);
            for (const auto& step : killed->Steps) step();
            std::exit(0);
          },
          ::testing::KilledBySignal(SIGKILL), "");
      CloseDataFiles();

      // The next start: every vote and question once, each voter list with
      // its own question.
      RecoverPollChange(DataDirectory());
      EXPECT_FALSE(PollChangeInterrupted(DataDirectory()));
      StoredPoll now = scratch_.Poll(4);
      EXPECT_NE(std::find(states.begin(), states.end(), now), states.end());
      if (kill == steps) {
        EXPECT_EQ(now, states.back());
      }
    }
  }
}

// The steps of each change on the disk, in order, the second time it is
// made (the journal then in place): the journal flushed before the first
// write, every file written flushed before the journal is marked done, the
// mark flushed only once the locks are let go, so that the question file
// is held for two flushes (three where the voter is recorded). A vote
// costs three flushes, four where its voter is recorded.
TEST_F(PollChangesTest, EachChangeFlushesTheJournalThenItsFilesThenTheMark) {
  struct Case {
    const char* Name;
    std::function<void(const char* name)> Change;
    std::vector<std::string> Steps;
  };
  const Case cases[] = {
      {"a vote on a many-vote question",
       [](const char* name) {
         StoreVote(Plain(), {3, 1, {}}, Voter::Caller, name);
       },
       {"write Plebisc.jnl", "flush Plebisc.jnl", "write Plebisc.vb", "flush Plebisc.vb",
        "write Plebisc.jnl", "unlock Plebisc.vb", "unlock Plebisc.df", "flush Plebisc.jnl"}},
      {"a vote on a one-vote question",
       [](const char* name) {
         QuestionRecord shown = OneVote();
         ASSERT_TRUE(ReadQuestion(1));
         shown = Question;
         StoreVote(shown, {1, 1, {}}, Voter::Caller, name);
       },
       {"unlock Plebisc.vb", "unlock Plebisc.df",  // ReadQuestion's
        "write Plebisc.jnl", "flush Plebisc.jnl", "write Plebisc.vb", "write Plebisc.U1",
        "flush Plebisc.vb", "flush Plebisc.U1", "write Plebisc.jnl", "unlock Plebisc.U1",
        "unlock Plebisc.vb", "unlock Plebisc.df", "flush Plebisc.jnl"}},
      {"a new question",
       [](const char*) {
         Question = NewQuestion();
         AppendQuestion();
       },
       {"write Plebisc.jnl", "flush Plebisc.jnl", "write Plebisc.vb", "create Plebisc.U5",
        "write Plebisc.df", "flush Plebisc.vb", "flush Plebisc.U5", "flush Plebisc.df",
        "flush directory", "write Plebisc.jnl", "unlock Plebisc.vb", "unlock Plebisc.df",
        "flush Plebisc.jnl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WritePoll();
    c.Change("Erika");
    tests::RecordFileSteps();
    tests::FileSteps.RecordingUnlocks = true;
    c.Change("Fritz");
    EXPECT_EQ(tests::FileSteps.Recorded, c.Steps);
    platform::FileOps = {};
  }
}

TEST_F(PollChangesTest, AStaleJournalIsRolledBackBeforeTheNextChange) {
  WritePoll();
  StoredPoll before = scratch_.Poll(4);
  EXPECT_EXIT(
      {
        KillAfterStep(5);  // the record written, the voter not yet
        StoreVote(OneVote(), {1, 2, {}}, Voter::Caller, "Erika");
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_TRUE(PollChangeInterrupted(DataDirectory()));
  // A node that was running all along votes next: the half vote goes first.
  EXPECT_EQ(StoreVote(Plain(), {3, 1, {}}, Voter::Caller, "Otto"), VoteOutcome::Stored);
  EXPECT_FALSE(PollChangeInterrupted(DataDirectory()));
  StoredPoll now = scratch_.Poll(4);
  EXPECT_EQ(now["Plebisc.U1"], before["Plebisc.U1"]);
  ASSERT_TRUE(ReadQuestion(1));
  EXPECT_EQ(Question, OneVote());
  ASSERT_TRUE(ReadQuestion(3));
  EXPECT_EQ(Question.TotalVotes, 1);
}

// Another node's change finds a damaged journal: it is moved aside, the
// sysop hears of it on standard error, and the vote is stored.
TEST_F(PollChangesTest, ADamagedJournalFoundByAChangeIsMovedAsideAndTold) {
  WritePoll();
  scratch_.Write("Plebisc.jnl",
                 "PLEBJNL1\x01\x00\x0BPlebisc.log"s + std::string(13, '\0') + "END!");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(StoreVote(Plain(), {3, 1, {}}, Voter::Caller, "Otto"), VoteOutcome::Stored);
  const std::string line =
      "Plebisc.jnl: damaged journal (it names \"Plebisc.log\", no file of the poll) moved to "
      "Plebisc.jnx, nothing rolled back";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + "\n");
  EXPECT_EQ(Session.JournalNotice, line);
  EXPECT_TRUE(scratch_.Read("Plebisc.jnx").has_value());
  ASSERT_TRUE(ReadQuestion(3));
  EXPECT_EQ(Question.TotalVotes, 1);
}

TEST_F(PollChangesTest, WhoVotesDecidesWhetherTheVoterFileIsAskedAndWritten) {
  struct Case {
    const char* Name;
    QuestionRecord (*Shown)();
    int N;
    int Answer;
    Voter By;
    std::optional<std::string> VotersAfter;
  };
  const Case cases[] = {
      {"caller, one vote", OneVote, 1, 2, Voter::Caller, "Anna\r\nErika\r\n"},
      {"caller, repeated votes", Plain, 3, 1, Voter::Caller, std::nullopt},
      {"caller, own answer", OwnAnswers, 2, kOwnAnswerChoice, Voter::Caller, "Erika\r\n"},
      {"forced run", Plain, 3, 2, Voter::ForcedRun, "Erika\r\n"},
      {"creator", Plain, 3, 1, Voter::Creator, "Erika\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WritePoll();
    ASSERT_EQ(StoreVote(c.Shown(), {c.N, c.Answer, {"eigene", "", ""}}, c.By, "Erika"),
              VoteOutcome::Stored);
    EXPECT_EQ(scratch_.Read(VoterFile(c.N)), c.VotersAfter);
    ASSERT_TRUE(ReadQuestion(c.N));
    EXPECT_EQ(Question.TotalVotes, c.Shown().TotalVotes + 1);
  }
  // The one-vote check: the forced run asks every voter file, the creator none.
  WritePoll();
  EXPECT_EQ(StoreVote(OneVote(), {1, 1, {}}, Voter::ForcedRun, "anna"), VoteOutcome::AlreadyVoted);
  EXPECT_EQ(StoreVote(OneVote(), {1, 1, {}}, Voter::Caller, "ANNA"), VoteOutcome::AlreadyVoted);
  EXPECT_EQ(StoreVote(OneVote(), {1, 1, {}}, Voter::Creator, "Anna"), VoteOutcome::Stored);
  EXPECT_EQ(scratch_.Read("Plebisc.U1"), "Anna\r\nAnna\r\n");
}

// A vote follows the question shown by what makes it the question (its
// texts, creator and date) across a pack on another node that renumbered
// it, and is refused only when that question is gone.
TEST_F(PollChangesTest, AVoteFollowsItsQuestionAcrossAPack) {
  auto differing = [](void (*change)(QuestionRecord&)) {
    QuestionRecord q = Plain();
    change(q);
    return q;
  };
  const struct {
    const char* name;
    QuestionRecord shown;
    Ballot ballot;
    VoteOutcome outcome;
    int storedAt;  // its number after the pack
    std::optional<std::string> voters;
  } cases[] = {
      {"moved up by the pack", Plain(), {3, 1, {}}, VoteOutcome::Stored, 2, std::nullopt},
      {"an own answer, moved up",
       OwnAnswers(),
       {2, kOwnAnswerChoice, {"x", "", ""}},
       VoteOutcome::Stored,
       1,
       "Erika\r\n"},
      {"a forced vote, its number now another's",
       OwnAnswers(),
       {2, 1, {}},
       VoteOutcome::Stored,
       1,
       "Erika\r\n"},
      {"packed away", OneVote(), {1, 1, {}}, VoteOutcome::QuestionGone, 0, std::nullopt},
      {"the sysop's new text",
       differing([](QuestionRecord& q) { q.QuestionText[1] = "Wirklich?"; }),
       {2, 1, {}},
       VoteOutcome::QuestionGone,
       0,
       std::nullopt},
      {"another creator",
       differing([](QuestionRecord& q) { q.Creator = "Otto"; }),
       {2, 1, {}},
       VoteOutcome::QuestionGone,
       0,
       std::nullopt},
      {"another date",
       differing([](QuestionRecord& q) { q.CreationDate = "06 Mar 96"; }),
       {2, 1, {}},
       VoteOutcome::QuestionGone,
       0,
       std::nullopt},
      {"another day",
       differing([](QuestionRecord& q) { ++q.CreationDay; }),
       {2, 1, {}},
       VoteOutcome::QuestionGone,
       0,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WritePoll();
    // Another node packs question 1 away: 2 and 3 move up.
    ChangeQuestion(1, [](QuestionRecord& q) { q.Deleted = 1; });
    PackMarkedQuestions();
    StoredPoll packed = scratch_.Poll(4);
    Voter voter =
        std::string_view(c.name).starts_with("a forced") ? Voter::ForcedRun : Voter::Caller;
    int at = -1;
    EXPECT_EQ(StoreVote(c.shown, c.ballot, voter, "Erika", &at), c.outcome);
    if (c.outcome != VoteOutcome::Stored) {
      EXPECT_EQ(scratch_.Poll(4), packed);
      continue;
    }
    EXPECT_EQ(at, c.storedAt);
    ASSERT_TRUE(ReadQuestion(at));
    EXPECT_EQ(Question.QuestionText, c.shown.QuestionText);
    EXPECT_EQ(Question.TotalVotes, c.shown.TotalVotes + 1);
    EXPECT_EQ(scratch_.Read(VoterFile(at)), c.voters);
    EXPECT_EQ(scratch_.Poll(4)["Plebisc.vb"]->size(), 2 * kQuestionRecordSize);
  }
}

// The creator's first vote cannot be skipped: when another node's pack
// renumbered the new question in between, the vote goes to it where it
// stands now.
TEST_F(PollChangesTest, TheCreatorsVoteFollowsTheQuestionAPackByAnotherProcessMoved) {
  WritePoll();
  Question = NewQuestion();
  ASSERT_EQ(AppendQuestion(), 4);
  ChangeQuestion(1, [](QuestionRecord& q) { q.Deleted = 1; });
  pid_t node = fork();
  ASSERT_GE(node, 0);
  if (node == 0) {
    PollFiles = PollFilesState{};
    OpenDataFiles();
    PackMarkedQuestions();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(node, &status, 0), node);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  Question = NewQuestion();
  EXPECT_EQ(ReadShownQuestion(4), 3);  // what the creator is shown
  EXPECT_EQ(Question, NewQuestion());
  int at = 0;
  EXPECT_EQ(StoreVote(NewQuestion(), {4, 2, {}}, Voter::Creator, "Otto", &at), VoteOutcome::Stored);
  EXPECT_EQ(at, 3);
  ASSERT_TRUE(ReadQuestion(3));
  EXPECT_EQ(Question.Votes[1], 1);
  EXPECT_EQ(scratch_.Read("Plebisc.U3"), "Otto\r\n");
  EXPECT_EQ(scratch_.Read("Plebisc.U4"), std::nullopt);
}

// The one-vote rule is the stored question's: the sysop made it one-vote
// after the caller was shown it.
TEST_F(PollChangesTest, TheOneVoteRuleIsReadFromTheStoredQuestion) {
  WritePoll();
  QuestionRecord shown = OneVote();
  shown.OneVoteOnly = 0;
  EXPECT_EQ(StoreVote(shown, {1, 1, {}}, Voter::Caller, "Anna"), VoteOutcome::AlreadyVoted);
  EXPECT_EQ(StoreVote(shown, {1, 1, {}}, Voter::Caller, "Erika"), VoteOutcome::Stored);
  EXPECT_EQ(scratch_.Read("Plebisc.U1"), "Anna\r\nErika\r\n");
}

TEST_F(PollChangesTest, CountersStopAtTheirLargestValue) {
  WritePoll();
  QuestionRecord full = Plain();
  full.Votes[0] = 65535;
  full.TotalVotes = 65535;
  ChangeQuestion(3, [&](QuestionRecord& q) { q = full; });
  EXPECT_EQ(StoreVote(full, {3, 1, {}}, Voter::Caller, "Erika"), VoteOutcome::Stored);
  EXPECT_EQ(StoreVote(full, {3, 2, {}}, Voter::Caller, "Erika"), VoteOutcome::Stored);
  ASSERT_TRUE(ReadQuestion(3));
  EXPECT_EQ(Question.Votes[0], 65535);
  EXPECT_EQ(Question.Votes[1], 1);
  EXPECT_EQ(Question.TotalVotes, 65535);
}

// Another node's open of a poll file holding a lock on it.
struct HeldElsewhere {
  platform::File File;
  HeldElsewhere(const std::string& path, platform::LockKind kind) {
    EXPECT_EQ(File.Open(path, platform::Access::ReadWrite), 0);
    EXPECT_EQ(File.Lock(kind), 0);
  }
};

// The door's lock holds for its scope and is had on the file the name
// stands for now, even after another node renamed a new file into place.
TEST_F(PollChangesTest, APollLockHoldsForItsScopeOnTheFileTheNameStandsFor) {
  WritePoll();
  platform::File mine, other;
  ASSERT_EQ(mine.Open(DataDirectory() + "Plebisc.vb", platform::Access::ReadWrite), 0);
  scratch_.Write("new.vb", "new");
  ASSERT_EQ(platform::RenameFile(DataDirectory() + "new.vb", DataDirectory() + "Plebisc.vb"), 0);
  ASSERT_EQ(other.Open(DataDirectory() + "Plebisc.vb", platform::Access::ReadWrite), 0);
  {
    PollLock lock(mine, platform::LockKind::Exclusive);
    EXPECT_FALSE(mine.Replaced());
    EXPECT_EQ(other.Lock(platform::LockKind::Shared), platform::kAccessDenied);
  }
  EXPECT_EQ(other.Lock(platform::LockKind::Shared), 0);
}

int64_t lockWaitStarted = 0;

// The operation waits for the lock (on the virtual clock), then stops as a
// DOS sharing violation would.
TEST_F(PollChangesTest, ALockThatCannotBeHadStopsWithASharingViolation) {
  struct Case {
    const char* Name;
    std::string File;
    platform::LockKind Held;
    std::function<void()> Operation;
  };
  const Case cases[] = {
      {"the one-vote check of a vote", "Plebisc.U1", platform::LockKind::Exclusive,
       [] {
         StoreVote(OneVote(), {1, 1, {}}, Voter::Caller, "Erika");
       }},
      {"the one-vote check before an own answer or the results", "Plebisc.U1",
       platform::LockKind::Exclusive, [] { HasVoted(1, "Erika"); }},
      {"a vote on a question file in use", "Plebisc.vb", platform::LockKind::Shared,
       [] {
         StoreVote(Plain(), {3, 1, {}}, Voter::Caller, "Erika");
       }},
      {"reading a question being changed", "Plebisc.vb", platform::LockKind::Exclusive,
       [] { (void)ReadQuestion(1); }},
      {"a new question while the settings are read", "Plebisc.df", platform::LockKind::Shared,
       [] {
         Question = NewQuestion();
         AppendQuestion();
       }},
      {"a pack while the settings are read", "Plebisc.df", platform::LockKind::Shared,
       [] { PackMarkedQuestions(); }},
      {"the start's recovery", "Plebisc.vb", platform::LockKind::Shared,
       [] {
         std::ofstream(DataDirectory() + "Plebisc.jnl") << "x";
         RecoverPollChange(DataDirectory());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WritePoll();
    StoredPoll before = scratch_.Poll(4);
    HeldElsewhere other(DataDirectory() + c.File, c.Held);
    EXPECT_EXIT(
        {
          lockWaitStarted = platform::NowMs();
          platform::AddExitProc([] {
            std::fprintf(stderr, "waited %lld ms\n",
                         static_cast<long long>(platform::NowMs() - lockWaitStarted));
          });
          c.Operation();
          std::exit(0);
        },
        ::testing::ExitedWithCode(platform::kAccessDenied), "waited 5[0-9][0-9][0-9] ms");
    EXPECT_EQ(scratch_.Poll(4), before);
  }
}

}  // namespace
}  // namespace door
