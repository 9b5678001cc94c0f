// The .RAL layout read through an open file: index words both ways, where
// each text lies, and reads that fail.
#include "kit/bbs/ral_file.h"

#include "bbs_files_fixture.h"
#include "platform/dos_error.h"

namespace kit {
namespace {

using bbs_test::Bytes;
using bbs_test::PutU16;
using bbs_test::RalFile;

// In each of these cases the word is the position plus the position's own high byte: 0x0201 + 0x02
// gives 0x0203, and 0xFF00 + 0xFF gives 0xFFFF. Taking the word's high byte away again leads back
// to the position, which the second check wants.
TEST(RalIndexWordTest, PointsAtThePosition) {
  struct Case {
    uint16_t Position, Word;
  };
  for (Case c : {Case{0x0006, 0x0006}, Case{0x00FF, 0x00FF}, Case{0x0100, 0x0101},
                 Case{0x0201, 0x0203}, Case{0xFF00, 0xFFFF}}) {
    EXPECT_EQ(RalIndexWord(c.Position), c.Word) << c.Position;
    EXPECT_EQ(RalPosition(c.Word), c.Position) << c.Position;
  }
}

class RalFileTest : public bbs_test::BbsFilesTest {
 protected:
  platform::File& Open(const Bytes& bytes) {
    WriteFile(Ra("TEST.RAL"), bytes);
    EXPECT_EQ(file_.Open(Ra("TEST.RAL"), platform::Access::Read), platform::kNoError);
    return file_;
  }
  platform::File file_;
};

TEST_F(RalFileTest, EachTextRunsToTheNextOneAndTheLastToTheEnd) {
  // The count word and three index words take 2 + 3 * 2 = 8 bytes, so the first text starts at 8.
  // Each text has one colour byte besides its letters: 8 + 1 + 4 = 13, 13 + 1 + 0 = 14, 14 + 1 + 4
  // = 19.
  platform::File& file = Open(RalFile({{14, "Door"}, {0, ""}, {7, "last"}}));
  uint16_t count = 0;
  ASSERT_EQ(ReadRalCount(file, count), platform::kNoError);
  EXPECT_EQ(count, 3);
  struct Case {
    uint16_t N;
    uint32_t Position, End;
    uint8_t Colour;
    std::string Text;
  };
  for (const Case& c :
       {Case{1, 8, 13, 14, "Door"}, Case{2, 13, 14, 0, ""}, Case{3, 14, 19, 7, "last"}}) {
    RalTextPlace place;
    ASSERT_EQ(ReadRalPlace(file, c.N, count, place), platform::kNoError);
    EXPECT_EQ(place.Position, c.Position) << c.N;
    EXPECT_EQ(place.End, c.End) << c.N;
    RalText text;
    // The 1 taken off is the colour byte, so the empty second text asks for 14 - 13 - 1 = 0
    // letters and must still give its colour.
    ASSERT_EQ(ReadRalText(file, place.Position, place.End - place.Position - 1, text),
              platform::kNoError);
    EXPECT_EQ(text.Colour, c.Colour) << c.N;
    EXPECT_EQ(text.Text, c.Text) << c.N;
  }
}

TEST_F(RalFileTest, AReadPastTheEndFails) {
  Bytes ral = RalFile({{0, "eins"}, {0, "zwei"}});
  PutU16(ral, 0, 9);  // an index longer than the file
  platform::File& file = Open(ral);
  RalTextPlace place;
  // The file is 2 + 4 + 5 + 5 = 16 bytes long, and the index word of text 8 would start at 2 + 7 *
  // 2 = 16, just past its last byte.
  EXPECT_EQ(ReadRalPlace(file, 8, 9, place), platform::kDiskReadError);
  RalText text;
  // Position 6 is the real start of the first text, so here it is the length of 20 that runs out
  // of the file.
  EXPECT_EQ(ReadRalText(file, 6, 20, text), platform::kDiskReadError);
}

}  // namespace
}  // namespace kit
