// Start-up through the sysop's terminal: the data directory from PLEBS, the
// last parameter choosing the mode, and damaged data files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/door_run.h"
#include "tests/e2e/poll_fixtures.h"

namespace e2e {
namespace {

RunOptions In(const TempDir& dir) {
  RunOptions options;
  options.DataDir = dir.Path();
  return options;
}

// The question file has to exist even when it holds nothing: without it the door ends with code 2,
// as the test of damaged files below shows. The settings name neither a question count nor a local
// sysop.
void WriteEmptyPoll(const TempDir& dir) {
  WriteFileBytes(dir.PathOf("Plebisc.df"), SettingsBytes().Bytes());
  WriteFileBytes(dir.PathOf("Plebisc.vb"), "");
}

// The working directory starts empty, so the settings and the log found there at the end come from
// this run, although ESC leaves the configuration without an answer.
TEST(StartUpE2e, WithoutPlebsTheCurrentDirectoryIsUsed) {
  TempDir work;
  RunOptions options;
  options.WithoutPlebs = true;
  options.WorkDir = work.Path();
  DoorRun door({"/CONFIG"}, options);
  door.Start();
  ASSERT_TRUE(door.WaitForText("Duerfen Ihre User")) << door.ScreenText();
  // The notice is looked up in the transcript because the configuration's question may have
  // replaced it on the screen by now.
  EXPECT_NE(door.Transcript().find(" PLEBS-Env-Variable kann entfernt werden "), std::string::npos);
  door.Type(kEscape);
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_TRUE(PathExists(work.PathOf("Plebisc.df")));
  EXPECT_TRUE(PathExists(work.PathOf("Plebisc.log")));
}

TEST(StartUpE2e, AOneCharacterPlebsIsAPrefix) {
  TempDir work;
  RunOptions options;
  options.WorkDir = work.Path();
  // The character goes straight before each file name, with no separator: X and Plebisc.df give
  // XPlebisc.df in the working directory.
  options.Env = {{"PLEBS", "X"}};
  DoorRun door({"/CONFIG"}, options);
  door.Start();
  ASSERT_TRUE(door.WaitForText("Duerfen Ihre User")) << door.ScreenText();
  door.Type(kEscape);
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_TRUE(PathExists(work.PathOf("XPlebisc.df")));
  EXPECT_TRUE(PathExists(work.PathOf("XPlebisc.log")));
}

TEST(StartUpE2e, OnlyTheLastParameterCounts) {
  // The first two cases hold the same parameters in opposite order, so only the position can
  // decide. The others show that letter case does not matter, that the keyword must match whole
  // and with its slash, and that an unknown last parameter is not made up for by a valid one
  // before it.
  const struct {
    std::vector<std::string> args;
    const char* shows;
  } cases[] = {
      {{"/LOCAL", "/CONFIG"}, "Duerfen Ihre User nur einmal pro Frage antworten? "},
      {{"/CONFIG", "/LOCAL"}, "Welchen Namen moechten Sie benutzen : "},
      {{"/Local"}, "Welchen Namen moechten Sie benutzen : "},
      // No keyword: a call, which here finds no drop file.
      {{"/LOCALX"}, "Kann EXITINFO.BBS nicht im Verzeichnis finden"},
      {{"-LOCAL"}, "Kann EXITINFO.BBS nicht im Verzeichnis finden"},
      {{"/LOCAL", "/FORCE"}, "Kann EXITINFO.BBS nicht im Verzeichnis finden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    TempDir dir;
    WriteEmptyPoll(dir);
    DoorRun door(c.args, In(dir));
    door.Start();
    EXPECT_TRUE(door.WaitForText(c.shows)) << door.ScreenText();
  }
}

TEST(StartUpE2e, DamagedDataFilesStopThroughTheErrorTrap) {
  TempDir missing;
  WriteFileBytes(missing.PathOf("Plebisc.df"), SettingsBytes().Bytes());
  DoorRun noQuestions({"/LOCAL"}, In(missing));
  noQuestions.Start();
  EXPECT_EQ(noQuestions.WaitForExit(), 2);  // file not found

  // The settings count two questions, but the file ends before both are read. That gives another
  // exit code than the missing file above, so the two kinds of damage can be told apart.
  TempDir shortFile;
  WriteFileBytes(shortFile.PathOf("Plebisc.df"), SettingsBytes().QuestionCount(2).Bytes());
  WriteFileBytes(shortFile.PathOf("Plebisc.vb"), std::string(2613, '\0'));
  DoorRun tooFew({"/LOCAL"}, In(shortFile));
  tooFew.Start();
  EXPECT_EQ(tooFew.WaitForExit(), 100);  // read past the end
  // The questions are read before the log is opened, so a start that fails here leaves no log
  // behind.
  EXPECT_FALSE(PathExists(shortFile.PathOf("Plebisc.log")));
}

// A log linked elsewhere would get the door's lines: the door stops at it
// and leaves the target alone, unless the sysop allows links.
TEST(StartUpE2e, ALinkInTheDataDirectoryIsNotWrittenThrough) {
  // Both cases get as far as the name prompt, because the log is first opened once the name is
  // entered. Only then does the refused link end the door, with code 5 and no menu.
  const struct {
    const char* name;
    const char* followLinks;
    int exitCode;
    bool targetWritten;
  } cases[] = {{"refused", "", 5, false}, {"allowed", "yes", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir, elsewhere;
    WriteEmptyPoll(dir);
    WriteFileBytes(elsewhere.PathOf("target"), "kept\r\n");
    std::filesystem::create_symlink(elsewhere.PathOf("target"), dir.PathOf("Plebisc.log"));
    RunOptions options = In(dir);
    options.Env = {{"PLEBISCAN_FOLLOW_LINKS", c.followLinks}};
    DoorRun door({"/LOCAL"}, options);
    door.Start();
    ASSERT_TRUE(door.WaitForText("Welchen Namen moechten Sie benutzen : ")) << door.ScreenText();
    door.Type("Hans\r");
    if (c.exitCode == 0) {
      ASSERT_TRUE(door.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << door.ScreenText();
      door.Type(kEscape);
    }
    EXPECT_EQ(door.WaitForExit(), c.exitCode) << door.ScreenText();
    std::string target = ReadFileBytes(elsewhere.PathOf("target"));
    EXPECT_EQ(target != "kept\r\n", c.targetWritten) << target;
    // In both cases the link itself must survive: replacing it with a regular file would also
    // leave the target unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.PathOf("Plebisc.log")));
  }
}

// No local sysop name is set, so RETURN alone has nothing to fall back on. The log line then has
// two blanks in a row where the name would stand between them.
TEST(StartUpE2e, AnEmptySysopNameLeavesTheCallerNameless) {
  TempDir dir;
  WriteEmptyPoll(dir);
  DoorRun door({"/LOCAL"}, In(dir));
  door.Start();
  ASSERT_TRUE(door.WaitForText("Welchen Namen moechten Sie benutzen : "));
  door.Type(kEnter);
  ASSERT_TRUE(door.WaitForText(" Zur Mailbox zurueckkehren "));
  door.Type(kEscape);
  EXPECT_EQ(door.WaitForExit(), 0);
  EXPECT_NE(MaskTimes(ReadFileBytes(dir.PathOf("Plebisc.log")))
                .find("> hh:mm:ss LOKALER-MODUS\r\n> hh:mm:ss  startete Plebiscan\r\n"),
            std::string::npos);
}

TEST(StartUpE2e, ADeepDataDirectoryKeepsItsLog) {
  // Names of the door's files longer than 80 characters are tested whole:
  // a cut name would miss the log and create it afresh every start.
  TempDir top;
  // The two directory names and their slashes add 82 characters to the temporary path, so the
  // limit of 80 is passed however short that path is.
  std::string deep = top.Path() + "/" + std::string(40, 'd') + "/" + std::string(40, 'e');
  std::filesystem::create_directories(deep);
  WriteFileBytes(deep + "/Plebisc.df", SettingsBytes().Bytes());
  WriteFileBytes(deep + "/Plebisc.vb", "");
  // This older line tells appending from creating: it would be lost if the door took the log for
  // missing.
  WriteFileBytes(deep + "/Plebisc.log", "frueher\r\n");
  RunOptions options;
  options.DataDir = deep;
  DoorRun door({"/LOCAL"}, options);
  door.Start();
  ASSERT_TRUE(door.WaitForText("Welchen Namen moechten Sie benutzen : ")) << door.ScreenText();
  door.Type("Hans\r");
  ASSERT_TRUE(door.WaitForText(" Zur Mailbox zurueckkehren ")) << door.ScreenText();
  door.Type(kEscape);
  EXPECT_EQ(door.WaitForExit(), 0);
  // The whole file is compared, so the heading must come once, after the old line. The times are
  // masked, while the date is fixed by the clock that the run options have by default.
  EXPECT_EQ(MaskTimes(ReadFileBytes(deep + "/Plebisc.log")),
            "frueher\r\n"
            "---------- 22 Dez 26, Plebiscan v1.0b3\r\n"
            "> hh:mm:ss LOKALER-MODUS\r\n"
            "> hh:mm:ss Hans startete Plebiscan\r\n");
}

TEST(StartUpE2e, ABbsCallWithoutTheDropFileTellsHowToStartLocally) {
  TempDir dir;
  WriteEmptyPoll(dir);
  DoorRun door({}, In(dir));
  door.Start();
  // A missing drop file is no error for the exit code: the door explains itself and ends with 0,
  // without waiting for a key.
  EXPECT_EQ(door.WaitForExit(), 0);
  const ScreenSnapshot& last = door.LastScreen();
  EXPECT_EQ(last.Row(5).substr(0, 46), " Kann EXITINFO.BBS nicht im Verzeichnis finden")
      << last.Text();
  // The file name stands out in colour 10 from text in colour 2: column 7 is its first letter,
  // column 20 the start of the next word. In the row below, the highlight takes in both quotation
  // marks, at columns 22 and 37, and stops at the blank in 38.
  EXPECT_EQ(last.Cell(2, 5).Foreground, 2);
  EXPECT_EQ(last.Cell(7, 5).Foreground, 10);
  EXPECT_EQ(last.Cell(20, 5).Foreground, 2);
  EXPECT_EQ(last.Row(6).substr(0, 47), " Fuer den Lokalstart \"PLEBISC /LOCAL\" eingeben.");
  EXPECT_EQ(last.Cell(22, 6).Foreground, 10);
  EXPECT_EQ(last.Cell(37, 6).Foreground, 10);
  EXPECT_EQ(last.Cell(38, 6).Foreground, 2);
  EXPECT_EQ(door.Screen().Bells(), 1);
  EXPECT_FALSE(PathExists(dir.PathOf("Plebisc.log")));
}

}  // namespace
}  // namespace e2e
