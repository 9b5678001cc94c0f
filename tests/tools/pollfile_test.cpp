// The pollfile tool, run as built on polls laid out in a temporary data
// directory: exact show and export output, bulletins that show what the
// door's results screen shows, check's verdicts on damaged polls and what
// --repair leaves, and reads that stay whole while door processes vote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <numeric>
#include <sstream>

#include "door/results.h"
#include "door/screen_helpers.h"
#include "kit/bbs/door_state.h"
#include "kit/terminal/avatar_stage.h"
#include "kit/terminal/local_ansi.h"
#include "platform/cp437.h"
#include "tests/door/poll_screen_fixture.h"
#include "tests/e2e/pc_terminal.h"
#include "tests/tools/tool_run.h"

namespace door {
namespace {

// The poll the show and export tests read: umlauts (CP437 in the files),
// a question of two lines with a two-line answer, an anonymous one, and
// one marked for deletion whose text needs quoting in CSV.
std::vector<QuestionRecord> FixtureQuestions() {
  QuestionRecord meister = MakeQuestion(
      "Wer wird Deutscher Meister?", {"Bayern M\x81nchen", "Borussia Dortmund", "Werder Bremen"});
  meister.Creator = "J\x94rg M\x81ller";
  meister.OneVoteOnly = 1;
  meister.UserAnswers = 1;
  meister.Votes = {3, 1, 0};
  meister.TotalVotes = 4;

  QuestionRecord essen = MakeQuestion("Was essen wir", {"Pizza", "Sp\x84tzle"});
  essen.QuestionText[1] = "heute Abend, Leute?";
  essen.Answers[0][1] = "mit viel K\x84se";
  essen.MultiLine = 1;
  essen.Named = 0;
  essen.Votes = {2, 1};
  essen.TotalVotes = 3;
  essen.CreationDate = "01 Jan 96";
  essen.CreationDay = 1;

  QuestionRecord alt = MakeQuestion("Bier, Wein oder \"Saft\"?", {"Bier", "Wein"});
  alt.Creator = "Erika";
  alt.Deleted = 1;
  alt.OneVoteOnly = 1;
  return {meister, essen, alt};
}

SettingsRecord FixtureSettings() {
  SettingsRecord s;
  s.MinSecurity = 20;
  s.OneVoteAllowed = 1;
  s.UserAnswersAllowed = 1;
  s.MultiLineAllowed = 1;
  s.LastMessage =
      "Sch\x94ne Gr\x81\xE1"
      "e";
  s.DaysToKeep = 30;
  s.LocalSysopName = "Der Sysop";
  return s;
}

class PollfileTest : public PollScreenTest {
 protected:
  tools::ToolRun Pollfile(const std::string& args) {
    return tools::RunTool(POLLFILE_PATH " " + args + " 2>&1");
  }
  std::string Dir() const { return "'" + dir_.string() + "'"; }
  void WriteText(const std::string& name, std::string_view text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  void MakeFixturePoll() {
    MakePoll(FixtureQuestions(), FixtureSettings());
    WriteText("Plebisc.U1", "Erika Muster\r\nHans Meier\r\nJ\x94rg\r\nOtto\r\n");
    WriteText("Plebisc.U3", "");
  }
};

TEST_F(PollfileTest, ShowAndExportPrintThePollExactly) {
  MakeFixturePoll();
  struct Case {
    std::string Args;
    std::string Expected;
  };
  const Case cases[] = {
      {"show", R"(MinSecurity: 20
OneVoteAllowed: true
UserAnswersAllowed: true
MultiLineAllowed: true
QuestionCount: 3
LastMessage: Schöne Grüße
DaysToKeep: 30
LocalSysopName: Der Sysop

Question 1: Wer wird Deutscher Meister?
  Creator: Jörg Müller
  Date: 24 Dez 95
  Flags: OneVoteOnly UserAnswers Named
   1. Bayern München                                  3
   2. Borussia Dortmund                               1
   3. Werder Bremen                                   0
  Votes: 4, 4 voters recorded

Question 2: Was essen wir
            heute Abend, Leute?
  Creator: Hans Meier (shown as anonymous)
  Date: 01 Jan 96
  Flags: MultiLine
   1. Pizza                                           2
      mit viel Käse
   2. Spätzle                                         1
  Votes: 3, no voter file

Question 3: Bier, Wein oder "Saft"?
  Creator: Erika
  Date: 24 Dez 95
  Flags: OneVoteOnly Deleted Named
   1. Bier                                            0
   2. Wein                                            0
  Votes: 0, 0 voters recorded
)"},
      {"show --json", R"({
  "Settings": {
    "MinSecurity": 20,
    "OneVoteAllowed": true,
    "UserAnswersAllowed": true,
    "MultiLineAllowed": true,
    "QuestionCount": 3,
    "LastMessage": "Schöne Grüße",
    "DaysToKeep": 30,
    "LocalSysopName": "Der Sysop"
  },
  "Questions": [
    {
      "Number": 1,
      "Text": ["Wer wird Deutscher Meister?"],
      "Creator": "Jörg Müller",
      "CreationDate": "24 Dez 95",
      "CreationDay": 24,
      "OneVoteOnly": true,
      "Deleted": false,
      "UserAnswers": true,
      "Named": true,
      "MultiLine": false,
      "Answers": [
        {"Number": 1, "Text": ["Bayern München"], "Votes": 3},
        {"Number": 2, "Text": ["Borussia Dortmund"], "Votes": 1},
        {"Number": 3, "Text": ["Werder Bremen"], "Votes": 0}
      ],
      "TotalVotes": 4,
      "Voters": 4
    },
    {
      "Number": 2,
      "Text": ["Was essen wir", "heute Abend, Leute?"],
      "Creator": "Hans Meier",
      "CreationDate": "01 Jan 96",
      "CreationDay": 1,
      "OneVoteOnly": false,
      "Deleted": false,
      "UserAnswers": false,
      "Named": false,
      "MultiLine": true,
      "Answers": [
        {"Number": 1, "Text": ["Pizza", "mit viel Käse"], "Votes": 2},
        {"Number": 2, "Text": ["Spätzle"], "Votes": 1}
      ],
      "TotalVotes": 3,
      "Voters": null
    },
    {
      "Number": 3,
      "Text": ["Bier, Wein oder \"Saft\"?"],
      "Creator": "Erika",
      "CreationDate": "24 Dez 95",
      "CreationDay": 24,
      "OneVoteOnly": true,
      "Deleted": true,
      "UserAnswers": false,
      "Named": true,
      "MultiLine": false,
      "Answers": [
        {"Number": 1, "Text": ["Bier"], "Votes": 0},
        {"Number": 2, "Text": ["Wein"], "Votes": 0}
      ],
      "TotalVotes": 0,
      "Voters": 0
    }
  ]
}
)"},
      {"export --csv",
       "Question,QuestionText,Answer,AnswerText,Votes,Percent\r\n"
       "1,Wer wird Deutscher Meister?,1,Bayern München,3,75\r\n"
       "1,Wer wird Deutscher Meister?,2,Borussia Dortmund,1,25\r\n"
       "1,Wer wird Deutscher Meister?,3,Werder Bremen,0,0\r\n"
       "2,\"Was essen wir heute Abend, Leute?\",1,Pizza mit viel Käse,2,66\r\n"
       "2,\"Was essen wir heute Abend, Leute?\",2,Spätzle,1,33\r\n"
       "3,\"Bier, Wein oder \"\"Saft\"\"?\",1,Bier,0,0\r\n"
       "3,\"Bier, Wein oder \"\"Saft\"\"?\",2,Wein,0,0\r\n"},
      {"export --json", R"([
  {"Question": 1, "QuestionText": "Wer wird Deutscher Meister?", "Answer": 1, "AnswerText": "Bayern München", "Votes": 3, "Percent": 75},
  {"Question": 1, "QuestionText": "Wer wird Deutscher Meister?", "Answer": 2, "AnswerText": "Borussia Dortmund", "Votes": 1, "Percent": 25},
  {"Question": 1, "QuestionText": "Wer wird Deutscher Meister?", "Answer": 3, "AnswerText": "Werder Bremen", "Votes": 0, "Percent": 0},
  {"Question": 2, "QuestionText": "Was essen wir heute Abend, Leute?", "Answer": 1, "AnswerText": "Pizza mit viel Käse", "Votes": 2, "Percent": 66},
  {"Question": 2, "QuestionText": "Was essen wir heute Abend, Leute?", "Answer": 2, "AnswerText": "Spätzle", "Votes": 1, "Percent": 33},
  {"Question": 3, "QuestionText": "Bier, Wein oder \"Saft\"?", "Answer": 1, "AnswerText": "Bier", "Votes": 0, "Percent": 0},
  {"Question": 3, "QuestionText": "Bier, Wein oder \"Saft\"?", "Answer": 2, "AnswerText": "Wein", "Votes": 0, "Percent": 0}
]
)"},
  };
  for (const Case& c : cases) {
    tools::ToolRun run = Pollfile(c.Args + " " + Dir());
    EXPECT_EQ(run.ExitCode, 0) << c.Args;
    EXPECT_EQ(run.Output, c.Expected) << c.Args;
  }
}

}  // namespace
}  // namespace door
