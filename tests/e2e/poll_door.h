// The local run the poll's end-to-end tests start from: a configured poll in
// a temporary directory, the caller's name typed at the prompt, the main
// menu's entries chosen by their keys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/e2e/door_run.h"
#include "tests/e2e/poll_fixtures.h"

namespace e2e {

class PollDoorE2e : public ::testing::Test {
 protected:
  void WritePoll(const SettingsBytes& settings, std::string_view questions) {
    WriteFileBytes(Path("Plebisc.df"), settings.Bytes());
    WriteFileBytes(Path("Plebisc.vb"), questions);
  }
  std::string Path(std::string_view name) const { return dir_.PathOf(name); }
  std::string Log() const { return MaskTimes(ReadFileBytes(Path("Plebisc.log"))); }

  // A local run as "Hans", at the main menu.
  void StartAtMenu(DoorRun& door) {
    door.Start();
    ASSERT_TRUE(door.WaitForText("Welchen Namen moechten Sie benutzen : ")) << door.ScreenText();
    door.Type("Hans\r");
    ASSERT_TRUE(AtMenu(door)) << door.ScreenText();
  }
  static bool AtMenu(DoorRun& door) {
    return door.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ");
  }
  // Entry n of the menu, counted from the highlighted one.
  static void Choose(DoorRun& door, int steps) {
    for (int i = 0; i < steps; ++i) door.Type(kDown);
    door.Type(kEnter);
  }
  // Escape in the main menu ends the run.
  static void EndAtMenu(DoorRun& door) {
    ASSERT_TRUE(AtMenu(door)) << door.ScreenText();
    door.Type(kEscape);
    EXPECT_EQ(door.WaitForExit(), 0);
  }
  // The row without its trailing blanks (UTF-8).
  static std::string Trimmed(const DoorRun& door, int row) {
    std::string text = door.Row(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static std::string Dashes(int count) { return FromCp437(std::string(count, '\xC4')); }

  TempDir dir_;
  DoorRun door_{{"/LOCAL"}, [this] {
                  RunOptions options;
                  options.DataDir = dir_.Path();
                  return options;
                }()};
};

}  // namespace e2e
