// Byte layouts of the poll's records against hand-laid fixtures, and the
// voter files.
#include "door/poll_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "door/door_session.h"
#include "door/process_state.h"
#include "tests/scratch_dir.h"

namespace door {
namespace {

// Pins the byte layout of the settings and question records by filling byte arrays by hand at
// literal offsets and comparing them with what the encoders and decoders make of them. Because the
// expected bytes do not come from the code under test, an encoder and decoder that were wrong in
// the same way would still be caught. The voter file tests write name lists into a scratch
// directory and check lookup, name folding and deletion.
TEST(SettingsRecordTest, FieldsSitAtTheirOffsets) {
  SettingsRecord s;
  s.MinSecurity = -2;  // stored as its 16-bit pattern FFFE
  s.OneVoteAllowed = 1;
  s.UserAnswersAllowed = 0;
  s.MultiLineAllowed = 1;
  s.QuestionCount = 99;
  s.LastMessage = "Hallo";
  s.DaysToKeep = 7;
  s.LocalSysopName = "SYSOP LOKAL";

  // Starts as zeros, so the comparison also demands that unused string space and the cleared flag
  // at offset 3 are written as zero.
  SettingsBytes expected{};
  expected[0] = 0xFE;
  expected[1] = 0xFF;
  expected[2] = 1;
  expected[4] = 1;
  expected[5] = 99;
  // Strings are a length byte followed by their characters: 5 at offset 6, the text from 7 on. The
  // next field starts at 85 however short the text is.
  expected[6] = 5;
  std::copy_n("Hallo", 5, expected.begin() + 7);
  expected[85] = 7;
  expected[86] = 11;
  std::copy_n("SYSOP LOKAL", 11, expected.begin() + 87);

  EXPECT_EQ(EncodeSettings(s), expected);
  EXPECT_EQ(DecodeSettings(expected), s);
}

TEST(QuestionRecordTest, FieldsSitAtTheirOffsets) {
  QuestionBytes bytes{};
  // Lays down a string as the record holds it, the length byte at the offset and the text right
  // after it.
  auto put = [&](size_t offset, std::string_view text) {
    bytes[offset] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + offset + 1);
  };
  put(0, "Frage eins");
  put(76, "Zeile zwei");
  put(228, "Ja");
  put(228 + 153, "Nein");
  put(228 + 153 * 14 + 102, "letzte Zeile");
  // Numbers are stored low byte first. The notes here count votes from 1, the decoded array from
  // 0.
  bytes[2523] = 0x34;  // Votes[1] = 0x1234
  bytes[2524] = 0x12;
  bytes[2523 + 28] = 9;  // Votes[15]
  put(2553, "Hans Meier");
  bytes[2589] = 24;  // CreationDay
  put(2593, "24 Dez 95");
  bytes[2603] = 15;
  bytes[2604] = 0x2D;  // TotalVotes
  bytes[2605] = 0x12;
  bytes[2606] = 0xAA;  // Reserved
  bytes[2608] = 1;
  bytes[2609] = 2;  // a non-zero flag keeps its byte
  bytes[2610] = 1;
  bytes[2611] = 0;
  bytes[2612] = 1;

  QuestionRecord q = DecodeQuestion(bytes);
  EXPECT_EQ(q.QuestionText[0], "Frage eins");
  EXPECT_EQ(q.QuestionText[1], "Zeile zwei");
  EXPECT_EQ(q.Answers[0][0], "Ja");
  EXPECT_EQ(q.Answers[1][0], "Nein");
  EXPECT_EQ(q.Answers[14][2], "letzte Zeile");
  EXPECT_EQ(q.Votes[0], 0x1234);
  EXPECT_EQ(q.Votes[14], 9);
  EXPECT_EQ(q.Creator, "Hans Meier");
  EXPECT_EQ(q.CreationDay, 24);
  EXPECT_EQ(q.CreationDate, "24 Dez 95");
  EXPECT_EQ(q.AnswerCount, 15);
  EXPECT_EQ(q.TotalVotes, 0x122D);
  EXPECT_EQ(q.Reserved, 0xAA);
  EXPECT_EQ(q.OneVoteOnly, 1);
  EXPECT_EQ(q.Deleted, 2);
  EXPECT_EQ(q.UserAnswers, 1);
  EXPECT_EQ(q.Named, 0);
  EXPECT_EQ(q.MultiLine, 1);
  // Encoding must give back every byte, including the reserved one and the flag value 2, so that
  // rewriting a record loses nothing.
  EXPECT_EQ(EncodeQuestion(q), bytes);
}

TEST(QuestionRecordTest, OverlongLengthByteIsCutAtCapacity) {
  QuestionBytes bytes{};
  // The length byte claims more than the 35 characters the field has; reading on would take in the
  // fields that follow.
  bytes[2553] = 200;  // Creator is a String[35]
  std::fill_n(bytes.begin() + 2554, 35, 'x');
  EXPECT_EQ(DecodeQuestion(bytes).Creator, std::string(35, 'x'));
}

class VoterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    UseDataDirectory(dir_.string() + "/");
  }
  tests::ScratchDir scratch_{"plebiscan-voter"};
  const std::filesystem::path dir_ = scratch_.Path();
};

TEST_F(VoterFileTest, NamesWithoutLeadingZeros) {
  EXPECT_EQ(VoterFileName(7), DataDirectory() + "Plebisc.U7");
  EXPECT_EQ(VoterFileName(99), DataDirectory() + "Plebisc.U99");
}

TEST_F(VoterFileTest, HasVotedFoldsOnlyAtoZ) {
  std::ofstream(dir_ / "Plebisc.U3", std::ios::binary) << "HANS M\x9A"
                                                          "LLER\r\nErika\r\n";  // Ü

  EXPECT_TRUE(HasVoted(3, "erika"));
  EXPECT_TRUE(HasVoted(3,
                       "hans m\x9A"
                       "ller"));
  EXPECT_FALSE(HasVoted(3,
                        "hans m\x81"
                        "ller"));  // ü is not folded to Ü
  // The whole line has to match, not just its beginning.
  EXPECT_FALSE(HasVoted(3, "Erik"));
  EXPECT_FALSE(HasVoted(4, "Erika"));  // no voter file: nobody voted
}

TEST_F(VoterFileTest, UpperCaseSpellingReachesTheSameFile) {
  std::ofstream(dir_ / "PLEBISC.U5", std::ios::binary) << "Otto\r\n";
  EXPECT_TRUE(HasVoted(5, "OTTO"));
  // Deletion has to find the upper-case spelling too, as the lookup does.
  DeleteVoterFiles();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "PLEBISC.U5"));
}

// A voter file that stayed would make the next question's callers voters.
TEST_F(VoterFileTest, AVoterFileThatCannotBeDeletedIsARunTimeError) {
  std::filesystem::create_directory(dir_ / "Plebisc.U2");  // unlink refuses a directory
  // The call ends the process, so gtest runs it in a child and checks the exit code and the error
  // output there.
  EXPECT_EXIT(DeleteVoterFiles(), ::testing::ExitedWithCode(5), "Runtime error 5 at ");
}

}  // namespace
}  // namespace door
