// Local runs through the sysop's terminal: the name prompt, the main menu,
// leaving with a message that the next start shows, Escape, and the log.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/door_run.h"
#include "tests/e2e/poll_fixtures.h"

namespace e2e {
namespace {

// 25 columns wide but 41 bytes long, as each of the eight line characters takes three bytes in
// UTF-8. Widths on the screen must count 25, substr on a row must count bytes.
const std::string kLabel = "──══[ Lokaler-Modus ]══──";

class MainMenuE2e : public ::testing::Test {
 protected:
  // A configured, empty poll.
  void SetUp() override {
    WriteFileBytes(Path("Plebisc.df"), SettingsBytes().LocalSysopName("SYSOP").Bytes());
    WriteFileBytes(Path("Plebisc.vb"), "");
  }
  std::string Path(std::string_view name) const { return dir_.PathOf(name); }
  // Runs of one test share the directory, so a later run reads what an earlier one left behind.
  RunOptions Here() const {
    RunOptions options;
    options.DataDir = dir_.Path();
    return options;
  }
  // Starts a local run and answers the name prompt.
  void StartLocal(DoorRun& door, std::string_view name) {
    // A failed ASSERT leaves only this helper, not the test, so the tests follow it with an ASSERT
    // of their own on the next screen. With an empty name only Enter is typed, and the door takes
    // the local sysop name from the settings.
    door.Start();
    ASSERT_TRUE(door.WaitForTextAt(1, 6, "Welchen Namen moechten Sie benutzen : "))
        << door.ScreenText();
    door.Type(std::string(name) + "\r");
  }
  // Looks for the last entry of the menu at its fixed place: column 24, row 13.
  bool AtMenu(DoorRun& door) { return door.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren "); }
  // The times are masked so that whole logs can be compared; the dates stay and must match.
  std::string Log() const { return MaskTimes(ReadFileBytes(Path("Plebisc.log"))); }

  TempDir dir_;  // the data directory of every run of a test
};

TEST_F(MainMenuE2e, NamePromptAndMenuScreen) {
  DoorRun door({"/LOCAL"}, Here());
  door.Start();
  ASSERT_TRUE(door.WaitForTextAt(1, 4, kLabel)) << door.ScreenText();
  door.Settle();
  // The prompt fills columns 1 to 38, so the field runs from 39 to 73, and 74 is the first cell
  // past it. 0x1F is bright white on blue, 0x07 light grey on black.
  EXPECT_EQ(door.Cell(39, 6).Attr(), 0x1F);  // the 35-character field
  EXPECT_EQ(door.Cell(73, 6).Attr(), 0x1F);
  EXPECT_EQ(door.Cell(74, 6).Attr(), 0x07);
  door.Type("Hans\r");
  ASSERT_TRUE(AtMenu(door)) << door.ScreenText();
  door.Settle();
  // 26 columns of text and 25 of label leave 29 blanks to fill the row of 80.
  EXPECT_EQ(door.Row(5), " Plebiscan laeuft auf der " + kLabel + std::string(80 - 26 - 25, ' '));
  const struct {
    int x, y;
    const char* text;
  } items[] = {{29, 9, " Stimme abgeben "},
               {28, 10, " Fragen auflisten "},
               {27, 11, " Ergebnisse anzeigen "},
               {26, 12, " Eigene Frage eingeben "},
               {24, 13, " Zur Mailbox zurueckkehren "}};
  for (const auto& item : items) {
    // The screen has settled, so a timeout of 0 checks it as it stands.
    EXPECT_TRUE(door.WaitForTextAt(item.x, item.y, item.text, 0)) << item.text;
    // Only the first entry, in row 9, carries the highlight bar when the menu opens.
    EXPECT_EQ(door.Cell(item.x, item.y).Attr(), item.y == 9 ? 0x1F : 0x0F) << item.text;
  }
  EXPECT_FALSE(door.Screen().CursorVisible());

  door.Type(kEscape);  // ends at once, under a fresh title bar
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(door.Row(5).substr(0, 25), "Plebiscan v1.0b3 beendet ") << door.ScreenText();
  EXPECT_EQ(door.Cell(1, 5).Foreground, 15);
  // Row 9 held the first menu entry; blank, it shows that the menu was cleared away.
  EXPECT_EQ(door.Row(9), std::string(80, ' '));
}

TEST_F(MainMenuE2e, LeavingWithAMessageShowsItAtTheNextStart) {
  {
    // The inner block destroys this door before the second one starts on the same files.
    DoorRun door({"/LOCAL"}, Here());
    StartLocal(door, "Hans");
    ASSERT_TRUE(AtMenu(door)) << door.ScreenText();
    door.Type(kUp);  // from the first entry round to the last
    door.Type(kEnter);
    ASSERT_TRUE(door.WaitForTextAt(17, 16, "Moechten Sie Plebiscan wirklich verlassen ? "))
        << door.ScreenText();
    door.Settle();
    EXPECT_TRUE(door.WaitForTextAt(61, 16, " JA   NEIN ", 0));
    // " JA " takes columns 61 to 64 and " NEIN " starts at 66, so these two cells tell which
    // answer is highlighted. JA is it at first.
    EXPECT_EQ(door.Cell(61, 16).Attr(), 0x1F);
    EXPECT_EQ(door.Cell(66, 16).Attr(), 0x0F);
    door.Type(kEnter);
    ASSERT_TRUE(door.WaitForText(
        "     Moeglichkeit zum Eingeben einer Nachricht an den naechsten Benutzer :"))
        << door.ScreenText();
    door.Type("Hallo Welt\r");
    EXPECT_EQ(door.WaitForExit(), 0);
    const ScreenSnapshot& last = door.LastScreen();
    // The row is UTF-8, where the line character, 0xC4 in code page 437, takes three bytes: 78
    // columns are 234 bytes.
    EXPECT_EQ(last.Row(1).substr(0, 78 * 3), FromCp437(std::string(78, '\xC4')));
    EXPECT_EQ(last.Cell(1, 1).Foreground, 1);
    EXPECT_EQ(last.Row(2).substr(0, 53), "Vielen Dank fuer die Benutzung von Plebiscan v1.0b3 !");
    EXPECT_EQ(last.Cell(1, 2).Foreground, 15);
    EXPECT_EQ(last.Row(3).substr(0, 22 + kLabel.size()), "Kehre nun zurueck zur " + kLabel);
    EXPECT_EQ(last.Row(4).substr(0, 78 * 3), FromCp437(std::string(78, '\xC4')));
  }
  // Comparing the whole file shows that the message is the only setting the run changed.
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.df")),
            SettingsBytes().LocalSysopName("SYSOP").LastMessage("Hallo Welt").Bytes());

  DoorRun next({"/LOCAL"}, Here());
  // Enter alone at the name prompt: the log below then names SYSOP, the local sysop name from the
  // settings.
  StartLocal(next, "");
  ASSERT_TRUE(next.WaitForTextAt(1, 12, "Der letzte Waehler sagte: \"Hallo Welt\""))
      << next.ScreenText();
  ASSERT_TRUE(next.WaitForTextAt(25, 18, "Bitte druecken Sie <RETURN>"));
  next.Settle();
  // The introduction ends at column 26. The highlight covers 27 to 38: the ten characters of the
  // message and both quotation marks.
  EXPECT_EQ(next.Cell(26, 12).Attr(), 0x07);
  EXPECT_EQ(next.Cell(27, 12).Attr(), 0x1F);  // the quoted message
  EXPECT_EQ(next.Cell(38, 12).Attr(), 0x1F);
  EXPECT_EQ(next.Cell(25, 18).Foreground, 15);
  next.Type("x");  // only Enter goes on
  next.Type(kEnter);
  ASSERT_TRUE(AtMenu(next));
  next.Type(kEscape);
  EXPECT_EQ(next.WaitForExit(), 0);

  // The first line appears because no log existed before. The second run has no "Plebiscan
  // beendet" line, since Escape at the menu ends it without one.
  EXPECT_EQ(Log(),
            "22 Dez 26 / hh:mm:ss - Systemdateien erstellt\r\n"
            "\r\n"
            "---------- 22 Dez 26, Plebiscan v1.0b3\r\n"
            "> hh:mm:ss LOKALER-MODUS\r\n"
            "> hh:mm:ss Hans startete Plebiscan\r\n"
            "> hh:mm:ss Hinterliess Nachricht: \"Hallo Welt\"\r\n"
            "> hh:mm:ss Plebiscan beendet\r\n"
            "\r\n"
            "---------- 22 Dez 26, Plebiscan v1.0b3\r\n"
            "> hh:mm:ss LOKALER-MODUS\r\n"
            "> hh:mm:ss SYSOP startete Plebiscan\r\n");
}

TEST_F(MainMenuE2e, AnEmptyMessageClearsTheOldOne) {
  // Replaces the settings from SetUp with ones that already hold a message, so this run has
  // something to clear.
  WriteFileBytes(Path("Plebisc.df"),
                 SettingsBytes().LocalSysopName("SYSOP").LastMessage("Alt").Bytes());
  // The mode is given in lower case here, which the door must accept as well.
  DoorRun door({"/local"}, Here());
  StartLocal(door, "Eva");
  ASSERT_TRUE(door.WaitForText("Bitte druecken Sie <RETURN>"));
  door.Type(kEnter);
  ASSERT_TRUE(AtMenu(door));
  door.Type(std::string(kEnd) + std::string(kEnter));
  ASSERT_TRUE(door.WaitForText("Moechten Sie Plebiscan wirklich verlassen ? "));
  door.Type(kEnter);
  ASSERT_TRUE(door.WaitForText("Moeglichkeit zum Eingeben"));
  door.Type(kEnter);
  EXPECT_EQ(door.WaitForExit(), 0);
  // The expected bytes are those of settings that never had a message, so nothing of "Alt" may
  // stay behind in the file.
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.df")), SettingsBytes().LocalSysopName("SYSOP").Bytes());
  std::string log = Log();
  EXPECT_EQ(log.find("Hinterliess"), std::string::npos) << log;
  // The two lines must follow each other directly, so an empty message leaves no entry of any kind
  // between start and end.
  EXPECT_NE(log.find("> hh:mm:ss Eva startete Plebiscan\r\n> hh:mm:ss Plebiscan beendet\r\n\r\n"),
            std::string::npos)
      << log;
}

TEST_F(MainMenuE2e, NeinReturnsToTheMenuAndIsOfferedFirstNextTime) {
  DoorRun door({"/LOCAL"}, Here());
  StartLocal(door, "Hans");
  ASSERT_TRUE(AtMenu(door));
  door.Type(std::string(kEnd) + std::string(kEnter));
  ASSERT_TRUE(door.WaitForText("Moechten Sie Plebiscan wirklich verlassen ? "));
  door.Type(" ");  // the space bar on JA chooses NEIN
  ASSERT_TRUE(AtMenu(door));
  door.Settle();
  // The question stood in row 16 and must be wiped when the menu comes back.
  EXPECT_EQ(door.Row(16), std::string(80, ' '));
  EXPECT_EQ(door.Cell(24, 13).Attr(), 0x1F);  // the menu starts on the entry chosen last
  door.Type(kEnter);
  ASSERT_TRUE(door.WaitForText("Moechten Sie Plebiscan wirklich verlassen ? "));
  door.Settle();
  // The colours are the reverse of a first visit: JA is plain and NEIN, the answer given last, has
  // the highlight.
  EXPECT_EQ(door.Cell(61, 16).Attr(), 0x0F);
  EXPECT_EQ(door.Cell(66, 16).Attr(), 0x1F);
  door.Type(kEscape);  // ends at once: no message, no closing lines
  EXPECT_EQ(door.WaitForExit(), 0);
  // Escape at the question also leaves without a "Plebiscan beendet" line.
  EXPECT_EQ(Log(),
            "22 Dez 26 / hh:mm:ss - Systemdateien erstellt\r\n"
            "\r\n"
            "---------- 22 Dez 26, Plebiscan v1.0b3\r\n"
            "> hh:mm:ss LOKALER-MODUS\r\n"
            "> hh:mm:ss Hans startete Plebiscan\r\n");
}

TEST_F(MainMenuE2e, AMessageOf78CharactersIsTakenWhole) {
  DoorRun door({"/LOCAL"}, Here());
  StartLocal(door, "Hans");
  ASSERT_TRUE(AtMenu(door));
  door.Type(std::string(kUp) + std::string(kEnter));
  ASSERT_TRUE(door.WaitForText("Moechten Sie Plebiscan wirklich verlassen ? "));
  door.Type(kEnter);
  ASSERT_TRUE(door.WaitForText("Moeglichkeit zum Eingeben"));
  std::string message(78, 'm');
  // The field is full after 78 characters, so the x is refused and Enter still sends the message.
  door.Type(message + "x\r");
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_EQ(door.Screen().Bells(), 1);  // the 79th key beeps
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.df")),
            SettingsBytes().LocalSysopName("SYSOP").LastMessage(message).Bytes());
}

TEST_F(MainMenuE2e, ASessionLogsItsLinesInOrder) {
  // Kept as a builder so that the expected file at the end can be made from the same question plus
  // the vote.
  QuestionBytes question = QuestionBytes()
                               .Line(1, "Wer gewinnt?")
                               .Answer(1, "Rot")
                               .Answer(2, "Blau")
                               .AnswerCount(2)
                               .Creator("SYSOP")
                               .CreationDay(20)
                               .CreationDate("20 Dez 26");
  WriteFileBytes(Path("Plebisc.df"),
                 SettingsBytes().QuestionCount(1).LocalSysopName("SYSOP").Bytes());
  WriteFileBytes(Path("Plebisc.vb"), question.Bytes());
  // With a log already there, the door must append to it and not write the "Systemdateien
  // erstellt" line.
  WriteFileBytes(Path("Plebisc.log"), "frueher\r\n");

  DoorRun door({"/LOCAL"}, Here());
  StartLocal(door, "Hans");
  ASSERT_TRUE(AtMenu(door));
  // The menu opens on its first entry, " Stimme abgeben ", so Enter alone starts the vote.
  door.Type(kEnter);
  ASSERT_TRUE(door.WaitForText("Welche ? [1-1,A=Auflisten] ")) << door.ScreenText();
  door.Type("1\r");
  ASSERT_TRUE(door.WaitForText("Ihre Wahl? [1-2,0=Quit] ")) << door.ScreenText();
  door.Type("2\r");
  ASSERT_TRUE(door.WaitForText("Ergebnisse ansehen? ")) << door.ScreenText();
  door.Type("n");
  ASSERT_TRUE(door.WaitForText("Nein")) << door.ScreenText();
  door.Type(kEnter);  // no question: back to the menu
  ASSERT_TRUE(AtMenu(door)) << door.ScreenText();
  // The menu comes back on the voting entry, chosen last and first in the list, so Up wraps round
  // to the last one.
  door.Type(std::string(kUp) + std::string(kEnter));
  ASSERT_TRUE(door.WaitForText("Moechten Sie Plebiscan wirklich verlassen ? "))
      << door.ScreenText();
  door.Type(kEnter);
  ASSERT_TRUE(door.WaitForText("Moeglichkeit zum Eingeben"));
  door.Type("Bis bald\r");
  EXPECT_EQ(door.WaitForExit(), 0);

  EXPECT_EQ(Log(),
            "frueher\r\n"
            "---------- 22 Dez 26, Plebiscan v1.0b3\r\n"
            "> hh:mm:ss LOKALER-MODUS\r\n"
            "> hh:mm:ss Hans startete Plebiscan\r\n"
            "> hh:mm:ss Stimmte fuer Antwort #2 auf die Frage #1\r\n"
            "> hh:mm:ss Hinterliess Nachricht: \"Bis bald\"\r\n"
            "> hh:mm:ss Plebiscan beendet\r\n"
            "\r\n");
  // One vote for answer 2 and a total of 1; the rest of the question's record must be unchanged.
  EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), question.Votes(2, 1).TotalVotes(1).Bytes());
  EXPECT_EQ(
      ReadFileBytes(Path("Plebisc.df")),
      SettingsBytes().QuestionCount(1).LocalSysopName("SYSOP").LastMessage("Bis bald").Bytes());
}

}  // namespace
}  // namespace e2e
