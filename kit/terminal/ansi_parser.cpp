// The ANSI parser. A sequence whole in the bytes is parsed in one go; one
// split across writes, or one that leaves the plain form, byte by byte
// with its state kept between calls. Both ways leave the same state.
#include "kit/terminal/ansi_parser.h"

#include <cstring>

#include "platform/byte_block.h"

namespace kit {

namespace {

constexpr uint8_t kEsc = 27;

AnsiSequence Sequence(const AnsiState& s, uint8_t command) {
  return AnsiSequence{command, s.AnsiParamCount, s.AnsiParams.data()};
}

// One byte of a sequence under way; true when it ends the sequence with
// its command.
bool ParseByte(AnsiState& s, uint8_t b) {
  if (b == kEsc) return false;  // a new sequence, parameters as they were
  if (b == '[') {
    // Parameters are cleared as they are started, not all at once.
    s.AnsiParamCount = 0;
    s.AnsiParams[1] = 0;
  } else if (b >= '0' && b <= '9') {
    if (s.AnsiParamCount == 0) s.AnsiParamCount = 1;
    if (s.AnsiParamCount > kAnsiMaxParams) return false;  // excess ignored
    int value = s.AnsiParams[s.AnsiParamCount] * 10 + (b - '0');
    if (value > 255) {
      s.AnsiInEscape = false;  // the sequence ends without effect
      return false;
    }
    s.AnsiParams[s.AnsiParamCount] = static_cast<uint8_t>(value);
  } else if (b == ';') {
    if (s.AnsiParamCount == 0) s.AnsiParamCount = 1;
    if (s.AnsiParamCount <= kAnsiMaxParams) ++s.AnsiParamCount;
    if (s.AnsiParamCount <= kAnsiMaxParams) s.AnsiParams[s.AnsiParamCount] = 0;
  } else {
    s.AnsiInEscape = false;
    if (s.AnsiParamCount > kAnsiMaxParams) s.AnsiParamCount = kAnsiMaxParams;
    return true;
  }
  return false;
}

// A whole "ESC [ parameters command" at the start of bytes, parsed with
// the byte parser's effect on the state; the number of bytes it took. 0
// when the sequence is not whole in bytes or leaves the plain form (a
// parameter over 255, too many, ESC or '[' inside): the byte parser then
// takes it from the ESC, which sets the state the same way again.
size_t WholeSequence(AnsiState& s, const uint8_t* bytes, size_t size, uint8_t& command) {
  if (size < 3 || bytes[1] != '[') return 0;
  // The parameter under way (1-based) and its value so far.
  int param = 1;
  unsigned value = 0;
  for (size_t i = 2; i < size; ++i) {
    unsigned b = bytes[i];
    if (unsigned digit = b - '0'; digit <= 9) {
      value = value * 10 + digit;
      if (value > 255) return 0;
    } else if (b == ';') {
      if (param == kAnsiMaxParams) return 0;
      s.AnsiParams[param++] = static_cast<uint8_t>(value);
      value = 0;
    } else if (b == kEsc || b == '[') {
      return 0;
    } else {
      // The last parameter, or the first one cleared as '[' does; none is
      // given without a digit or ';'.
      s.AnsiParams[param] = static_cast<uint8_t>(value);
      s.AnsiParamCount = static_cast<uint8_t>(i > 2 ? param : 0);
      command = static_cast<uint8_t>(b);
      return i + 1;
    }
  }
  return 0;
}

// The length of the text at the start of bytes, up to an ESC: a block at a
// time where the bytes reach a block's length, the last block ending with
// them.
size_t TextLength(const uint8_t* bytes, size_t size) {
  if (size < platform::kBlockBytes) {
    const void* esc = std::memchr(bytes, kEsc, size);
    return esc ? static_cast<size_t>(static_cast<const uint8_t*>(esc) - bytes) : size;
  }
  for (size_t block = 0;;
       block = std::min(block + platform::kBlockBytes, size - platform::kBlockBytes)) {
    size_t esc = platform::FirstMarked(platform::LoadBlock(bytes + block) == kEsc);
    if (esc < platform::kBlockBytes) return block + esc;
    if (block + platform::kBlockBytes == size) return size;
  }
}

}  // namespace

platform::ConsoleRun FeedAnsi(AnsiState& s, std::string_view text, AnsiExecutor& executor,
                              bool untilWrap) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t size = text.size();
  size_t at = 0;
  while (at < size) {
    uint8_t first = bytes[at];
    if (s.AnsiInEscape) {
      ++at;
      if (ParseByte(s, first)) executor.Execute(Sequence(s, first));
    } else if (first == kEsc) {
      uint8_t command = 0;
      size_t taken = WholeSequence(s, bytes + at, size - at, command);
      if (taken == 0) {
        s.AnsiInEscape = true;
        ++at;
      } else {
        at += taken;
        executor.Execute(Sequence(s, command));
      }
    } else {
      size_t length = TextLength(bytes + at, size - at);
      platform::ConsoleRun printed =
          executor.Print(std::string_view(text.data() + at, length), untilWrap);
      at += printed.Written;
      if (printed.Wrapped) return {at, true};
    }
  }
  return {at, false};
}

}  // namespace kit
