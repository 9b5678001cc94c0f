// The caller-key decoder's transitions, all in FeedCallerByte.
#include "kit/terminal/caller_keys.h"

namespace kit {

namespace {

constexpr uint8_t kEsc = 27;

void Extended(std::string& keys, uint8_t scan) {
  keys.push_back('\0');
  keys.push_back(static_cast<char>(scan));
}

// Single bytes that stand for an extended key; 0 = the byte itself.
uint8_t ControlKeyScan(uint8_t b) {
  switch (b) {
    case 1:        // ^A
      return 115;  // word left
    case 3:        // ^C
      return 81;   // page down
    case 6:        // ^F
      return 116;  // word right
    case 7:        // ^G
    case 127:      // DEL
      return 83;   // delete
    case 18:       // ^R
      return 73;   // page up
    case 22:       // ^V
      return 82;   // insert
    default:
      return 0;
  }
}

// The final byte of ESC [ x; 0 = not a key.
uint8_t CursorKeyScan(uint8_t x) {
  switch (x) {
    case 'A':
      return 72;  // up
    case 'B':
      return 80;  // down
    case 'C':
      return 77;  // right
    case 'D':
      return 75;  // left
    case 'H':
      return 71;  // home
    case 'K':
    case 'F':
      return 79;  // end
    default:
      return 0;
  }
}

// The final byte of ESC O x: cursor keys in keypad mode and F1 to F4.
uint8_t KeypadKeyScan(uint8_t x) {
  if (x >= 'P' && x <= 'S') return static_cast<uint8_t>(59 + (x - 'P'));
  return CursorKeyScan(x);
}

// ESC [ n ~ as VT220-style terminals (tmux, the Linux console) send their
// editing keys; 0 = not a key.
uint8_t TildeKeyScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return 71;  // home
    case 2:
      return 82;  // insert
    case 3:
      return 83;  // delete
    case 4:
    case 8:
      return 79;  // end
    case 5:
      return 73;  // page up
    case 6:
      return 81;  // page down
    default:
      return 0;
  }
}

bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}

// Only the first parameter names a key; the number stops growing past any
// key's, so a caller's endless digits cost nothing.
void AddParameterByte(CallerKeyDecoder& decoder, uint8_t b) {
  if (b == ';') {
    decoder.PastNumber = true;
  } else if (!decoder.PastNumber && decoder.Number < 100) {
    decoder.Number = decoder.Number * 10 + (b - '0');
  }
}

}  // namespace

void FeedCallerByte(CallerKeyDecoder& decoder, uint8_t b, std::string& keys) {
  switch (decoder.Step) {
    case CallerKeyStep::Ground:
      if (b == 0) {
        decoder.Step = CallerKeyStep::AfterNull;
      } else if (b == kEsc) {
        decoder.Step = CallerKeyStep::AfterEsc;
      } else if (uint8_t scan = ControlKeyScan(b)) {
        Extended(keys, scan);
      } else {
        keys.push_back(static_cast<char>(b));
      }
      return;
    case CallerKeyStep::AfterNull:
      Extended(keys, b);
      break;
    case CallerKeyStep::AfterEsc:
      if (b == '[') {
        decoder.Step = CallerKeyStep::AfterEscBracket;
        return;
      }
      if (b == 'O') {
        decoder.Step = CallerKeyStep::AfterEscO;
        return;
      }
      keys.push_back(static_cast<char>(kEsc));
      keys.push_back(static_cast<char>(b));
      break;
    case CallerKeyStep::AfterEscBracket:
      if (IsDigit(b) || b == ';') {
        decoder.Step = CallerKeyStep::InEscParameters;
        AddParameterByte(decoder, b);
        return;
      }
      if (uint8_t scan = CursorKeyScan(b)) {
        Extended(keys, scan);
      } else {
        keys += "\x1b[";
        keys.push_back(static_cast<char>(b));
      }
      break;
    case CallerKeyStep::InEscParameters:
      if (IsDigit(b) || b == ';') {
        AddParameterByte(decoder, b);
        return;
      }
      // A sequence that is no key is dropped whole: its ESC would end the door's menus.
      if (uint8_t scan = b == '~' ? TildeKeyScan(decoder.Number) : CursorKeyScan(b)) {
        Extended(keys, scan);
      }
      break;
    case CallerKeyStep::AfterEscO:
      if (uint8_t scan = KeypadKeyScan(b)) {
        Extended(keys, scan);
      } else {
        keys += "\x1bO";
        keys.push_back(static_cast<char>(b));
      }
      break;
  }
  decoder.Step = CallerKeyStep::Ground;
}

void CallerBytesEnded(CallerKeyDecoder& decoder, std::string& keys) {
  if (decoder.Step == CallerKeyStep::AfterEsc) keys.push_back(static_cast<char>(kEsc));
  if (decoder.Step == CallerKeyStep::AfterEscBracket) keys += "\x1b[";
  if (decoder.Step == CallerKeyStep::AfterEscO) keys += "\x1bO";
  decoder.Step = CallerKeyStep::Ground;
}

}  // namespace kit
