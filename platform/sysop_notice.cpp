// The local screen and standard error for the messages written before the
// kit's text device runs (or after it is gone).
#include "platform/sysop_notice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/console_writer.h"
#include "platform/cp437.h"
#include "platform/line_choice.h"
#include "platform/local_screen.h"
#include "platform/local_terminal.h"
#include "platform/utf8.h"

namespace platform {

namespace {

bool SameFile(int a, int b) {
  struct stat sa {
  }, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool StandardErrorIsCallers() {
  if (!CallerOnStandardIo()) return false;
  return SameFile(STDERR_FILENO, STDIN_FILENO) || SameFile(STDERR_FILENO, STDOUT_FILENO);
}

}  // namespace

void SysopNotice(std::string_view line) {
  ConsoleWrite(line);
  ConsoleWrite("\r\n");
  if (HasLocalTerminal() || StandardErrorIsCallers()) return;
  std::string text;
  for (char c : line) {
    auto b = static_cast<uint8_t>(c);
    if (b >= 32 && b != 127) AppendUtf8(text, Cp437ToUnicode(b));
  }
  text.erase(0, text.find_first_not_of(' '));
  text = "plebisc: " + text + "\n";
  ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

}  // namespace platform
