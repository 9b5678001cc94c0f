// The parser of AVATAR/0+ sequences: when the bytes collected make a whole
// sequence, what it asks of a screen (handed to an executor: the local
// screen, or a test's record) and what the caller's terminal is sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

enum class AvatarParse { Incomplete, Complete, NotACommand };

// Whether the bytes collected so far (starting with FF, ^V or ^Y) make a
// whole AVATAR sequence.
AvatarParse ParseAvatar(std::string_view pending);

// A byte that starts an AVATAR sequence.
bool StartsAvatarCode(uint8_t b);

// What the commands do to a screen. Positions are 1-based in the window;
// areas start at the cursor.
class AvatarExecutor {
 public:
  virtual ~AvatarExecutor() = default;
  // ^L: the screen cleared in cyan (3).
  virtual void ClearScreen() = 0;
  // ^Y: a character count times.
  virtual void RepeatCharacter(uint8_t ch, int count) = 0;
  // ^V ^A; blink (^V ^B) sets bit 7 of the current colour.
  virtual void SetColour(uint8_t attr) = 0;
  virtual void Blink() = 0;
  // ^V ^C .. ^V ^F: one cell up, down, left or right.
  virtual void StepCursor(int dx, int dy) = 0;
  virtual void ClearToEndOfLine() = 0;
  virtual void MoveCursor(int column, int row) = 0;
  // On with ^V ^I; every command but ^V ^I and ^V ^Y turns it off.
  virtual void SetInsertMode(bool on) = 0;
  // ^V ^J (up) and ^V ^K (down): the area scrolled by lines, 0 clears it.
  virtual void ScrollArea(bool up, int lines, int top, int left, int bottom, int right) = 0;
  // ^V ^L (blanks) and ^V ^M: rows by columns of one character, in attr,
  // which becomes the current colour.
  virtual void FillArea(uint8_t attr, uint8_t ch, int rows, int columns) = 0;
  virtual void DeleteCharacter() = 0;
  // ^V ^Y: a pattern written times over.
  virtual void RepeatPattern(std::string_view pattern, int times) = 0;
};

// A whole sequence (ParseAvatar said Complete) carried out by the executor.
void ExecuteAvatar(std::string_view sequence, AvatarExecutor& executor);

// What the caller is sent for a whole sequence: the sequence itself (^V ^L
// without its colour's blink bit), ^L after the colour it clears in, and
// nothing for a pattern (its copies are sent).
std::string AvatarForCaller(std::string_view sequence);

}  // namespace kit
