// Door processes on several nodes at once, each driven by its own keys
// through the voting prompts and question creation: every vote, own answer
// and question reaches the files, and the one-vote rule holds.
#include <sys/wait.h>

#include <set>

#include "door/question_creation.h"
#include "door/voting.h"
#include "tests/door/poll_screen_fixture.h"

namespace door {
namespace {

constexpr int kNodes = 4;
constexpr int kVotesEach = 12;
constexpr int kOwnAnswersEach = 6;  // more than the question has room for
constexpr int kQuestionsEach = 4;

class VotingNodesTest : public PollScreenTest {
 protected:
  // What one node's caller does; false when a prompt took other keys than
  // planned.
  static bool RunNode(int node) {
    std::string me = std::to_string(node);
    auto run = [](std::string_view keys, void (*operation)(), bool allKeys) {
      platform::ResetLocalKeyboard();
      Keys(keys);
      operation();
      return !allKeys || AllKeysTaken();
    };
    for (int i = 0; i < kVotesEach; ++i) {
      if (!run("1\r" + std::to_string(1 + i % 4) + "\rN\r", RunVoting, true)) return false;
    }
    // The first vote on the one-vote question counts, the second is refused
    // and the answer prompt comes again.
    if (!run("2\r1\rN2\r2\r\r", RunVoting, true)) return false;
    // An own answer; when the question is full by now, the entry leads out
    // one way or another and keys are left.
    for (int i = 0; i < kOwnAnswersEach; ++i) {
      run("3\r99\rKnoten " + me + " Nr " + std::to_string(i) + "\rN\r\r", RunVoting, false);
    }
    for (int i = 0; i < kQuestionsEach; ++i) {
      std::string keys = "Frage " + me + "/" + std::to_string(i) + "\r\rNNa\rb\r\r\r1\rN";
      if (!run(keys, CreateQuestion, true)) return false;
    }
    return true;
  }
};

TEST_F(VotingNodesTest, EveryVoteAnswerAndQuestionArrives) {
  SettingsRecord settings;
  settings.OneVoteAllowed = 1;
  settings.UserAnswersAllowed = 1;
  QuestionRecord once = MakeQuestion("Einmal", {"ja", "nein"});
  once.OneVoteOnly = 1;
  QuestionRecord open = MakeQuestion("Offen", {"a", "b"});
  open.UserAnswers = 1;
  MakePoll({MakeQuestion("Farbe", {"rot", "gruen", "blau", "gelb"}), once, open}, settings);
  CloseDataFiles();

  std::vector<pid_t> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Lock waits count on the program's clock; the nodes really wait.
      platform::UseRealClock();
      OpenDataFiles();  // the node's own opens of the files
      kit::SetUserName("Knoten " + std::to_string(node));
      bool ok = RunNode(node);
      CloseDataFiles();
      _exit(ok ? 0 : 1);
    }
    nodes.push_back(pid);
  }
  for (pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  QuestionRecord colours = StoredQuestion(1);
  EXPECT_EQ(colours.TotalVotes, kNodes * kVotesEach);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(colours.Votes[i], kNodes * kVotesEach / 4) << i;

  QuestionRecord onceStored = StoredQuestion(2);
  EXPECT_EQ(onceStored.Votes[0], kNodes);
  EXPECT_EQ(onceStored.Votes[1], 0);
  EXPECT_EQ(onceStored.TotalVotes, kNodes);
  std::string voters = FileText("Plebisc.U2");
  for (int node = 1; node <= kNodes; ++node) {
    std::string line = "Knoten " + std::to_string(node) + "\r\n";
    size_t at = voters.find(line);
    EXPECT_NE(at, std::string::npos) << voters;
    EXPECT_EQ(voters.find(line, at + 1), std::string::npos) << voters;
  }

  QuestionRecord openStored = StoredQuestion(3);
  EXPECT_EQ(openStored.AnswerCount, kMaxAnswers);
  EXPECT_EQ(openStored.TotalVotes, kMaxAnswers - 2);
  std::set<std::string> own;
  for (int i = 2; i < kMaxAnswers; ++i) {
    EXPECT_EQ(openStored.Votes[i], 1);
    own.insert(openStored.Answers[i][0]);
  }
  EXPECT_EQ(own.size(), size_t{kMaxAnswers - 2});

  EXPECT_EQ(StoredSettings().QuestionCount, 3 + kNodes * kQuestionsEach);
  std::set<std::string> texts;
  for (int n = 4; n <= 3 + kNodes * kQuestionsEach; ++n) {
    QuestionRecord q = StoredQuestion(n);
    texts.insert(q.QuestionText[0]);
    EXPECT_EQ(q.QuestionText[0].substr(6, 1), q.Creator.substr(7, 1)) << n;
    EXPECT_EQ(q.TotalVotes, 1) << n;  // the creator's vote
  }
  EXPECT_EQ(texts.size(), size_t{kNodes * kQuestionsEach});
}

}  // namespace
}  // namespace door
