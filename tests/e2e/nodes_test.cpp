// Three doors on one poll at once, on the real clock, each typed a round of
// votes, a one-vote question twice and a question of its own: every vote,
// voter and question is in the files afterwards.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include "tests/e2e/poll_door.h"

namespace e2e {
namespace {

constexpr int kNodes = 3;
constexpr int kVotesEach = 15;

using NodesE2e = PollDoorE2e;

uint16_t WordAt(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

std::string TextAt(const std::string& bytes, size_t offset) {
  return bytes.substr(offset + 1, static_cast<uint8_t>(bytes[offset]));
}

// What the caller on a node types, from the main menu to the end.
std::vector<std::string> NodeKeys(int node) {
  std::vector<std::string> keys = {"\r"};  // " Stimme abgeben "
  for (int i = 0; i < kVotesEach; ++i) keys.push_back("1\r" + std::to_string(1 + i % 4) + "\rN");
  keys.push_back("2\r1\rN");   // the one vote on question 2
  keys.push_back("2\r2\r\r");  // refused, then back to the menu
  std::string down(kDown);
  keys.push_back(down + down + down + "\r");  // " Eigene Frage eingeben "
  keys.push_back("Frage von Knoten " + std::to_string(node) + "\r\rN");
  keys.push_back("a\rb\r\r\r");     // two answers, saved
  keys.push_back("1\rN");           // the creator's vote
  keys.push_back(down + "\r\r\r");  // leave, JA, no message
  return keys;
}

TEST_F(NodesE2e, DoorsAtOnceLoseNothing) {
  std::string colours = QuestionBytes()
                            .Line(1, "Farbe?")
                            .Answer(1, "rot")
                            .Answer(2, "gruen")
                            .Answer(3, "blau")
                            .Answer(4, "gelb")
                            .AnswerCount(4)
                            .Creator("Eva")
                            .CreationDate("24 Dez 95")
                            .Bytes();
  std::string once = QuestionBytes()
                         .Line(1, "Einmal?")
                         .Answer(1, "ja")
                         .Answer(2, "nein")
                         .AnswerCount(2)
                         .OneVoteOnly(true)
                         .Creator("Eva")
                         .CreationDate("24 Dez 95")
                         .Bytes();
  WritePoll(SettingsBytes().OneVote(true).LocalSysopName("SYSOP").QuestionCount(2), colours + once);
  WriteFileBytes(Path("Plebisc.log"), "");

  // Each node's door is driven from its own thread, so the doors run side
  // by side; the waits are generous, for a machine busy with other work.
  RunOptions options;
  options.DataDir = dir_.Path();
  options.Clock.clear();  // lock waits must really wait
  std::vector<int> codes(kNodes, -2);
  std::vector<std::string> screens(kNodes);
  std::vector<std::thread> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    nodes.emplace_back([&, node] {
      DoorRun door({"/LOCAL"}, options);
      door.Start();
      if (door.WaitForText("Welchen Namen moechten Sie benutzen : ", 30000)) {
        door.Type("Knoten " + std::to_string(node) + "\r");
        if (AtMenu(door)) {
          for (const std::string& piece : NodeKeys(node)) door.Type(piece);
          codes[node - 1] = door.WaitForExit(60000);
        }
      }
      screens[node - 1] = door.ScreenText();
    });
  }
  for (std::thread& node : nodes) node.join();
  for (int node = 0; node < kNodes; ++node) {
    EXPECT_EQ(codes[node], 0) << "node " << node + 1 << "\n" << screens[node];
  }

  std::string vb = ReadFileBytes(Path("Plebisc.vb"));
  ASSERT_EQ(vb.size(), (2u + kNodes) * 2613);
  const uint16_t perAnswer[] = {12, 12, 12, 9};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(WordAt(vb, 2523 + 2 * i), perAnswer[i]) << i;
  EXPECT_EQ(WordAt(vb, 2604), kNodes * kVotesEach);
  EXPECT_EQ(WordAt(vb, 2613 + 2523), kNodes);  // question 2, answer 1
  EXPECT_EQ(WordAt(vb, 2613 + 2525), 0);
  EXPECT_EQ(WordAt(vb, 2613 + 2604), kNodes);
  std::set<std::string> voters;
  std::string u2 = ReadFileBytes(Path("Plebisc.U2"));
  for (size_t start = 0, end; (end = u2.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    voters.insert(u2.substr(start, end - start));
  }
  EXPECT_EQ(voters, (std::set<std::string>{"Knoten 1", "Knoten 2", "Knoten 3"})) << u2;
  EXPECT_EQ(u2.size(), size_t{kNodes} * 10);

  EXPECT_EQ(static_cast<uint8_t>(ReadFileBytes(Path("Plebisc.df"))[5]), 2 + kNodes);
  std::set<std::string> created;
  for (int n = 3; n <= 2 + kNodes; ++n) {
    size_t record = static_cast<size_t>(n - 1) * 2613;
    std::string creator = TextAt(vb, record + 2553);
    EXPECT_EQ(TextAt(vb, record), "Frage von " + creator) << n;
    EXPECT_EQ(WordAt(vb, record + 2604), 1) << n;  // the creator's vote
    created.insert(creator);
  }
  EXPECT_EQ(created.size(), size_t{kNodes});

  std::string log = ReadFileBytes(Path("Plebisc.log"));
  size_t votes = 0;
  for (size_t at = log.find("Stimmte fuer Antwort"); at != std::string::npos;
       at = log.find("Stimmte fuer Antwort", at + 1)) {
    ++votes;
  }
  EXPECT_EQ(votes, size_t{kNodes} * (kVotesEach + 1));
}

// The nodes of a multi-user install run as different users of one group,
// sharing a setgid data directory under umask 002: each file one node
// creates, the next can write.
TEST_F(NodesE2e, NodesAsUsersOfOneGroupShareTheFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "running the nodes as other users needs root";
  constexpr int kGroup = 4242;
  const struct {
    int user;
    const char* name;
  } nodes[] = {{4201, "Anna"}, {4202, "Bert"}};
  WritePoll(SettingsBytes().OneVote(true).LocalSysopName("SYSOP").QuestionCount(1),
            Question("Einmal?").OneVoteOnly(true).Bytes());
  ASSERT_EQ(chown(dir_.Path().c_str(), 0, kGroup), 0);
  ASSERT_EQ(chmod(dir_.Path().c_str(), 02775), 0);
  for (const char* file : {"Plebisc.df", "Plebisc.vb"}) {  // as the sysop made them
    ASSERT_EQ(chown(Path(file).c_str(), nodes[0].user, kGroup), 0);
    ASSERT_EQ(chmod(Path(file).c_str(), 0664), 0);
  }
  for (const auto& node : nodes) {
    SCOPED_TRACE(node.name);
    RunOptions options;
    options.DataDir = dir_.Path();
    options.User = node.user;
    options.Group = kGroup;
    options.Umask = 002;
    DoorRun door({"/LOCAL"}, options);
    door.Start();
    ASSERT_TRUE(door.WaitForText("Welchen Namen moechten Sie benutzen : ")) << door.ScreenText();
    door.Type(std::string(node.name) + "\r");
    ASSERT_TRUE(AtMenu(door)) << door.ScreenText();
    door.Type("\r1\r1\rN\r");
    EndAtMenu(door);
  }
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")),
            Question("Einmal?").OneVoteOnly(true).Votes(1, 2).TotalVotes(2).Bytes());
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.U1")), "Anna\r\nBert\r\n");
  for (const char* file : {"Plebisc.U1", "Plebisc.log"}) {
    struct stat st;
    ASSERT_EQ(stat(Path(file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07777, 0664u) << file;
    EXPECT_EQ(st.st_gid, gid_t{kGroup}) << file;
  }
}

}  // namespace
}  // namespace e2e
