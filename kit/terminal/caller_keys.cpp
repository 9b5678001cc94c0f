// The caller-key decoder's transitions, all in FeedCallerByte; which
// sequence names which key comes from the shared key-sequence table.
#include "kit/terminal/caller_keys.h"

#include "platform/key_sequences.h"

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

// The key a sequence names for the caller, as its plain scan code; 0 = not
// a key. Modifiers are not looked at: the door knows no CTRL+cursor.
uint8_t SequenceScan(platform::KeySequenceForm form, int code) {
  const platform::ExtendedKey* key =
      platform::FindKeySequence(form, code, platform::KeyReader::Caller);
  return key != nullptr ? key->Plain : 0;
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

void FeedCallerByte(CallerKeyDecoder& decoder, uint8_t b, int64_t nowMs, std::string& keys) {
  decoder.LastByteMs = nowMs;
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
        decoder.Number = 0;
        decoder.PastNumber = false;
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
      if (uint8_t scan = SequenceScan(platform::kCsiFinal, b)) {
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
      if (uint8_t scan = b == '~' ? SequenceScan(platform::kCsiNumbered, decoder.Number)
                                  : SequenceScan(platform::kCsiFinal, b)) {
        Extended(keys, scan);
      }
      break;
    case CallerKeyStep::AfterEscO:
      if (uint8_t scan = SequenceScan(platform::kSs3Final, b)) {
        Extended(keys, scan);
      } else {
        keys += "\x1bO";
        keys.push_back(static_cast<char>(b));
      }
      break;
  }
  decoder.Step = CallerKeyStep::Ground;
}

int64_t CallerKeyDeadline(const CallerKeyDecoder& decoder) {
  switch (decoder.Step) {
    case CallerKeyStep::AfterNull:
      return decoder.LastByteMs;
    case CallerKeyStep::AfterEsc:
      return decoder.LastByteMs + kCallerEscapeMs;
    default:
      return -1;
  }
}

void ExpireCallerKeys(CallerKeyDecoder& decoder, int64_t nowMs, std::string& keys) {
  int64_t deadline = CallerKeyDeadline(decoder);
  if (deadline >= 0 && nowMs >= deadline) CallerBytesEnded(decoder, keys);
}

void CallerBytesEnded(CallerKeyDecoder& decoder, std::string& keys) {
  if (decoder.Step == CallerKeyStep::AfterEsc) keys.push_back(static_cast<char>(kEsc));
  if (decoder.Step == CallerKeyStep::AfterEscBracket) keys += "\x1b[";
  if (decoder.Step == CallerKeyStep::AfterEscO) keys += "\x1bO";
  decoder.Step = CallerKeyStep::Ground;
}

}  // namespace kit
