// Language texts: LANGUAGE.RA records, .RAL files laid out by hand, the
// fallback chain and the built-in English table.
#include "kit/bbs/language.h"

#include <sys/stat.h>

#include "bbs_files_fixture.h"
#include "kit/bbs/date_text.h"
#include "kit/bbs/language_choice.h"
#include "kit/bbs/ral_file.h"

namespace kit {
namespace {

using bbs_test::Bytes;
using bbs_test::IndexWordFor;
using bbs_test::Pattern;
using bbs_test::PutStr;
using bbs_test::PutU16;
using bbs_test::RalFile;

// Builds one record per .RAL name. A language's number is its record's place in the file, counted
// from 1, and the records differ in the text file alone.
Bytes LanguageRa(std::initializer_list<std::string> ralFiles) {
  Bytes file;
  for (const std::string& ral : ralFiles) {
    Bytes b = Pattern(kLanguageSize);
    PutStr(b, 0, "Deutsch");
    PutStr(b, 22, ral);
    PutStr(b, 144, "C:\\RA\\TXT\\DE\\");
    file.insert(file.end(), b.begin(), b.end());
  }
  return file;
}

TEST(LanguageRecordTest, FieldsSitAtTheirOffsets) {
  Bytes b = LanguageRa({"C:\\RA\\DEUTSCH.RAL"});
  LanguageRecord r = DecodeRecord<LanguageRecord>(b);
  EXPECT_EQ(r.Name, "Deutsch");
  EXPECT_EQ(r.TextFile, "C:\\RA\\DEUTSCH.RAL");
  EXPECT_EQ(r.DisplayDir, "C:\\RA\\TXT\\DE\\");
  LanguageBytes back = EncodeRecord(r);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), b.begin()));
}

TEST(RalPositionTest, TheHighByteIsTakenOff) {
  // Taking off the high byte makes each step of it worth 255 positions instead of 256: 0x0203 is 2
  // * 255 + 3 = 513, or 0x0201. With a high byte of 0 the word is the position itself.
  EXPECT_EQ(RalPosition(0x0203), 0x0201);
  EXPECT_EQ(RalPosition(0x00FF), 0x00FF);
  EXPECT_EQ(RalPosition(0xFFFF), 0xFF00);
}

class LanguageTest : public bbs_test::BbsFilesTest {
 protected:
  void TearDown() override {
    // The language file stays open after SelectLanguage, so it is closed here before the base
    // class clears up and before the next test selects its own.
    CloseLanguage();
    BbsFilesTest::TearDown();
  }

  // Makes ral the open language file.
  void UseRal(const Bytes& ral) {
    WriteFile(Ra("TEST.RAL"), ral);
    // The record spells the name in small letters while the file is in capitals, so each use of
    // this helper also needs a lookup that ignores case.
    WriteFile(Ra("LANGUAGE.RA"), LanguageRa({Ra("test.ral")}));
    DoorState.ExitInfo.LanguageNumber = 1;
    SelectLanguage();
    // A failure here returns from this helper and not from the calling test, which goes on and
    // reports its own mismatches as well.
    ASSERT_NE(DoorState.RalTextCount, 0);
  }
};

TEST_F(LanguageTest, TextsComeFromTheRalFile) {
  // Each pair is a colour and a text, and the text numbers start at 1. As the last entry cannot be
  // read, the files in later tests close with a spare "last" or "x".
  UseRal(RalFile({{0, "J Ja"}, {0, "N Nein"}, {0, "drei"}}));
  EXPECT_EQ(DoorState.RalTextCount, 3);
  EXPECT_EQ(GetText(1), "J Ja");
  EXPECT_EQ(GetText(2), "N Nein");
  // The last text is read up to the file size plus 1, one byte past the end.
  EXPECT_EQ(GetText(3), "");
  EXPECT_EQ(GetText(4), "");  // above the count, and no built-in text
}

TEST_F(LanguageTest, ColourCodesGoInFrontOrAfterTheFirstBlank) {
  // The fifth text is split into two literals because a "c" directly behind \xFF would be taken as
  // a further hex digit.
  UseRal(RalFile({{14, "Door"},
                  {15, "Y Yes\xFF"},
                  {15, "Keine\xFF"},
                  {0, "Wort\xFF"},
                  {7,
                   "a b\xFF"
                   "c"},
                  {0, "last"}}));
  EXPECT_EQ(GetText(1), "`A14:Door");
  // The text has a blank, so the colour goes behind it and the key letter "Y" remains the first
  // character. Without a blank, as in "Door", the code goes in front, and colour 0 adds no code at
  // all.
  EXPECT_EQ(GetText(2), "Y `A15:Yes");
  EXPECT_EQ(GetText(3), "`A15:Keine");
  EXPECT_EQ(GetText(4), "Wort");
  // A byte 255 inside the text stays, while one at the end, as in the texts above, is removed.
  EXPECT_EQ(GetText(5),
            "a `A7:b\xFF"
            "c");
}

TEST_F(LanguageTest, TrailingZerosAnd255AreRemoved) {
  // The length of 7 is given because a plain literal would end at its first zero byte. Zeros and
  // 255s are mixed to show that both are stripped in any order.
  UseRal(RalFile({{0, std::string_view("Text\0\xFF\0", 7)}, {0, "x"}}));
  EXPECT_EQ(GetText(1), "Text");
}

TEST_F(LanguageTest, EmptyAndMissingTextsFallBackToTheBuiltInOnes) {
  // The first text has no bytes and the second holds zeros that are stripped to nothing. Both
  // count as empty and give way to the built-in text of the same number.
  UseRal(RalFile({{0, ""}, {0, std::string_view("\0\0", 2)}, {0, "last"}}));
  EXPECT_EQ(GetText(1), "Y Yes");
  EXPECT_EQ(GetText(2), "N No");
  EXPECT_EQ(GetText(0), "");
  EXPECT_EQ(GetText(40), "minutes");  // above the file's count
  EXPECT_EQ(GetText(4), "");
}

TEST_F(LanguageTest, ALastTextCutShortOrAnIndexPastTheEndGivesNothing) {
  UseRal(RalFile({{0, "eins"}, {0, "zwei"}}));
  EXPECT_EQ(GetText(1), "eins");
  EXPECT_EQ(GetText(2), "");  // a failed read gives no text, not even a built-in one

  Bytes broken = RalFile({{0, "eins"}, {0, "zwei"}, {0, "last"}});
  // Offset 2 is the index word of text 1, behind the count. The new word stands for 0x7000 - 0x70
  // = 28560, far past the end of this small file. Text 2 has its own index word and is still
  // found.
  PutU16(broken, 2, 0x7000);
  CloseLanguage();
  UseRal(broken);
  EXPECT_EQ(GetText(1), "");
  EXPECT_EQ(GetText(2), "zwei");
}

TEST_F(LanguageTest, TextsAreReadFromTheOpenFileEachTime) {
  UseRal(RalFile({{0, "alt"}, {0, "x"}}));
  EXPECT_EQ(GetText(1), "alt");
  // "neu" is as long as "alt", so the index stays valid and the letters alone tell whether GetText
  // went back to the file.
  WriteFile(Ra("TEST.RAL"), RalFile({{0, "neu"}, {0, "x"}}));
  EXPECT_EQ(GetText(1), "neu");
}

TEST_F(LanguageTest, LanguageZeroIsLanguageOne) {
  WriteFile(Ra("TEST.RAL"), RalFile({{0, "a"}}));
  WriteFile(Node("Language.Ra"), LanguageRa({Ra("TEST.RAL")}));
  DoorState.ExitInfo.LanguageNumber = 0;
  SelectLanguage();
  // The 0 is replaced in the caller's record itself, unlike the fallback in the next test, which
  // leaves the caller's number alone.
  EXPECT_EQ(DoorState.ExitInfo.LanguageNumber, 1);
  EXPECT_EQ(DoorState.RalTextCount, 1);
  EXPECT_EQ(DoorState.LanguageRec.Name, "Deutsch");
}

TEST_F(LanguageTest, AMissingLanguageFallsBackToLanguageOne) {
  WriteFile(Ra("ONE.RAL"), RalFile({{0, "eins"}, {0, "last"}}));
  WriteFile(Ra("LANGUAGE.RA"), LanguageRa({Ra("ONE.RAL"), Ra("GONE.RAL")}));
  // Number 2 has a record whose text file is missing, and number 5 has no record at all. Both ways
  // lead to language 1.
  for (uint8_t number : {2, 5}) {
    CloseLanguage();
    DoorState.ExitInfo.LanguageNumber = number;
    SelectLanguage();
    EXPECT_EQ(DoorState.ExitInfo.LanguageNumber, number);  // the caller keeps the choice
    EXPECT_EQ(GetText(1), "eins");
  }
}

TEST_F(LanguageTest, WithoutAnyLanguageFileTheBuiltInTextsRemain) {
  DoorState.NodeNumber = 2;
  DoorState.ConfigRec.LogFileName = Ra("RA.LOG");
  DoorState.ExitInfo.LanguageNumber = 3;
  SelectLanguage();
  // When language 1 fails too, the number becomes 0, which stands for the English texts, whether
  // from ENGLISH.RAL or built in.
  EXPECT_EQ(DoorState.ExitInfo.LanguageNumber, 0);
  EXPECT_EQ(DoorState.RalTextCount, 0);
  EXPECT_EQ(DoorState.LanguageRec.Name, "Default");
  EXPECT_EQ(DoorState.LanguageRec.TextFile, "ENGLISH.RAL");
  EXPECT_EQ(GetText(68), "YN= Continue? [Yes/no/=]");
  // The rows show the order of the attempts: the requested language, language 1, then ENGLISH.RAL.
  // The last warning is also what goes to the log, under node 2 as RA02.
  EXPECT_EQ(ScreenRow(0), "Unable to use requested .RAL file. Trying language 1.");
  EXPECT_EQ(ScreenRow(1), "Unable to use language 1. Trying ENGLISH.RAL");
  EXPECT_EQ(ScreenRow(2), "WARNING: Unable to open any .RAL file. Some text may be suppressed!");
  EXPECT_EQ(ScreenRow(3), "");
  EXPECT_EQ(ReadText(Ra("RA.LOG")),  // after the two pauses of a second
            "> 05-Jan 13:07:44 RA02 WARNING: Unable to open any .RAL file. Some text may be "
            "suppressed!\r\n");
}

TEST_F(LanguageTest, EnglishRalInTheCurrentDirectoryIsTheLastResort) {
  std::filesystem::path before = std::filesystem::current_path();
  // The current directory belongs to the whole process, so it is put back right after the
  // selection. GetText must still deliver the text after that change.
  std::filesystem::current_path(Root / "node");
  WriteFile(Node("english.ral"), RalFile({{0, "englisch"}, {0, "last"}}));
  DoorState.ExitInfo.LanguageNumber = 1;
  SelectLanguage();
  std::filesystem::current_path(before);
  EXPECT_EQ(DoorState.ExitInfo.LanguageNumber, 0);
  EXPECT_EQ(GetText(1), "englisch");
}

TEST_F(LanguageTest, TruncatedOrEmptyFilesAreNotUsed) {
  Bytes short_ = LanguageRa({Ra("TEST.RAL")});
  // One byte less than a record is no record, so the good text file it names is not used either.
  short_.resize(kLanguageSize - 1);
  WriteFile(Ra("TEST.RAL"), RalFile({{0, "a"}}));
  WriteFile(Ra("LANGUAGE.RA"), short_);
  DoorState.ExitInfo.LanguageNumber = 1;
  SelectLanguage();
  EXPECT_EQ(DoorState.RalTextCount, 0);

  CloseLanguage();
  WriteFile(Ra("LANGUAGE.RA"), LanguageRa({Ra("EMPTY.RAL")}));
  // An empty text file can be opened, so it is not passed over like a missing one. The first read
  // from it fails and ends the program with error 100.
  WriteFile(Ra("EMPTY.RAL"), Bytes{});
  DoorState.ExitInfo.LanguageNumber = 1;
  EXPECT_EXIT(SelectLanguage(), ::testing::ExitedWithCode(100), "");
}

// A language's text file that is there but is no file to read: a directory
// counts as none and the next language is tried; anything else in its
// place stops the door with the open's error.
TEST_F(LanguageTest, ATextFileThatCannotBeOpenedIsSkippedOnlyWhenItIsADirectory) {
  WriteFile(Ra("ONE.RAL"), RalFile({{0, "eins"}, {0, "last"}}));
  WriteFile(Ra("LANGUAGE.RA"), LanguageRa({Ra("ONE.RAL"), Ra("TWO.RAL")}));
  DoorState.ExitInfo.LanguageNumber = 2;
  std::filesystem::create_directory(Ra("TWO.RAL"));
  SelectLanguage();
  EXPECT_EQ(GetText(1), "eins");
  EXPECT_EQ(ScreenRow(0), "Unable to use requested .RAL file. Trying language 1.");

  CloseLanguage();
  // The directory has to go first, since mkfifo fails on a name that exists.
  std::filesystem::remove(Ra("TWO.RAL"));
  ASSERT_EQ(mkfifo(Ra("TWO.RAL").c_str(), 0666), 0);
  DoorState.ExitInfo.LanguageNumber = 2;
  EXPECT_EXIT(SelectLanguage(), ::testing::ExitedWithCode(5), "");
}

TEST(BuiltInTextTest, TheEnglishTableIsComplete) {
  struct Case {
    uint16_t Number;
    std::string_view Text;
  };
  // The cases with an empty text are numbers for which the table has nothing. GetText depends on
  // getting an empty text there, not a neighbour's.
  for (Case c : {Case{1, "Y Yes"},
                 Case{37, "Sorry, but your access to this system has been suspended by the sysop."},
                 Case{68, "YN= Continue? [Yes/no/=]"},
                 Case{117, "ON "},
                 Case{169, "Name                         Line   BaudRate   Status     Location"},
                 Case{251, "Sunday"},
                 Case{257, "Saturday"},
                 Case{274, "Delete ending   at line #"},
                 Case{283, "Begin your message now. Words are wrapped automaticaly."},
                 Case{289, "D Delete"},
                 Case{297, "Q Quit"},
                 Case{307, "To      :"},
                 Case{384, "Jan"},
                 Case{395, "Dec"},
                 Case{477, "DD-MM-YY"},
                 Case{480, "DD-Mmm-YY"},
                 Case{489, "Nobody"},
                 Case{651, "Unknown"},
                 Case{653, "Female"},
                 Case{72, ""},
                 Case{73, ""},
                 Case{473, ""},
                 Case{383, ""},
                 Case{0, ""}}) {
    EXPECT_EQ(BuiltInText(c.Number), c.Text) << c.Number;
  }
}

TEST_F(LanguageTest, DatesTakeTheirMonthNamesFromTheLanguage) {
  // The date comes in as month, day, year. No language is open yet, so the month name is built-in
  // text 395, which is 384 for January plus 11.
  EXPECT_EQ(FormatDate("12-31-95", 4), "31-Dec-95");
  // Room for the count and 396 index words, so that word n lies at offset 2 * n. The entry after
  // December is the spare last one.
  Bytes ral(2 + 2 * 396);
  PutU16(ral, 0, 396);
  for (uint16_t n = 1; n <= 396; ++n) {
    // The current size is where this text will start, so the word must be set before anything is
    // appended. The zero byte that follows is the text's colour.
    PutU16(ral, 2 * n, IndexWordFor(static_cast<uint16_t>(ral.size())));
    ral.push_back(0);
    if (n == 384) ral.insert(ral.end(), {'J', 'a', 'n', 'u', 'a', 'r'});
    if (n == 395) ral.insert(ral.end(), {'D', 'e', 'z', 0});
  }
  UseRal(ral);
  EXPECT_EQ(FormatDate("12-31-95", 4), "31-Dez-95");
  // February is text 385, which this file leaves empty, so its name comes from the built-in table.
  EXPECT_EQ(FormatDate("02-28-95", 4), "28-Feb-95");
  EXPECT_EQ(FormatDate("01-31-95", 4), "31-Januar");  // cut at nine characters
}

}  // namespace
}  // namespace kit
