// Two doors on one poll: a caller at the answer prompt while the sysop packs
// the poll on another node, and a start after a change that a kill cut
// short, which puts the poll back as it was before anything else.
#include <string>

#include "tests/e2e/poll_door.h"

namespace e2e {
namespace {

constexpr size_t kQuestionSize = 2613;
constexpr size_t kTotalAt = 2604;

uint16_t TotalVotes(const std::string& vb, int n) {
  size_t at = (n - 1) * kQuestionSize + kTotalAt;
  return static_cast<uint16_t>(uint8_t(vb[at]) | uint8_t(vb[at + 1]) << 8);
}

std::string Question(std::string_view text, bool marked) {
  return QuestionBytes()
      .Line(1, text)
      .Answer(1, "ja")
      .Answer(2, "nein")
      .AnswerCount(2)
      .Creator("Eva")
      .CreationDay(24)
      .CreationDate("24 Dez 95")
      .Deleted(marked)
      .Bytes();
}

using PackDuringVote = PollDoorE2e;

struct PackCase {
  const char* Name;
  int Shown;    // the question at the caller's answer prompt
  int Marked;   // the question the pack drops
  int LandsOn;  // the shown question's number in the packed poll; 0: packed away
};

TEST_F(PackDuringVote, TheAnswerLandsOnTheQuestionShownOrIsRefused) {
  const PackCase cases[] = {
      {"question 1 packed away: question 2 is now number 1", 2, 1, 1},
      {"question 1 packed away: question 3 is now number 2", 3, 1, 2},
      {"question 3 packed away: question 2 keeps its number", 2, 3, 2},
      {"the question shown packed away", 2, 2, 0},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    RunOptions options;
    options.DataDir = dir.Path();
    WriteFileBytes(dir.PathOf("Plebisc.df"),
                   SettingsBytes().QuestionCount(3).LocalSysopName("SYSOP").Bytes());
    WriteFileBytes(dir.PathOf("Plebisc.vb"), Question("Erste?", c.Marked == 1) +
                                                 Question("Zweite?", c.Marked == 2) +
                                                 Question("Dritte?", c.Marked == 3));

    DoorRun caller({"/LOCAL"}, options);
    StartAtMenu(caller);
    caller.Type(
        std::string("\r").append(std::to_string(c.Shown)).append("\r"));  // " Stimme abgeben "
    ASSERT_TRUE(caller.WaitForText(c.Shown == 2 ? "Zweite?" : "Dritte?")) << caller.ScreenText();
    ASSERT_TRUE(caller.WaitForText("Ihre Wahl? [1-2,0=Quit]")) << caller.ScreenText();

    DoorRun sysop({"/WORK"}, options);
    sysop.Start();
    ASSERT_TRUE(sysop.WaitForTextAt(1, 22, "Ihre Wahl [1..7,E,P,Q,S,+,-]: +"))
        << sysop.ScreenText();
    sysop.Type("p");
    ASSERT_TRUE(sysop.WaitForTextAt(1, 24, "Moechten Sie die Fragen wirklich packen? N"));
    sysop.Type("j");
    ASSERT_TRUE(sysop.WaitForTextAt(1, 4, "Daten #1 von 2")) << sysop.ScreenText();
    sysop.Type("q");
    EXPECT_EQ(sysop.WaitForExit(), 0);

    caller.Type("1\r");
    if (c.LandsOn != 0) {
      ASSERT_TRUE(caller.WaitForText("Danke fuer Ihre Stimme !")) << caller.ScreenText();
      caller.Type("N");
    } else {
      ASSERT_TRUE(caller.WaitForText("Diese Frage wurde inzwischen geaendert oder entfernt !"))
          << caller.ScreenText();
    }
    // Back at the question prompt, over the packed poll.
    ASSERT_TRUE(caller.WaitForText("Welche ? [1-2,A=Auflisten]")) << caller.ScreenText();
    std::string vb = ReadFileBytes(dir.PathOf("Plebisc.vb"));
    ASSERT_EQ(vb.size(), 2 * kQuestionSize);
    EXPECT_EQ(TotalVotes(vb, 1), c.LandsOn == 1 ? 1 : 0);
    EXPECT_EQ(TotalVotes(vb, 2), c.LandsOn == 2 ? 1 : 0);
    caller.Type("\r");
    EndAtMenu(caller);
  }
}

// A journal as a vote on question 1 leaves it when killed after writing
// the record: the record as it was before, and the voter file's old size.
std::string JournalOfAVote(const std::string& oldRecord, uint32_t oldVoterSize) {
  auto u32 = [](uint32_t v) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(v >> shift);
    return bytes;
  };
  std::string journal = "PLEBJNL1";
  journal += std::string("\x02\x00", 2);
  journal += "\x0APlebisc.vb\x01" + u32(kQuestionSize) + u32(0) + u32(kQuestionSize) + oldRecord;
  journal += "\x0APlebisc.U1\x01" + u32(oldVoterSize) + u32(0) + u32(0);
  journal += "END!";
  return journal;
}

TEST_F(PackDuringVote, EveryModeStartsByRollingBackAnInterruptedChange) {
  struct ModeCase {
    const char* Mode;
    int Column, Row;
    const char* FirstScreen;
  };
  const ModeCase modes[] = {
      {"/WORK", 1, 22, "Ihre Wahl [1..7,E,P,Q,S,+,-]: +"},
      {"/LOCAL", 1, 0, "Welchen Namen moechten Sie benutzen : "},
  };
  for (const ModeCase& m : modes) {
    SCOPED_TRACE(m.Mode);
    TempDir dir;
    RunOptions options;
    options.DataDir = dir.Path();
    auto once = [] {
      return QuestionBytes()
          .Line(1, "Einmal?")
          .Answer(1, "ja")
          .Answer(2, "nein")
          .AnswerCount(2)
          .OneVoteOnly(true)
          .Creator("Eva")
          .CreationDate("24 Dez 95");
    };
    std::string before = once().Bytes();
    std::string halfVoted = once().Votes(1, 1).TotalVotes(1).Bytes();
    WriteFileBytes(dir.PathOf("Plebisc.df"), SettingsBytes().QuestionCount(1).Bytes());
    WriteFileBytes(dir.PathOf("Plebisc.vb"), halfVoted);
    WriteFileBytes(dir.PathOf("Plebisc.U1"), "Anna\r\nErika\r\n");
    WriteFileBytes(dir.PathOf("Plebisc.jnl"), JournalOfAVote(before, 6));

    DoorRun door({m.Mode}, options);
    door.Start();
    if (m.Row > 0) {
      ASSERT_TRUE(door.WaitForTextAt(m.Column, m.Row, m.FirstScreen)) << door.ScreenText();
    } else {
      ASSERT_TRUE(door.WaitForText(m.FirstScreen)) << door.ScreenText();
    }
    EXPECT_EQ(ReadFileBytes(dir.PathOf("Plebisc.vb")), before);
    EXPECT_EQ(ReadFileBytes(dir.PathOf("Plebisc.U1")), "Anna\r\n");
    EXPECT_FALSE(PathExists(dir.PathOf("Plebisc.jnl")));
  }
}

}  // namespace
}  // namespace e2e
