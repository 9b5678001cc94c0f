// External programs from inside the door: the sysop's shell, the function
// key commands and commands in texts, with BBS-style macros filled in, the
// drop file, USERON.BBS and the line handed over and taken back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

inline constexpr size_t kCommandLineLimit = 255;

// A command template with its macros filled in, one argument per word.
struct ExpandedCommand {
  std::vector<std::string> Words;  // the program, then its arguments
  bool KeepLine = false;           // *H: the line stays open
  bool ClearWantsChat = false;     // *#
  bool TooLong = false;            // the command line would exceed 255 characters
};

// Splits the template into words at blanks first, then fills in the macros
// of each word, so that nothing a macro puts in (a caller's name) can add,
// split or shift a word. A word that comes out empty is left out.
ExpandedCommand ExpandCommand(std::string_view command);

// The command processor for "*C": COMSPEC, else the sysop's own shell.
std::string CommandProcessor();

// Runs the command with the caller's time standing still and everything
// taken back afterwards; a program that cannot be started is not reported.
void RunExternal(const std::string& command);

}  // namespace kit
