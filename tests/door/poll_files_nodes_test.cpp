// Several nodes on one poll: every change re-reads its record under a lock
// and keeps what the other nodes wrote, and door processes running at once
// lose no vote, answer or question.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "door/door_session.h"
#include "door/poll_files.h"
#include "door/process_state.h"
#include "platform/file.h"
#include "tests/door/question_fixture.h"
#include "tests/platform/lock_waiter.h"
#include "tests/scratch_dir.h"

namespace door {
namespace {

// Exercises the door's vote, append and message calls on files that change behind its back, first
// through a second open in the same process, then through forked processes. The fixture builds a
// poll in a scratch directory and opens it with OpenDataFiles; the OtherNode helpers write through
// a File of their own and the Stored helpers read with fresh streams, so the result on disk is
// judged apart from the globals Question and Settings. The single-process tests mostly copy what
// the caller was shown, alter the file, make the call and then compare the file with what both
// writers did.
QuestionRecord MakeQuestion(std::string_view text, int answers) {
  // The qualifier is needed: this overload hides the one in door from unqualified lookup.
  return door::MakeQuestion(text, NumberedAnswers(answers));
}

// gtest builds a new fixture for each test, so each starts with a scratch directory of its own.
class PollNodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Question, Settings and the data directory are process-wide and outlive a test, so they are
    // reset before the new directory is set. The slash is added because file names are appended to
    // the directory as they are.
    ResetProcessState();
    UseDataDirectory(dir_.string() + "/");
  }
  void TearDown() override {
    CloseDataFiles();
    // What the nodes killed here left of their lock queues goes with the
    // test's files, as the next pack would take it away.
    platform::RemoveStaleLockQueues();
  }

  // A poll with the given questions, opened as the door opens it.
  void MakePoll(const std::vector<QuestionRecord>& questions) {
    SettingsRecord settings;
    // The count takes one byte in the settings record, hence the cast.
    settings.QuestionCount = static_cast<uint8_t>(questions.size());
    settings.LastMessage = "alt";
    WriteFileBytes("Plebisc.df", EncodeSettings(settings));
    std::string all;
    // Records lie back to back without a header, so question n starts at (n - 1) *
    // kQuestionRecordSize. The helpers below count on that.
    for (const QuestionRecord& q : questions) {
      QuestionBytes bytes = EncodeQuestion(q);
      all.append(bytes.begin(), bytes.end());
    }
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before OpenDataFiles looks at it.
    std::ofstream(dir_ / "Plebisc.vb", std::ios::binary) << all;
    OpenDataFiles();
  }

  // Takes anything with data() and size(): encoded records as well as a plain string of voter
  // lines.
  template <typename Bytes>
  void WriteFileBytes(const char* name, const Bytes& bytes) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // What another node does: its own open of the file.
  void OtherNodeWritesQuestion(int n, const QuestionRecord& q) {
    platform::File file;
    ASSERT_EQ(file.Open(QuestionFileName(), platform::Access::ReadWrite), 0);
    // Question numbers start at 1. Writing the number just past the last record lengthens the
    // file, which is how a test adds question 2 to a poll of one.
    ASSERT_EQ(file.WriteAt(uint64_t(n - 1) * kQuestionRecordSize, EncodeQuestion(q)), 0);
  }
  void OtherNodeWritesSettings(const SettingsRecord& s) {
    platform::File file;
    ASSERT_EQ(file.Open(SettingsFileName(), platform::Access::ReadWrite), 0);
    ASSERT_EQ(file.WriteAt(0, EncodeSettings(s)), 0);
  }

  QuestionRecord StoredQuestion(int n) {
    std::ifstream in(dir_ / "Plebisc.vb", std::ios::binary);
    in.seekg(static_cast<std::streamoff>((n - 1) * kQuestionRecordSize));
    // Zeroed first, so a record the file does not hold decodes from zeros and not from leftover
    // memory.
    QuestionBytes bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    return DecodeQuestion(bytes);
  }
  SettingsRecord StoredSettings() {
    std::ifstream in(dir_ / "Plebisc.df", std::ios::binary);
    SettingsBytes bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    return DecodeSettings(bytes);
  }
  std::vector<std::string> VoterLines(int n) {
    // A missing file gives a stream that fails at once and so an empty list. Tests that expect no
    // voter at all rely on this.
    std::ifstream in(dir_ / ("Plebisc.U" + std::to_string(n)), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      // getline takes only the line feed away, so the carriage return of each CR LF must still be
      // at the end.
      EXPECT_TRUE(line.ends_with('\r'));
      line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // A vote as a caller shown question n casts it.
  VoteOutcome Vote(const QuestionRecord& shown, int n, int answer, Voter voter = Voter::Caller,
                   std::string_view name = "Erika", AnswerText own = {}) {
    return StoreVote(shown, {n, answer, own}, voter, name);
  }
  VoteOutcome OwnAnswer(int n, const AnswerText& own, std::string_view name = "Erika") {
    // Reads the record first, so the caller is shown the current question. Tests of an outdated
    // view call Vote with a saved copy instead.
    EXPECT_TRUE(ReadQuestion(n));
    return Vote(Question, n, kOwnAnswerChoice, Voter::Caller, name, own);
  }

  // Must stay declared before dir_, whose initializer asks it for the path.
  tests::ScratchDir scratch_{"plebiscan-nodes"};
  const std::filesystem::path dir_ = scratch_.Path();
};

TEST_F(PollNodesTest, VoteKeepsTheVotesOfOtherNodes) {
  MakePoll({MakeQuestion("Frage", 3)});
  ASSERT_TRUE(ReadQuestion(1));  // shown to this caller
  // ReadQuestion fills the global Question, so the caller's view is copied before anything can
  // replace it.
  QuestionRecord shown = Question;
  QuestionRecord meanwhile = Question;
  meanwhile.Votes[0] = 5;
  meanwhile.TotalVotes = 5;
  OtherNodeWritesQuestion(1, meanwhile);

  // Answers count from 1 and Votes from 0, so answer 2 adds to Votes[1]. With the other node's 5
  // votes the total becomes 6; a vote written from the shown copy would leave it at 1.
  EXPECT_EQ(Vote(shown, 1, 2), VoteOutcome::Stored);
  QuestionRecord stored = StoredQuestion(1);
  EXPECT_EQ(stored.Votes[0], 5);
  EXPECT_EQ(stored.Votes[1], 1);
  EXPECT_EQ(stored.TotalVotes, 6);
  // The global must end up as the merged record too, not as the one the caller was shown.
  EXPECT_EQ(Question, stored);
}

TEST_F(PollNodesTest, VoteForAMissingAnswerWritesNothing) {
  MakePoll({MakeQuestion("Frage", 3)});
  ASSERT_TRUE(ReadQuestion(1));
  // The question has answers 1 to 3, so 4 and 0 are the nearest numbers outside on either side.
  EXPECT_EQ(Vote(Question, 1, 4), VoteOutcome::QuestionGone);
  EXPECT_EQ(Vote(Question, 1, 0), VoteOutcome::QuestionGone);
  EXPECT_EQ(StoredQuestion(1).TotalVotes, 0);
}

TEST_F(PollNodesTest, OwnAnswerTakesTheNextSlotFreeNow) {
  QuestionRecord q = MakeQuestion("Frage", 13);
  q.UserAnswers = 1;
  MakePoll({q});
  ASSERT_TRUE(ReadQuestion(1));
  QuestionRecord shown = Question;
  QuestionRecord meanwhile = Question;  // another caller added answer 14
  // Answer 14 has index 13, the very slot the caller's outdated copy shows as free.
  meanwhile.Answers[13][0] = "von Knoten 2";
  meanwhile.Votes[13] = 1;
  meanwhile.AnswerCount = 14;
  meanwhile.TotalVotes = 1;
  OtherNodeWritesQuestion(1, meanwhile);

  // The shown copy still counts 13 answers, but the file has 14, so the new one must go to index
  // 14 as answer 15. Going by the copy would overwrite the other node's answer.
  EXPECT_EQ(Vote(shown, 1, kOwnAnswerChoice, Voter::Caller, "Erika", {"meine", "", ""}),
            VoteOutcome::Stored);
  EXPECT_EQ(Question.AnswerCount, 15);
  QuestionRecord stored = StoredQuestion(1);
  EXPECT_EQ(stored.AnswerCount, 15);
  EXPECT_EQ(stored.Answers[13][0], "von Knoten 2");
  EXPECT_EQ(stored.Answers[14][0], "meine");
  EXPECT_EQ(stored.Votes[14], 1);
  EXPECT_EQ(stored.TotalVotes, 2);

  // The same old copy is used again. The refusal therefore has to come from the stored count of
  // 15, and neither the file nor Question may change.
  EXPECT_EQ(Vote(shown, 1, kOwnAnswerChoice, Voter::Caller, "Otto", {"noch eine", "", ""}),
            VoteOutcome::QuestionFull);  // 15 answers now exist
  EXPECT_EQ(StoredQuestion(1), stored);
  EXPECT_EQ(Question.AnswerCount, 15);
}

TEST_F(PollNodesTest, NewQuestionTakesItsNumberFromTheFreshCount) {
  MakePoll({MakeQuestion("eins", 2)});
  // This node's own Settings still counts one question. Numbering from it would give the new
  // question number 2 and overwrite "zwei".
  SettingsRecord meanwhile = StoredSettings();  // another node added question 2
  meanwhile.QuestionCount = 2;
  OtherNodeWritesSettings(meanwhile);
  OtherNodeWritesQuestion(2, MakeQuestion("zwei", 2));

  // AppendQuestion takes its text from the global Question and returns the new number, or 0 when
  // the poll is full.
  Question = MakeQuestion("drei", 3);
  EXPECT_EQ(AppendQuestion(), 3);
  EXPECT_EQ(Settings.QuestionCount, 3);
  EXPECT_EQ(StoredSettings().QuestionCount, 3);
  // Raising the count rewrites only what changed: the message set up by MakePoll has to survive.
  EXPECT_EQ(StoredSettings().LastMessage, "alt");
  EXPECT_EQ(StoredQuestion(2).QuestionText[0], "zwei");
  EXPECT_EQ(StoredQuestion(3).QuestionText[0], "drei");
}

TEST_F(PollNodesTest, NewQuestionIsRefusedWhenOtherNodesFilledThePoll) {
  MakePoll({MakeQuestion("eins", 2)});
  SettingsRecord meanwhile = StoredSettings();
  meanwhile.QuestionCount = kMaxQuestions;
  OtherNodeWritesSettings(meanwhile);

  Question = MakeQuestion("zu viel", 2);
  EXPECT_EQ(AppendQuestion(), 0);
  // Even a refused append brings this node's count up to date, while the question file keeps its
  // single record.
  EXPECT_EQ(Settings.QuestionCount, kMaxQuestions);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "Plebisc.vb"), kQuestionRecordSize);
}

TEST_F(PollNodesTest, MessageKeepsTheCountOfOtherNodes) {
  MakePoll({MakeQuestion("eins", 2)});
  SettingsRecord meanwhile = StoredSettings();
  meanwhile.QuestionCount = 2;
  OtherNodeWritesSettings(meanwhile);

  // The message and the count share one record. Writing it back from this node's Settings would
  // return the count from 2 to 1.
  WriteLastMessage("Hallo");
  EXPECT_EQ(StoredSettings().QuestionCount, 2);
  EXPECT_EQ(StoredSettings().LastMessage, "Hallo");
  EXPECT_EQ(RefreshQuestionCount(), 2);
}

// Another node asking whether a caller has voted holds the voter file's
// shared lock: a vote waits until it is let go, so the answer it got
// stays true while it acts on it.
TEST_F(PollNodesTest, AVoteWaitsForAReadersLockOnTheVoterFile) {
  QuestionRecord once = MakeQuestion("einmal", 2);
  once.OneVoteOnly = 1;
  MakePoll({once});
  WriteFileBytes("Plebisc.U1", std::string("Anna\r\n"));
  // The first pipe tells the parent that the lock is held, the second that the reader is about to
  // let it go.
  int ready[2], released[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(released), 0);
  pid_t reader = fork();
  ASSERT_GE(reader, 0);
  // The child leaves by _exit, so it runs neither gtest's teardown nor the destructor that would
  // remove the parent's scratch directory.
  if (reader == 0) {
    platform::File file;
    if (file.Open(VoterFileName(1), platform::Access::Read, platform::Share::DenyWrite) != 0) {
      _exit(1);
    }
    (void)!write(ready[1], "x", 1);
    // The byte is written while the file is still open, and the lock goes only when the process
    // ends. A vote that got past the lock thus finds the byte already in the pipe.
    tests::AwaitALockWaiter();  // then let go
    (void)!write(released[1], "x", 1);
    _exit(0);
  }
  char byte;
  // Blocks until the child has its lock; voting earlier could win the race and prove nothing.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(Vote(once, 1, 1), VoteOutcome::Stored);
  pollfd letGo{released[0], POLLIN, 0};
  // The timeout of 0 only looks and does not wait, so a byte that came after the vote would not be
  // counted.
  EXPECT_EQ(poll(&letGo, 1, 0), 1);  // the reader had let go before the vote went on
  EXPECT_EQ(VoterLines(1), (std::vector<std::string>{"Anna", "Erika"}));
  waitpid(reader, nullptr, 0);
  for (int fd : {ready[0], ready[1], released[0], released[1]}) close(fd);
}

TEST_F(PollNodesTest, FirstVoteIsRecordedOnce) {
  QuestionRecord q = MakeQuestion("eins", 2);
  q.OneVoteOnly = 1;
  MakePoll({q});
  EXPECT_EQ(Vote(q, 1, 1, Voter::Caller, "Erika Muster"), VoteOutcome::Stored);
  // The names match without regard to case, while the file keeps the spelling of the first vote.
  // The refused vote adds neither a line nor a count, so the total is 2 after three tries.
  EXPECT_EQ(Vote(q, 1, 2, Voter::Caller, "ERIKA MUSTER"), VoteOutcome::AlreadyVoted);
  EXPECT_EQ(Vote(q, 1, 2, Voter::Caller, "Otto"), VoteOutcome::Stored);
  EXPECT_EQ(StoredQuestion(1).TotalVotes, 2);
  EXPECT_EQ(VoterLines(1), (std::vector<std::string>{"Erika Muster", "Otto"}));
}

TEST_F(PollNodesTest, OwnAnswerOnAOneVoteQuestionChecksTheVoterFile) {
  QuestionRecord q = MakeQuestion("eins", 2);
  q.OneVoteOnly = 1;
  q.UserAnswers = 1;
  MakePoll({q});
  EXPECT_EQ(OwnAnswer(1, {"drei", "", ""}, "Erika"), VoteOutcome::Stored);
  // The first answer raised the count from 2 to 3. This one is refused for its voter, so the count
  // stays at 3.
  EXPECT_EQ(OwnAnswer(1, {"vier", "", ""}, "erika"), VoteOutcome::AlreadyVoted);
  EXPECT_EQ(StoredQuestion(1).AnswerCount, 3);
  EXPECT_EQ(VoterLines(1), std::vector<std::string>{"Erika"});
}

TEST_F(PollNodesTest, OwnAnswerRefusedForFullQuestionRecordsNoVoter) {
  QuestionRecord q = MakeQuestion("eins", kMaxAnswers);
  q.OneVoteOnly = 1;
  MakePoll({q});
  EXPECT_EQ(OwnAnswer(1, {"zu viel", "", ""}, "Erika"), VoteOutcome::QuestionFull);
  // Had the name been recorded before the refusal, the caller would have lost the one vote without
  // casting it.
  EXPECT_TRUE(VoterLines(1).empty());
}

TEST_F(PollNodesTest, VoteReachesTheFileAPackPutInPlace) {
  MakePoll({MakeQuestion("alt eins", 2), MakeQuestion("alt zwei", 2)});
  // Another node packs: a new question file is renamed over the one this
  // node holds open.
  QuestionBytes kept = EncodeQuestion(MakeQuestion("neu", 2));
  WriteFileBytes("PL1UTBD.$$$", kept);
  // The handle this node opened in MakePoll still refers to the replaced file, which no longer has
  // a name.
  std::filesystem::rename(dir_ / "PL1UTBD.$$$", dir_ / "Plebisc.vb");

  ASSERT_TRUE(ReadQuestion(1));
  EXPECT_EQ(Question.QuestionText[0], "neu");
  // The vote has to land in the file now under the name. The old one had two records, so a size of
  // one record shows that the packed file is still in place and was not lengthened.
  EXPECT_EQ(Vote(Question, 1, 1), VoteOutcome::Stored);
  EXPECT_EQ(StoredQuestion(1).Votes[0], 1);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "Plebisc.vb"), kQuestionRecordSize);
}

// Door processes on several nodes at once, each with its own opens of the
// files, vote, add answers, record voters and create questions.
TEST_F(PollNodesTest, NodesAtOnceLoseNothing) {
  constexpr int kNodes = 4;
  constexpr int kVotesEach = 40;
  constexpr int kQuestionsEach = 30;  // more than the poll can take
  QuestionRecord own = MakeQuestion("eigene", 2);
  own.UserAnswers = 1;
  MakePoll({MakeQuestion("Abstimmung", 3), own});
  // Closed before the fork, so that the children do not inherit one shared open file but each make
  // their own, as separate nodes do.
  CloseDataFiles();

  std::vector<pid_t> nodes;
  for (int node = 0; node < kNodes; ++node) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      OpenDataFiles();
      int created = 0;
      std::string name = "Knoten " + std::to_string(node);
      QuestionRecord votes = MakeQuestion("Abstimmung", 3);
      for (int i = 0; i < kQuestionsEach; ++i) {
        Vote(votes, 1, 1 + (i % 3));
        // The loop runs 30 times and the first 10 rounds vote twice, which makes the 40 votes of
        // kVotesEach.
        if (i < kVotesEach - kQuestionsEach) Vote(votes, 1, 1 + (i % 3));
        // The answers soon run out of slots, and later tries are refused. The result is ignored,
        // since only the final record matters.
        Vote(own, 2, kOwnAnswerChoice, Voter::Caller, name,
             {name + " Antwort " + std::to_string(i), "", ""});
        // All nodes force a vote under this one name, so it may count once in the whole poll. The
        // next line's name is the node's own and counts once per node.
        Vote(votes, 1, 1, Voter::ForcedRun, "Immer Derselbe");
        Vote(votes, 1, 1, Voter::ForcedRun, name);
        Question = MakeQuestion(name + " Frage " + std::to_string(i), 2);
        if (AppendQuestion() > 0) ++created;
      }
      CloseDataFiles();
      // The exit status hands the number of created questions to the parent. It carries 8 bits,
      // enough for at most 30.
      _exit(created);
    }
    nodes.push_back(pid);
  }
  int created = 0;
  for (pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    created += WEXITSTATUS(status);
  }

  // Every vote counted, and the one forced vote of each voter.
  const int votesCast = kNodes * kVotesEach + kNodes + 1;
  QuestionRecord votes = StoredQuestion(1);
  // 4 nodes with 40 votes each, 4 forced votes under the nodes' names and 1 under the shared name
  // make 165.
  EXPECT_EQ(votes.TotalVotes, votesCast);
  EXPECT_EQ(votes.Votes[0] + votes.Votes[1] + votes.Votes[2], votesCast);

  QuestionRecord answers = StoredQuestion(2);
  EXPECT_EQ(answers.AnswerCount, kMaxAnswers);
  // The two answers from the start got no vote, and each added answer brings exactly one.
  EXPECT_EQ(answers.TotalVotes, kMaxAnswers - 2);
  std::set<std::string> ownAnswers;
  for (int i = 2; i < kMaxAnswers; ++i) {
    EXPECT_EQ(answers.Votes[i], 1);
    ownAnswers.insert(answers.Answers[i][0]);
  }
  // Equal texts would mean that an answer was stored twice; an overwritten slot would already show
  // in the counts.
  EXPECT_EQ(ownAnswers.size(), size_t{kMaxAnswers - 2});

  EXPECT_EQ(StoredSettings().QuestionCount, kMaxQuestions);
  // Two questions were there from the start. If two nodes had taken the same number, the successes
  // they report would add up to more than the free places.
  EXPECT_EQ(created, kMaxQuestions - 2);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "Plebisc.vb"), kMaxQuestions * kQuestionRecordSize);
  std::set<std::string> texts;
  for (int n = 3; n <= kMaxQuestions; ++n) texts.insert(StoredQuestion(n).QuestionText[0]);
  EXPECT_EQ(texts.size(), size_t{kMaxQuestions - 2});

  std::vector<std::string> voters = VoterLines(1);
  EXPECT_EQ(std::count(voters.begin(), voters.end(), "Immer Derselbe"), 1);
  // The 4 node names and the shared one: ordinary votes on this question leave no line in the
  // voter file.
  EXPECT_EQ(voters.size(), size_t{kNodes + 1});
}

}  // namespace
}  // namespace door
