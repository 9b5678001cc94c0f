// Reading a text drop file's lines and checking its numbers, so that every
// reader reports a short file or a bad number in the same words.
#include "kit/bbs/text_drop_file.h"

#include <limits>

#include "kit/bbs/text_format.h"
#include "platform/dos_error.h"
#include "platform/file.h"

namespace kit {

namespace {

// A caller's screen where the drop file does not say.
constexpr uint16_t kDefaultScreenLines = 24;

}  // namespace

// On failure Problem holds the message for the sysop, and lines read before an error stay in
// Lines.
bool LoadDropFileText(const std::string& path, std::string_view name, size_t needed,
                      DropFileText& text) {
  // Clears the lines and the problem of an earlier load; a leftover problem would keep
  // DropFileNumber from recording a new one.
  text = DropFileText{std::string(name), {}, {}};
  platform::File file;
  if (file.Open(path, platform::Access::Read, platform::Share::DenyWrite) != platform::kNoError) {
    text.Problem = "\xFE Error opening " + text.Name + "! (READ)";
    return false;
  }
  platform::LineReader reader(file);
  std::string line;
  while (reader.Next(line)) text.Lines.push_back(line);
  // Checked before the line count, so that a failed read is not reported as a file that is too
  // short.
  if (reader.Error() != platform::kNoError) {
    text.Problem =
        "\xFE Error reading " + text.Name + " (error " + std::to_string(reader.Error()) + ")";
    return false;
  }
  if (text.Lines.size() < needed) {
    text.Problem = "\xFE " + text.Name + " is too short: " + std::to_string(text.Lines.size()) +
                   " lines, " + std::to_string(needed) + " needed";
    return false;
  }
  return true;
}

// Lines count from 1. A line the file does not have reads like a blank one.
std::string DropFileLine(const DropFileText& text, size_t number) {
  if (number == 0 || number > text.Lines.size()) return {};
  return Trim(text.Lines[number - 1]);
}

bool DropFileNumber(DropFileText& text, size_t number, std::string_view what, uint32_t most,
                    uint32_t& value) {
  // The first word counts: "2400 BAUD,N,8,1" is 2400.
  std::string line = DropFileLine(text, number);
  line = line.substr(0, line.find_first_of(" \t"));
  int64_t parsed = 0;
  if (!ParseInteger(line, parsed) || parsed < 0) {
    // The first bad number keeps its message, so a reader can fetch several and look at Problem
    // once at the end.
    if (text.Problem.empty()) {
      text.Problem = "\xFE " + text.Name + " line " + std::to_string(number) + " (" +
                     std::string(what) + "): \"" + line + "\" is no number";
    }
    return false;
  }
  // Too large a number is lowered to the limit, not refused: 115200 becomes 65535 in a 16-bit
  // field.
  value = parsed > most ? most : static_cast<uint32_t>(parsed);
  return true;
}

bool DropFileNumber(DropFileText& text, size_t number, std::string_view what, uint16_t& value) {
  // Starting from the present value means that a failed parse writes the same value back.
  uint32_t wide = value;
  bool ok = DropFileNumber(text, number, what, std::numeric_limits<uint16_t>::max(), wide);
  value = static_cast<uint16_t>(wide);
  return ok;
}

bool DropFileNumber(DropFileText& text, size_t number, std::string_view what, uint8_t& value) {
  uint32_t wide = value;
  bool ok = DropFileNumber(text, number, what, std::numeric_limits<uint8_t>::max(), wide);
  value = static_cast<uint8_t>(wide);
  return ok;
}

// Fills gaps once the drop file's values are in. Speed 0 stands for a local call, as in
// DownloadLimitFor, so a remote call without a known speed gets 65535 instead.
void FinishDropFileCall(DropFileCall& call) {
  ExitInfoRecord& caller = call.Caller;
  if (call.Comm == CommType::Local) {
    caller.ConnectSpeed = 0;
  } else if (caller.ConnectSpeed == 0) {
    caller.ConnectSpeed = std::numeric_limits<uint16_t>::max();
  }
  if (caller.TimeLeft == 0) caller.TimeLeft = 1;
  if (caller.ScreenLines == 0) caller.ScreenLines = kDefaultScreenLines;
  caller.UserAttr1 |= 0x02;  // the screen may be cleared
}

// Skips three characters, unchecked, and reads up to three digits: "COM2:" gives 2, "COM999" is
// held at 255, and a text without a digit there gives 0.
uint8_t ComPortNumber(std::string_view text) {
  unsigned port = 0;
  for (size_t i = 3; i < text.size() && i < 6 && text[i] >= '0' && text[i] <= '9'; ++i) {
    port = port * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return port > 255 ? 255 : static_cast<uint8_t>(port);
}

}  // namespace kit
