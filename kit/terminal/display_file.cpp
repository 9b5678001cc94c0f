// The display-file viewer: the search over directories and extensions, the
// scan that counts lines for paging, the "more" prompt, and the hand-back
// of a hot key that broke the display off.
#include "kit/terminal/display_file.h"

#include <sys/stat.h>

#include <array>

#include "kit/bbs/door_state.h"
#include "kit/bbs/language.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/key_input.h"
#include "kit/terminal/line.h"
#include "kit/terminal/terminal_emulation.h"
#include "kit/terminal/text_codes.h"
#include "kit/terminal/text_device.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/line_port.h"
#include "platform/program_exit.h"

namespace kit {

namespace {

constexpr size_t kBlockSize = 128;
constexpr size_t kPromptLimit = 80;
constexpr uint16_t kMorePromptText = 68;

enum class Place { Language, Home, Current, TextFiles };
enum class When { Always, Rip, AvatarAndNone, AnsiAndNone, NoneOrPlain, None };

struct Attempt {
  Place Dir;
  const char* Extension;
  When Condition;
};

// In order; each attempt made replaces the outcome of the ones before.
constexpr Attempt kAttempts[] = {
    {Place::Language, ".RDU", When::Always},
    {Place::Language, ".RIP", When::Rip},
    {Place::Language, ".AVT", When::AvatarAndNone},
    {Place::Language, ".ANS", When::AnsiAndNone},
    {Place::Language, ".ASC", When::NoneOrPlain},
    {Place::Home, ".RDU", When::None},
    {Place::Home, ".AVT", When::AvatarAndNone},
    {Place::Home, ".ANS", When::AnsiAndNone},
    {Place::Home, ".ASC", When::None},
    {Place::Current, ".RDU", When::None},
    {Place::Current, ".AVT", When::AvatarAndNone},
    {Place::Current, ".ANS", When::AnsiAndNone},
    {Place::Current, ".ASC", When::None},
    {Place::TextFiles, ".RDU", When::None},
    {Place::TextFiles, ".AVT", When::AvatarAndNone},
    {Place::TextFiles, ".ANS", When::AnsiAndNone},
    {Place::TextFiles, ".ASC", When::None},
    {Place::Current, "", When::None},
};

std::string Directory(Place place) {
  switch (place) {
    case Place::Language:
      return platform::MapDosPath(AddBackslash(DoorState.LanguageRec.DisplayDir));
    case Place::Home:
      return DoorState.HomeDir;
    case Place::Current:
      return "";
    case Place::TextFiles:
      return platform::MapDosPath(AddBackslash(DoorState.ConfigRec.TextFilesDir));
  }
  return "";
}

bool AttemptMade(When condition, bool found) {
  switch (condition) {
    case When::Always:
      return true;
    case When::Rip:
      return DoorState.ExitInfo.RipMode;
    case When::AvatarAndNone:
      return DoorState.AvatarOn && !found;
    case When::AnsiAndNone:
      return DoorState.AnsiOn && !found;
    case When::NoneOrPlain:
      return !found || (!DoorState.AnsiOn && !DoorState.AvatarOn);
    case When::None:
      return !found;
  }
  return false;
}

// Opens a file to show: only a regular file, and with withoutExtension
// (where the door's own program would match) not an executable one.
bool OpenShown(platform::File& file, const std::string& path, bool withoutExtension) {
  (void)file.Close();
  if (file.Open(path, platform::Access::Read, platform::Share::DenyWrite) != platform::kNoError) {
    return false;
  }
  struct stat info {};
  bool plain = fstat(file.Descriptor(), &info) == 0 && S_ISREG(info.st_mode) &&
               !(withoutExtension && (info.st_mode & 0111) != 0);
  if (!plain) (void)file.Close();
  return plain;
}

// Where the backtick code that starts at i ends (its colon); npos when no
// code starts there.
size_t CodeEnd(std::string_view text, size_t i) {
  if (text[i] != '`' || i + 1 >= text.size() || text[i + 1] == '`') return std::string_view::npos;
  size_t end = i + 1;
  while (end < text.size() && IsBacktickCodeChar(text[end])) ++end;
  return end < text.size() && text[end] == ':' ? end : std::string_view::npos;
}

// The prompt's text with its text codes removed: what the caller reads,
// and so where its keys and its length are.
std::string VisiblePrompt(std::string_view prompt) {
  std::string visible;
  for (size_t i = 0; i < prompt.size(); ++i) {
    if (size_t end = CodeEnd(prompt, i); end != std::string_view::npos) {
      i = end;
    } else {
      visible.push_back(prompt[i]);
    }
  }
  return visible;
}

// The prompt without its first four visible characters (the keys and a
// blank), its text codes kept.
std::string ShownPrompt(std::string_view prompt) {
  size_t skipped = 0;
  std::string shown;
  for (size_t i = 0; i < prompt.size(); ++i) {
    if (size_t end = CodeEnd(prompt, i); end != std::string_view::npos) {
      shown.append(prompt.substr(i, end + 1 - i));
      i = end;
    } else if (skipped < 4) {
      ++skipped;
    } else {
      shown.push_back(prompt[i]);
    }
  }
  return shown;
}

enum class MoreAnswer { GoOn, Stop, NonStop };

MoreAnswer AskMore(const std::string& prompt) {
  std::string visible = VisiblePrompt(prompt);
  visible.resize(std::max<size_t>(visible.size(), 3), ' ');
  std::string keys = UpCaseText(visible.substr(0, 3));
  uint8_t kept = LocalAttr();
  Write("`A7:" + ShownPrompt(prompt));
  char key = 0;
  do {
    uint8_t typed = GetKey();
    if (typed == 0) {
      GetKey();
      continue;
    }
    key = typed == 13 ? keys[0] : UpCaseChar(static_cast<char>(typed));
  } while (key == 0 || keys.find(key) == std::string::npos);
  std::string erase = "`A" + std::to_string(kept) + ":";
  for (size_t i = 4; i < visible.size(); ++i) erase += "\b \b";
  Write(erase);
  if (key == keys[0]) return MoreAnswer::GoOn;
  if (key == keys[2]) return MoreAnswer::NonStop;
  return MoreAnswer::Stop;
}

// The end of an outermost display: abort watching off, typed-ahead keys
// thrown away.
void EndOutermost() {
  DoorState.AbortKeys.clear();
  DiscardPendingKeys();
  DoorState.DisplayActive = false;
}

// Waits until the caller has all of the display, unless a hot key comes.
void WaitShown(bool hotKeys) {
  FlushLine();
  while (OutputUnderWay()) {
    if (hotKeys && AbortRequested()) return;
    platform::LineAwaitOutput();
  }
}

}  // namespace

platform::File FindDisplayFile(const std::string& name) {
  platform::File file;
  if (name.find_first_of("\\/.") != std::string::npos) {
    OpenShown(file, platform::MapDosPath(name), false);
    return file;
  }
  bool found = false;
  for (const Attempt& attempt : kAttempts) {
    if (!AttemptMade(attempt.Condition, found)) continue;
    std::string path = Directory(attempt.Dir) + name + attempt.Extension;
    found = OpenShown(file, path, *attempt.Extension == '\0');
  }
  return file;
}

uint8_t DisplayFile(const std::string& name, const std::string& hotKeys, uint8_t paged) {
  bool nested = DoorState.DisplayActive;
  DoorState.DisplayActive = true;
  DoorState.DisplayMode = paged;
  platform::File file = FindDisplayFile(name);
  if (!file.IsOpen()) {
    DoorState.DisplayActive = nested;
    return kDisplayNotFound;
  }
  std::string prompt = GetText(kMorePromptText).substr(0, kPromptLimit);
  if (!nested) SetAbortKeys(hotKeys);
  // With fewer than two lines a page would be full before its first byte.
  uint16_t screenLines = DoorState.ExitInfo.ScreenLines;
  if (screenLines < 2) paged = 0;

  int column = 1, line = 1;
  std::string buffer;
  uint64_t offset = 0;
  bool atEnd = false;
  while (!(atEnd && buffer.empty()) && !(!hotKeys.empty() && AbortRequested())) {
    if (buffer.empty()) {
      std::array<uint8_t, kBlockSize> block;
      size_t got = 0;
      if (uint16_t err = file.ReadSomeAt(offset, block, got); err != platform::kNoError) {
        platform::RunError(err);
      }
      offset += got;
      atEnd = got < kBlockSize;
      buffer.assign(reinterpret_cast<const char*>(block.data()), got);
      if (buffer.empty()) continue;
    }
    if (paged == 0) {
      Write(buffer);
      buffer.clear();
      continue;
    }
    size_t i = 0;
    while (i < buffer.size() && line < screenLines) {
      if (column >= 80) {
        ++line;
        column = 0;
        continue;
      }
      switch (static_cast<uint8_t>(buffer[i++])) {
        case 7:
          break;
        case 8:
          if (column > 1) --column;
          break;
        case 10:
          ++line;
          break;
        case 12:
          line = column = 0;
          break;
        case 13:
          column = 1;
          break;
        default:
          ++column;
      }
    }
    Write(std::string_view(buffer).substr(0, i));
    buffer.erase(0, i);
    if (line < screenLines) continue;
    switch (AskMore(prompt)) {
      case MoreAnswer::GoOn:
        line = 1;
        break;
      case MoreAnswer::NonStop:
        paged = 0;
        break;
      case MoreAnswer::Stop:
        (void)file.Close();
        if (!nested) EndOutermost();
        return kDisplayStopped;
    }
  }
  (void)file.Close();
  if (nested) return kDisplayShown;
  uint8_t result = kDisplayShown;
  WaitShown(!hotKeys.empty());
  if (AbortRequested()) result = WaitForAbortKey();
  EndOutermost();
  return result;
}

uint8_t ShowDisplayFile(std::string_view name, std::string_view hotKeys, uint8_t paged) {
  if (DoorState.ShowDisplayFileHook == nullptr) return 1;
  return DoorState.ShowDisplayFileHook(std::string(name), std::string(hotKeys), paged);
}

}  // namespace kit
