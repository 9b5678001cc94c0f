// A poll made by "pollfile init" serves a BBS call of the real door: the
// settings given are those the call goes by.
#include "tests/e2e/bbs_call.h"
#include "tests/tools/tool_run.h"

namespace e2e {
namespace {

using PollfileInitE2e = BbsCallE2e;

TEST_F(PollfileInitE2e, ABbsCallRunsOnThePollWithItsSettings) {
  WriteConfig();
  WriteExitInfo(CallerExitInfo());  // security 100
  struct Case {
    std::string MinSecurity;
    std::string Shown;  // when the caller asks to enter a question
  };
  const Case cases[] = {
      {"100", "Wie lautet Ihre Frage ? (Bis zu 3 Zeilen)"},
      {"101", "Mit Ihrem Security-Level ist es Ihnen nicht gestattet, Fragen zu erstellen."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("MinSecurity " + c.MinSecurity);
    tools::ToolRun init = tools::RunTool(std::string(POLLFILE_PATH) + " init --force '" +
                                         node_.Path() + "' MinSecurity=" + c.MinSecurity +
                                         " MultiLineAllowed=true LocalSysopName=SYSOP 2>&1");
    ASSERT_EQ(init.ExitCode, 0) << init.Output;
    EXPECT_EQ(ReadFileBytes(Path("Plebisc.df")),
              SettingsBytes()
                  .MinSecurity(static_cast<int16_t>(std::stoi(c.MinSecurity)))
                  .MultiLine(true)
                  .LocalSysopName("SYSOP")
                  .Bytes());
    EXPECT_EQ(ReadFileBytes(Path("Plebisc.vb")), "");

    TelnetCaller caller;
    std::unique_ptr<DoorRun> door = StartCallFor(caller);
    ASSERT_TRUE(caller.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ")) << caller.ScreenText();
    for (int i = 0; i < 3; ++i) caller.Type(kDown);  // " Eigene Frage eingeben "
    caller.Type(kEnter);
    ASSERT_TRUE(caller.WaitForText(c.Shown)) << caller.ScreenText();
    caller.HangUp();
    EXPECT_EQ(door->WaitForExit(), 0);
  }
}

}  // namespace
}  // namespace e2e
