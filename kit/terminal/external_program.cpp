// RunExternal: macro expansion word by word, then the hand-over of the
// drop file, USERON.BBS, the line and the sysop's terminal to the program,
// and everything taken back in the order that keeps the program's changes.
#include "kit/terminal/external_program.h"

#include <pwd.h>
#include <unistd.h>

#include "kit/bbs/bbs_log.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_file.h"
#include "kit/bbs/text_format.h"
#include "kit/bbs/user_on.h"
#include "kit/terminal/caller_charset.h"
#include "kit/terminal/line.h"
#include "kit/terminal/status_line.h"
#include "kit/terminal/watchdogs.h"
#include "platform/child_program.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/line_port.h"
#include "platform/local_terminal.h"
#include "platform/program_exit.h"
#include "platform/termination_signals.h"
#include "platform/watch_socket.h"

namespace kit {

namespace {

constexpr size_t kMacroLimit = 40;

// The name up to its first blank, or after it; the whole name without one.
std::string NamePart(bool first) {
  const std::string& name = DoorState.ExitInfo.UserName;
  size_t blank = name.find(' ');
  if (blank == std::string::npos) return name;
  return first ? name.substr(0, blank) : name.substr(blank + 1);
}

// The text of macro letter m; false when m is no macro.
bool MacroText(char m, bool forCommandProcessor, ExpandedCommand& run, std::string& text) {
  const ExitInfoRecord& r = DoorState.ExitInfo;
  switch (UpCaseChar(m)) {
    case 'B':
      text = NumberText(r.ConnectSpeed);
      break;
    case 'C':
      // A path, used whole.
      text = CommandProcessor();
      return true;
    case 'F':
    case 'L':
      // The command processor would read a name as commands of its own.
      text = forCommandProcessor ? "" : NamePart(UpCaseChar(m) == 'F');
      break;
    case 'G':
      text = std::string(1, DoorState.AnsiOn ? '1' : '0');
      break;
    case 'N':
      text = NumberText(DoorState.NodeNumber);
      break;
    case 'P':
      text = NumberText(DoorState.ComPort);
      break;
    case 'R':
      text = NumberText(r.UserRecordNo);
      break;
    case 'T':
      text = NumberText(r.TimeLeft);
      break;
    case 'H':
      run.KeepLine = true;
      text.clear();
      break;
    case '#':
      run.ClearWantsChat = true;
      text.clear();
      break;
    case 'M':
    case '!':
    case '0':
    case '1':
    case 'A':
    case 'D':
      text.clear();
      break;
    default:
      return false;
  }
  if (text.size() > kMacroLimit) text.resize(kMacroLimit);
  return true;
}

std::string ExpandWord(std::string_view word, bool forCommandProcessor, ExpandedCommand& run) {
  std::string out;
  for (size_t i = 0; i < word.size(); ++i) {
    std::string text;
    if (word[i] == '*' && i + 1 < word.size() &&
        MacroText(word[i + 1], forCommandProcessor, run, text)) {
      out += text;
      ++i;
    } else {
      out.push_back(word[i]);
    }
  }
  return out;
}

std::vector<std::string> SplitAtBlanks(std::string_view command) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < command.size()) {
    size_t start = command.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    size_t end = command.find(' ', start);
    if (end == std::string_view::npos) end = command.size();
    words.emplace_back(command.substr(start, end - start));
    at = end;
  }
  return words;
}

// The line's socket, which the program inherits.
int LineSocketFd() {
  if (platform::LinePort.Kind != platform::LineKind::TelnetSocket) return -1;
  return platform::LinePort.InFd;
}

}  // namespace

std::string CommandProcessor() {
  if (std::string comspec = platform::EnvironmentValue("COMSPEC"); !comspec.empty()) {
    return comspec;
  }
  if (std::string shell = platform::EnvironmentValue("SHELL"); !shell.empty()) return shell;
  if (const passwd* user = getpwuid(getuid());
      user != nullptr && user->pw_shell != nullptr && *user->pw_shell != '\0') {
    return user->pw_shell;
  }
  return "/bin/sh";
}

ExpandedCommand ExpandCommand(std::string_view command) {
  ExpandedCommand run;
  std::vector<std::string> words = SplitAtBlanks(command);
  bool commandProcessor = !words.empty() && words[0].size() >= 2 && words[0][0] == '*' &&
                          UpCaseChar(words[0][1]) == 'C';
  size_t length = 0;
  for (const std::string& word : words) {
    std::string expanded = ExpandWord(word, commandProcessor, run);
    if (expanded.empty()) continue;
    length += (run.Words.empty() ? 0 : 1) + expanded.size();
    run.Words.push_back(std::move(expanded));
  }
  run.TooLong = length > kCommandLineLimit;
  return run;
}

void RunExternal(const std::string& command) {
  ExpandedCommand run = ExpandCommand(command);
  if (run.TooLong) {
    WriteLog("External command over 255 characters not run");
    return;
  }
  bool wasInShell = DoorState.InShell;
  DoorState.InShell = true;
  WriteExitInfo();
  ShowStatusPage(kStatusPageOff);
  std::string directory = platform::CurrentDirectory();
  platform::CheckIo(platform::ChangeDirectory(DoorState.StartDirRaw));
  WriteUserOnRecord();
  // The DOS door shrank its memory and saved its interrupt vectors here;
  // on Linux the door only has to keep off the line until the program ends.
  platform::ChildHandOver handOver;
  handOver.LineFd = LineSocketFd();
  // A sysop key typed at a watching terminal: the program runs there. (A
  // handler runs with the sysop keys off.)
  if (!DoorState.SysopKeysEnabled) handOver.WatcherFd = platform::KeyWatcherFd();
  bool onLocalTerminal = handOver.WatcherFd < 0;
  if (!run.KeepLine) CloseLine();
  if (onLocalTerminal) platform::SuspendLocalTerminal();
  platform::RunChildProgram(run.Words, handOver);
  if (onLocalTerminal) platform::ResumeLocalTerminal();
  // The program's changes come back before anything that could end the door
  // and write the old record again.
  ReadExitInfo();
  KeepUtf8CallerOffAvatar();
  RestartTickCount();
  if (!run.KeepLine) OpenLineIfRemote();
  platform::CheckIo(platform::ChangeDirectory(directory));
  if (run.ClearWantsChat) DoorState.ExitInfo.WantsChat = false;
  // Forced: the record read back holds the page from before the blank.
  ShowStatusPage(DoorState.ExitInfo.StatusLineMode + 10);
  DoorState.InShell = wasInShell;
  WriteUserOnRecord();
  // A termination signal that came while the program ran ends the door now.
  platform::CheckTermination();
}

}  // namespace kit
