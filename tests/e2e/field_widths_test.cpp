// The widths of the door's entry fields, through the real line editor of
// the real binary: a caller or sysop who types on past a field's end gets
// no more characters into it.
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/poll_door.h"

namespace e2e {
namespace {

// One entry field to overfill: the test plays Before in order to reach Prompt, then types Typed
// more often than Width allows.
struct FieldCase {
  const char* Name;
  std::string Mode;
  std::vector<std::pair<std::string, std::string>> Before;  // wait for the text, then type
  std::string Prompt;
  int Width;
  char Typed;
};

const std::string kName = "Welchen Namen moechten Sie benutzen : ";
const std::string kMenu = " Zur Mailbox zurueckkehren ";
const std::string kQuestionPrompt = "Welche ? [1-1,A=Auflisten] ";
// The numbers come from the poll the test writes: it has two answers, and UserAnswers(true) adds
// the 99 that opens an answer line of the caller's own.
const std::string kAnswerPrompt = "Ihre Wahl? [1-2,99,0=Quit] ";
const std::string kBrowserPrompt = "Ihre Wahl [1..7,E,P,Q,S,+,-]: +";

// Each path ends with the key that opens the field. The answer line's prompt is " 3. " because the
// poll already holds answers 1 and 2.
const FieldCase kFields[] = {
    {"question number", "/LOCAL", {{kName, "Hans\r"}, {kMenu, "\r"}}, kQuestionPrompt, 2, '1'},
    {"answer number",
     "/LOCAL",
     {{kName, "Hans\r"}, {kMenu, "\r"}, {kQuestionPrompt, "1\r"}},
     kAnswerPrompt,
     2,
     '1'},
    {"answer line",
     "/LOCAL",
     {{kName, "Hans\r"}, {kMenu, "\r"}, {kQuestionPrompt, "1\r"}, {kAnswerPrompt, "99\r"}},
     " 3. ",
     43,
     'x'},
    {"browser creator", "/WORK", {{kBrowserPrompt, "2"}}, "Erstellt von : ", 25, 'x'},
    {"browser jump", "/WORK", {{kBrowserPrompt, "s"}}, "Zu welcher Frage springen: ", 2, '1'},
    {"configuration's sysop name",
     "/CONFIG",
     {{"Duerfen Ihre User", "\r\r\r"}, {"Wieviele Tage", "7\r"}},
     "Wie soll der lokale SysOpName lauten ?              ",
     20,
     'x'},
};

// What stands on the screen after the prompt, without trailing blanks.
std::string FieldAfter(const DoorRun& door, const std::string& prompt) {
  for (int row = 1; row <= 25; ++row) {
    std::string text = door.Row(row);
    size_t at = text.find(prompt);
    if (at == std::string::npos) continue;
    std::string field = text.substr(at + prompt.size());
    // On a blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so erase(0) leaves an
    // empty string.
    field.erase(field.find_last_not_of(' ') + 1);
    return field;
  }
  // No expected field looks like this, so a missing prompt fails the comparison and says why.
  return "(prompt not shown)";
}

using FieldWidths = PollDoorE2e;

TEST_F(FieldWidths, TypingPastAFieldsEndAddsNothing) {
  for (const FieldCase& c : kFields) {
    SCOPED_TRACE(c.Name);
    // A new directory for each case keeps answers entered in one out of the next.
    TempDir dir;
    RunOptions options;
    options.DataDir = dir.Path();
    WriteFileBytes(dir.PathOf("Plebisc.df"), SettingsBytes().QuestionCount(1).Bytes());
    WriteFileBytes(dir.PathOf("Plebisc.vb"), QuestionBytes()
                                                 .Line(1, "Wohin?")
                                                 .Answer(1, "Norden")
                                                 .Answer(2, "Sueden")
                                                 .AnswerCount(2)
                                                 .UserAnswers(true)
                                                 .Creator("Eva")
                                                 .CreationDate("24 Dez 95")
                                                 .Bytes());
    DoorRun door({c.Mode}, options);
    door.Start();
    for (const auto& [text, keys] : c.Before) {
      ASSERT_TRUE(door.WaitForText(text)) << door.ScreenText();
      door.Type(keys);
    }
    ASSERT_TRUE(door.WaitForText(c.Prompt)) << door.ScreenText();
    std::string full(c.Width, c.Typed);
    // Ten keys too many: with Width 2 and '1', twelve keys go out and "11" must remain. No Enter
    // follows, so the field stays open for the check.
    door.Type(full + std::string(10, c.Typed));
    ASSERT_TRUE(door.WaitForText(c.Prompt + full)) << door.ScreenText();
    // The wait above is met once the field is full, while surplus keys may still be on their way;
    // checking at once could miss one that got in.
    door.Settle(300);
    EXPECT_EQ(FieldAfter(door, c.Prompt), full) << door.ScreenText();
  }
}

}  // namespace
}  // namespace e2e
