// AVATAR/0+ sequences: their lengths, and each command's fields handed to
// the executor.
#include "kit/terminal/avatar_parser.h"

#include <array>

namespace kit {

namespace {

// Recognises AVATAR commands and carries them out on an executor. ParseAvatar judges the bytes
// gathered so far: a whole command, the start of one, or none. ExecuteAvatar and AvatarForCaller
// then take one whole command; they index its bytes without checking the length, so only a
// sequence found Complete may reach them. No state is kept here between calls.
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kLead = 22;    // ^V
constexpr uint8_t kRepeat = 25;  // ^Y

// Length of each ^V command by its second byte; 0 = no command, kPattern =
// ^V ^Y, whose length is in its third byte.
constexpr int kPattern = -1;
// The two lead bytes count too: ^V 8 with its two coordinates is 4 long.
constexpr std::array<int, 26> kLeadLength = {
    0, 3, 2, 2, 2, 2, 2, 2, 4, 2, 7,        7, 5, 6, 2,  // 0-14
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kPattern,              // 15-25
};

uint8_t At(std::string_view s, size_t i) {
  return static_cast<uint8_t>(s[i]);
}

}  // namespace

AvatarParse ParseAvatar(std::string_view pending) {
  if (pending.empty()) return AvatarParse::Incomplete;
  switch (At(pending, 0)) {
    case kFormFeed:
      return AvatarParse::Complete;
    case kRepeat:
      return pending.size() >= 3 ? AvatarParse::Complete : AvatarParse::Incomplete;
    case kLead:
      break;
    default:
      return AvatarParse::NotACommand;
  }
  if (pending.size() < 2) return AvatarParse::Incomplete;
  uint8_t command = At(pending, 1);
  int length = command < kLeadLength.size() ? kLeadLength[command] : 0;
  if (length == 0) return AvatarParse::NotACommand;
  if (length == kPattern) {
    if (pending.size() < 3) return AvatarParse::Incomplete;
    // ^V, ^Y, the pattern's length, the pattern, the repeat count: a pattern of 2 makes 6 bytes.
    length = At(pending, 2) + 4;
  }
  return static_cast<int>(pending.size()) >= length ? AvatarParse::Complete
                                                    : AvatarParse::Incomplete;
}

bool StartsAvatarCode(uint8_t b) {
  return b == kFormFeed || b == kLead || b == kRepeat;
}

void ExecuteAvatar(std::string_view seq, AvatarExecutor& executor) {
  uint8_t first = At(seq, 0);
  if (first == kFormFeed) {
    executor.ClearScreen();
    executor.SetInsertMode(false);
    return;
  }
  if (first == kRepeat) {
    executor.RepeatCharacter(At(seq, 1), At(seq, 2));
    return;
  }
  uint8_t command = At(seq, 1);
  // Insert mode ends with the next ^V command other than a pattern; a plain ^Y repeat has returned
  // above and leaves it on too.
  if (command != 9 && command != kRepeat) executor.SetInsertMode(false);
  switch (command) {
    case 1:
      executor.SetColour(At(seq, 2) & 0x7F);
      break;
    case 2:
      executor.Blink();
      break;
    case 3:
      executor.StepCursor(0, -1);
      break;
    case 4:
      executor.StepCursor(0, 1);
      break;
    case 5:
      executor.StepCursor(-1, 0);
      break;
    case 6:
      executor.StepCursor(1, 0);
      break;
    case 7:
      executor.ClearToEndOfLine();
      break;
    case 8:
      // The sequence has the row before the column; the call takes the column first.
      executor.MoveCursor(At(seq, 3), At(seq, 2));
      break;
    case 9:
      executor.SetInsertMode(true);
      break;
    case 10:
    case 11:
      executor.ScrollArea(command == 10, At(seq, 2), At(seq, 3), At(seq, 4), At(seq, 5),
                          At(seq, 6));
      break;
    case 12:
      executor.FillArea(At(seq, 2) & 0x7F, ' ', At(seq, 3), At(seq, 4));
      break;
    case 13:
      executor.FillArea(At(seq, 2), At(seq, 3), At(seq, 4), At(seq, 5));
      break;
    case 14:
      executor.DeleteCharacter();
      break;
    case kRepeat:
      // The count is read from the last byte, so seq must end where the command does.
      executor.RepeatPattern(seq.substr(3, At(seq, 2)), At(seq, seq.size() - 1));
      break;
  }
}

std::string AvatarForCaller(std::string_view seq) {
  uint8_t first = At(seq, 0);
  // Colour 3 is set (^V 1 3) ahead of the form feed itself.
  if (first == kFormFeed) return std::string{static_cast<char>(kLead), 1, 3} + std::string(seq);
  // A pattern gives an empty text, so none of its bytes are passed on.
  if (first == kLead && At(seq, 1) == kRepeat) return {};
  std::string bytes(seq);
  // Bit 7 of the attribute is dropped, as ExecuteAvatar does for this command, so both get the
  // same colour.
  if (first == kLead && At(seq, 1) == 12) bytes[2] = static_cast<char>(At(seq, 2) & 0x7F);
  return bytes;
}

}  // namespace kit
