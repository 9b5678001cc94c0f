// Configuration mode through the sysop's terminal: the six questions, the
// fresh data files, Escape in a bar, and the first start without settings.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/door_run.h"
#include "tests/e2e/poll_fixtures.h"

namespace e2e {
namespace {

// Passing a DataDir keeps the new DoorRun from making or owning a directory, so a second run finds
// the files the first one left. The first run still removes the directory when it is destroyed, so
// it has to outlive the second.
RunOptions SameDir(const DoorRun& door) {
  RunOptions options;
  options.DataDir = door.Dir();
  return options;
}

// One of the JA/NEIN bars: JA at (54,row), NEIN at (59,row), the current
// one white on blue, the other white on black.
void ExpectJaNeinBar(const DoorRun& door, int row, int current) {
  // Columns count from 1 and string offsets from 0, so column 54 is offset 53. The blank before JA
  // falls on column 54 and the blank before NEIN on 59, the two cells compared below.
  EXPECT_EQ(door.Row(row).substr(53, 11), " JA   NEIN ") << door.ScreenText();
  // current is 1 for JA and 2 for NEIN.
  EXPECT_EQ(door.Cell(54, row).Attr(), current == 1 ? 0x1F : 0x0F);
  EXPECT_EQ(door.Cell(59, row).Attr(), current == 2 ? 0x1F : 0x0F);
}

TEST(ConfigModeE2e, SixAnswersMakeFreshDataFiles) {
  // The constructor already makes the directory, so the old files can be laid out before Start
  // lets the door see them.
  DoorRun door({"/CONFIG"});
  // A poll with questions, votes and a message, all to be emptied.
  WriteFileBytes(door.PathOf("Plebisc.df"),
                 SettingsBytes().QuestionCount(2).LastMessage("Hallo").Bytes());
  // Two records of 2613 bytes, to agree with QuestionCount(2).
  WriteFileBytes(door.PathOf("Plebisc.vb"), std::string(2 * 2613, 'q'));
  WriteFileBytes(door.PathOf("Plebisc.U1"), "HANS\r\n");
  // Number 99 lies far beyond the two questions, so its removal shows that the cleanup does not
  // stop at the question count.
  WriteFileBytes(door.PathOf("Plebisc.U99"), "");
  door.Start();

  ASSERT_TRUE(door.WaitForTextAt(1, 5, "Duerfen Ihre User nur einmal pro Frage antworten? "))
      << door.ScreenText();
  // The wait ends as soon as the question's text is there; the bar beside it may still be on its
  // way.
  door.Settle();
  EXPECT_EQ(door.Row(1), FromCp437(std::string(80, '\xC4')));
  EXPECT_EQ(door.Row(2).substr(15, 16), "Plebiscan v1.0b3");
  EXPECT_EQ(door.Cell(16, 2).Foreground, 10);
  EXPECT_EQ(door.Cell(1, 3).Foreground, 1);
  ExpectJaNeinBar(door, 5, 1);
  // Enter takes the highlighted JA, stored as OneVote(1).
  door.Type(kEnter);

  ASSERT_TRUE(door.WaitForTextAt(1, 7, "Duerfen User eigene Antworten auf Fragen eingeben? "));
  door.Settle();
  ExpectJaNeinBar(door, 7, 1);  // starts on the answer given last
  door.Type(" ");               // the space bar on JA chooses NEIN at once

  ASSERT_TRUE(door.WaitForTextAt(1, 9, "Mehrzeilige Fragen & Antworten erlauben? "));
  door.Settle();
  ExpectJaNeinBar(door, 9, 2);
  // Enter takes the NEIN carried over from the question before, so the expected settings set
  // neither UserAnswers nor MultiLine.
  door.Type(kEnter);

  ASSERT_TRUE(door.WaitForTextAt(1, 11, "Wieviele Tage soll eine Frage im System bleiben ?    "));
  ASSERT_TRUE(door.WaitForTextAt(1, 12, "  (0 fuer unbeschraenkt -> Loeschen nur manuell)"));
  door.Settle();
  EXPECT_EQ(door.Cell(54, 11).Attr(), 0x1F);  // the two-character field
  EXPECT_EQ(door.Cell(55, 11).Attr(), 0x1F);
  EXPECT_EQ(door.Cell(56, 11).Attr(), 0x07);
  door.Type("7\r");

  ASSERT_TRUE(door.WaitForTextAt(1, 15, "Wie soll der lokale SysOpName lauten ?              "));
  ASSERT_TRUE(door.WaitForTextAt(1, 16, "   Beispiel : 'SYSOP LOKAL'"));
  door.Type("SYSOP LOKAL\r");

  ASSERT_TRUE(door.WaitForTextAt(1, 19, "Minimaler Security-Level um eine Frage zu erstellen? "));
  door.Type("00010\r");
  EXPECT_EQ(door.WaitForExit(), 0) << door.ScreenText();

  // The question's text is 52 characters long, so the typed name starts at offset 52.
  EXPECT_EQ(door.LastScreen().Row(15).substr(52, 11), "SYSOP LOKAL");
  // The hint on how to start belongs to a first start without settings, not to /CONFIG.
  EXPECT_EQ(door.LastScreen().Text().find("Sie koennen"), std::string::npos);
  // QuestionCount and LastMessage are left out on purpose: the two questions and "Hallo" must be
  // gone.
  EXPECT_EQ(ReadFileBytes(door.PathOf("Plebisc.df")), SettingsBytes()
                                                          .MinSecurity(10)
                                                          .OneVote(1)
                                                          .DaysToKeep(7)
                                                          .LocalSysopName("SYSOP LOKAL")
                                                          .Bytes());
  EXPECT_EQ(ReadFileBytes(door.PathOf("Plebisc.vb")), "");
  EXPECT_FALSE(PathExists(door.PathOf("Plebisc.U1")));
  EXPECT_FALSE(PathExists(door.PathOf("Plebisc.U99")));
  // The date comes from the virtual clock's 2026-12-22; the time of day moves on during the run
  // and is masked.
  EXPECT_EQ(MaskTimes(ReadFileBytes(door.PathOf("Plebisc.log"))),
            "22 Dez 26 / hh:mm:ss - Systemdateien erstellt\r\n"
            "\r\n"
            "---------- 22 Dez 26, Plebiscan v1.0b3\r\n"
            "> hh:mm:ss Config-Mode\r\n"
            "\r\n");
}

TEST(ConfigModeE2e, NumbersAreReadAsTheSettingsNeedThem) {
  const struct {
    const char* days;
    const char* security;
    uint8_t storedDays;
    // The level is a signed 16-bit value, so 40000 is stored as 40000 - 65536 = -25536. Text that
    // starts with a letter gives 0, while the leading blank of " 12" is skipped.
    int16_t storedSecurity;
  } cases[] = {
      {"", "", 0, 0},
      {"99", "40000", 99, -25536},
      {"ab", " 12", 0, 12},
      {"0", "x1", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.days) + "/" + c.security);
    DoorRun door({"/config"});
    door.Start();
    ASSERT_TRUE(door.WaitForText("Duerfen Ihre User"));
    // Typed ahead without waiting for the second and third question: the bars start on JA and keep
    // the last answer, so three Enters store three times 1.
    door.Type(std::string(kEnter) + std::string(kEnter) + std::string(kEnter));
    ASSERT_TRUE(door.WaitForText("Wieviele Tage"));
    // The first Enter ends the days field, the second leaves the sysop's name empty.
    door.Type(std::string(c.days) + "\r\r");
    ASSERT_TRUE(door.WaitForText("Minimaler Security-Level"));
    door.Type(std::string(c.security) + "\r");
    ASSERT_EQ(door.WaitForExit(), 0);
    EXPECT_EQ(ReadFileBytes(door.PathOf("Plebisc.df")), SettingsBytes()
                                                            .MinSecurity(c.storedSecurity)
                                                            .OneVote(1)
                                                            .UserAnswers(1)
                                                            .MultiLine(1)
                                                            .DaysToKeep(c.storedDays)
                                                            .Bytes());
  }
}

TEST(ConfigModeE2e, EscapeInABarLeavesAnEmptySettingsFileThatLeadsBackHere) {
  DoorRun door({"/CONFIG"});
  WriteFileBytes(door.PathOf("Plebisc.df"), SettingsBytes().QuestionCount(1).Bytes());
  WriteFileBytes(door.PathOf("Plebisc.vb"), std::string(2613, 'q'));
  WriteFileBytes(door.PathOf("Plebisc.U1"), "HANS\r\n");
  door.Start();
  ASSERT_TRUE(door.WaitForText("Duerfen Ihre User"));
  door.Type(kEnter);
  ASSERT_TRUE(door.WaitForText("Duerfen User eigene"));
  door.Type(kEscape);
  EXPECT_EQ(door.WaitForExit(), 0);
  // Escape comes too late to keep the old settings and the voter file, but the questions file is
  // still untouched.
  EXPECT_EQ(ReadFileBytes(door.PathOf("Plebisc.df")), "");
  EXPECT_EQ(ReadFileBytes(door.PathOf("Plebisc.vb")), std::string(2613, 'q'));
  EXPECT_FALSE(PathExists(door.PathOf("Plebisc.U1")));

  // Without /CONFIG the empty settings file alone has to bring up the first question. This run is
  // destroyed before door, so it is killed before the shared directory goes.
  DoorRun again({}, SameDir(door));
  again.Start();
  EXPECT_TRUE(again.WaitForTextAt(1, 5, "Duerfen Ihre User nur einmal pro Frage antworten? "))
      << again.ScreenText();
}

TEST(ConfigModeE2e, FirstStartConfiguresAndTellsHowToStart) {
  DoorRun door;
  door.Start();
  ASSERT_TRUE(door.WaitForText("Duerfen Ihre User"));
  door.Type(std::string(kEnter) + std::string(kEnter) + std::string(kEnter));
  ASSERT_TRUE(door.WaitForText("Wieviele Tage"));
  // Days, name and security level stay empty, so the expected settings hold only the three JA
  // answers.
  door.Type("\r\r\r");
  EXPECT_EQ(door.WaitForExit(), 0);
  const ScreenSnapshot& last = door.LastScreen();
  EXPECT_NE(last.Text().find(" Sie koennen das Programm jetzt durch die Eingabe von "
                             "\"PLEBISC.EXE\" starten."),
            std::string::npos)
      << last.Text();
  EXPECT_EQ(ReadFileBytes(door.PathOf("Plebisc.df")),
            SettingsBytes().OneVote(1).UserAnswers(1).MultiLine(1).Bytes());
  EXPECT_FALSE(PathExists(door.PathOf("Plebisc.log")));  // nothing is logged on this path
}

}  // namespace
}  // namespace e2e
