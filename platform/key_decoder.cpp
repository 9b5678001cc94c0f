// The key decoder: one transition table for the terminal's byte sequences
// (xterm, vt220, Linux console and rxvt forms), small actions that emit PC
// key codes (the keys of the sequences from the shared key-sequence table),
// and what each state means when its sequence never completes.
#include "platform/key_decoder.h"

#include <string_view>

#include "platform/cp437.h"
#include "platform/key_sequences.h"
#include "platform/utf8.h"

namespace platform {

namespace {

// ---- PC key codes -------------------------------------------------------

// Modifier bits as xterm encodes them in a parameter (value - 1).
constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4, kMetaBit = 8;

// The PC scan code of ALT with a key of the main block, 0 for none.
uint8_t AltScanCode(uint8_t ch) {
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr uint8_t kRowStart[] = {16, 30, 44};
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
  for (int row = 0; row < 3; ++row) {
    if (size_t at = kRows[row].find(static_cast<char>(ch)); at != std::string_view::npos) {
      return static_cast<uint8_t>(kRowStart[row] + at);
    }
  }
  if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(120 + ch - '1');
  if (ch == '0') return 129;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return 0;
}

void EmitScan(std::string& keys, uint8_t scan) {
  keys += '\0';
  keys += static_cast<char>(scan);
}

void EmitExtended(KeyDecoder& d, std::string& keys, const ExtendedKey& key, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  if (d.Alt) bits |= kAltBit;
  uint8_t scan = (bits & (kAltBit | kMetaBit)) ? key.Alt
                 : (bits & kCtrlBit)           ? key.Ctrl
                 : (bits & kShiftBit)          ? key.Shift
                                               : key.Plain;
  EmitScan(keys, scan);
}

int Param(const KeyDecoder& d, int index, int fallback) {
  return index >= 0 && index < d.ParamCount ? d.Params[index] : fallback;
}

// ---- Actions ------------------------------------------------------------

using KeyAction = void (*)(KeyDecoder&, uint8_t, std::string&);

void EmitByte(KeyDecoder&, uint8_t b, std::string& keys) {
  keys += static_cast<char>(b);
}

// Terminals send DEL for the backspace key; the PC key is BS.
void EmitBackspace(KeyDecoder&, uint8_t, std::string& keys) {
  keys += '\b';
}

void EmitEscape(KeyDecoder&, uint8_t, std::string& keys) {
  keys += '\x1b';
}

// CTRL+@ (CTRL+Space) sends NUL, which as a key byte would start an extended
// key; the PC gives it as the extended key 3.
void EmitCtrlAt(KeyDecoder&, uint8_t, std::string& keys) {
  EmitScan(keys, 3);
}

void StartSequence(KeyDecoder& d, uint8_t, std::string&) {
  d.Alt = false;
  d.Foreign = false;
  d.ParamCount = 0;
  d.Params = {};
}

void SetAlt(KeyDecoder& d, uint8_t, std::string&) {
  d.Alt = true;
}

void EmitAlt(KeyDecoder&, uint8_t b, std::string& keys) {
  EmitScan(keys, AltScanCode(b));
}

// A byte with the high bit set that is no UTF-8: the terminal's meta bit.
void EmitMeta(KeyDecoder&, uint8_t b, std::string& keys) {
  if (uint8_t scan = AltScanCode(b & 0x7F); scan != 0) EmitScan(keys, scan);
}

void Digit(KeyDecoder& d, uint8_t b, std::string&) {
  if (d.ParamCount == 0) d.ParamCount = 1;
  if (d.ParamCount > static_cast<int>(d.Params.size())) return;
  int& p = d.Params[d.ParamCount - 1];
  if (p < 10000) p = p * 10 + (b - '0');
}

void NextParam(KeyDecoder& d, uint8_t, std::string&) {
  if (d.ParamCount == 0) d.ParamCount = 1;
  if (d.ParamCount <= static_cast<int>(d.Params.size())) ++d.ParamCount;
}

void MarkForeign(KeyDecoder& d, uint8_t, std::string&) {
  d.Foreign = true;
}

// A key of the shared table in the form and with the final byte (or
// number) of the sequence; false for none.
bool EmitTableKey(KeyDecoder& d, KeySequenceForm form, int code, int modifier, std::string& keys) {
  const ExtendedKey* key = FindKeySequence(form, code, KeyReader::Sysop);
  if (key == nullptr) return false;
  EmitExtended(d, keys, *key, modifier);
  return true;
}

// ESC [ ... final. Unknown sequences (F13, mouse, paste marks) are dropped
// rather than typed as text.
void CsiFinal(KeyDecoder& d, uint8_t b, std::string& keys) {
  if (d.Foreign || d.ParamCount > static_cast<int>(d.Params.size())) return;
  int modifier = Param(d, 1, 1);
  if (EmitTableKey(d, kCsiFinal, b, modifier, keys)) return;
  // rxvt marks CTRL with '^' (and '@'), SHIFT with '$'.
  if (b == '^' || b == '@') modifier = 1 + kCtrlBit;
  if (b == '$') modifier = 1 + kShiftBit;
  if (b != '~' && b != '^' && b != '$' && b != '@') return;
  EmitTableKey(d, kCsiNumbered, Param(d, 0, 0), modifier, keys);
}

// ESC [ [ A..E on the Linux console.
void LinuxFinal(KeyDecoder& d, uint8_t b, std::string& keys) {
  EmitTableKey(d, kLinuxFinal, b, 1, keys);
}

// ESC O final: cursor keys in application mode, F1-F4, the keypad. Old
// xterms put the modifier as the only parameter (ESC O 3 P).
void Ss3Final(KeyDecoder& d, uint8_t b, std::string& keys) {
  if (EmitTableKey(d, kSs3Final, b, Param(d, d.ParamCount - 1, 1), keys)) return;
  if (b == 'M') keys += '\r';
  if (b == 'X') keys += '=';
  if (b >= 'j' && b <= 'y') keys += "*+,-./0123456789"[b - 'j'];
}

// The sequence broke off: a lead byte on its own was the meta bit.
void Utf8Broken(KeyDecoder& d, std::string& keys) {
  if (d.Utf8.Taken == 1) EmitMeta(d, d.Utf8.Lead, keys);
  d.Utf8 = {};
}

// A byte with the high bit set, or one after it: a UTF-8 character as its
// CP437 byte; a byte that is no UTF-8 is the meta bit.
void Utf8Byte(KeyDecoder& d, uint8_t b, std::string& keys) {
  switch (FeedUtf8(d.Utf8, b)) {
    case Utf8Step::More:
      return;
    case Utf8Step::Char:
      if (int byte = UnicodeToCp437(d.Utf8.Code); byte >= 0) keys += static_cast<char>(byte);
      break;
    case Utf8Step::Malformed:
      EmitMeta(d, b, keys);
      break;
    case Utf8Step::BrokenOff:
      Utf8Broken(d, keys);
      d.State = KeyState::Ground;
      DecodeKeyByte(d, b, d.LastByteMs, keys);  // the byte starts afresh
      return;
  }
  d.State = KeyState::Ground;
}

// ---- The transition table ----------------------------------------------

struct KeyTransition {
  KeyState From;
  uint8_t First, Last;
  KeyAction Action;  // may be null
  KeyState To;
  bool Again;  // the byte is fed once more in the new state
};

using S = KeyState;

// First match wins; every state ends in a catch-all row.
constexpr KeyTransition kTransitions[] = {
    {S::Ground, 0x1B, 0x1B, StartSequence, S::Escape, false},
    {S::Ground, 0x7F, 0x7F, EmitBackspace, S::Ground, false},
    {S::Ground, 0x00, 0x00, EmitCtrlAt, S::Ground, false},
    {S::Ground, 0x00, 0x7F, EmitByte, S::Ground, false},
    {S::Ground, 0x80, 0xFF, Utf8Byte, S::Utf8, false},

    {S::Escape, 0x1B, 0x1B, SetAlt, S::MetaEscape, false},
    {S::Escape, '[', '[', nullptr, S::CsiStart, false},
    {S::Escape, 'O', 'O', nullptr, S::Ss3, false},
    {S::Escape, '0', '9', EmitAlt, S::Ground, false},
    {S::Escape, 'A', 'Z', EmitAlt, S::Ground, false},
    {S::Escape, 'a', 'z', EmitAlt, S::Ground, false},
    {S::Escape, '-', '-', EmitAlt, S::Ground, false},
    {S::Escape, '=', '=', EmitAlt, S::Ground, false},
    {S::Escape, 0x00, 0xFF, EmitEscape, S::Ground, true},

    {S::MetaEscape, '[', '[', nullptr, S::CsiStart, false},
    {S::MetaEscape, 'O', 'O', nullptr, S::Ss3, false},
    {S::MetaEscape, 0x00, 0xFF, EmitEscape, S::Escape, true},

    {S::CsiStart, '[', '[', nullptr, S::LinuxFn, false},
    {S::CsiStart, '0', '9', Digit, S::CsiParams, false},
    {S::CsiStart, ';', ';', NextParam, S::CsiParams, false},
    {S::CsiStart, 0x20, 0x3F, MarkForeign, S::CsiParams, false},
    {S::CsiStart, 0x40, 0x7E, CsiFinal, S::Ground, false},
    {S::CsiStart, 0x00, 0xFF, nullptr, S::Ground, true},

    {S::CsiParams, '0', '9', Digit, S::CsiParams, false},
    {S::CsiParams, ';', ';', NextParam, S::CsiParams, false},
    {S::CsiParams, 0x20, 0x3F, MarkForeign, S::CsiParams, false},
    {S::CsiParams, 0x40, 0x7E, CsiFinal, S::Ground, false},
    {S::CsiParams, 0x00, 0xFF, nullptr, S::Ground, true},

    {S::LinuxFn, 'A', 'E', LinuxFinal, S::Ground, false},
    {S::LinuxFn, 0x00, 0xFF, nullptr, S::Ground, true},

    {S::Ss3, '0', '9', Digit, S::Ss3, false},
    {S::Ss3, ';', ';', NextParam, S::Ss3, false},
    {S::Ss3, 0x40, 0x7E, Ss3Final, S::Ground, false},
    {S::Ss3, 0x00, 0xFF, nullptr, S::Ground, true},

    // The UTF-8 rule decides where a character ends (Utf8Byte).
    {S::Utf8, 0x00, 0xFF, Utf8Byte, S::Utf8, false},
};

// ---- What an incomplete sequence means once its time is up -------------

void ExpireEscape(KeyDecoder&, std::string& keys) {
  keys += '\x1b';
}
void ExpireMetaEscape(KeyDecoder&, std::string& keys) {
  keys += "\x1b\x1b";
}
void ExpireCsiStart(KeyDecoder&, std::string& keys) {
  keys += "\x1b[";
}
void ExpireSs3(KeyDecoder& d, std::string& keys) {
  if (d.ParamCount == 0) EmitScan(keys, AltScanCode('O'));
}
void ExpireUtf8(KeyDecoder& d, std::string& keys) {
  Utf8Broken(d, keys);
}

struct KeyTimeout {
  KeyState State;
  void (*Deliver)(KeyDecoder&, std::string&);  // null: the bytes are dropped
};

constexpr KeyTimeout kTimeouts[] = {
    {S::Escape, ExpireEscape},     {S::MetaEscape, ExpireMetaEscape},
    {S::CsiStart, ExpireCsiStart}, {S::CsiParams, nullptr},
    {S::LinuxFn, nullptr},         {S::Ss3, ExpireSs3},
    {S::Utf8, ExpireUtf8},
};

const KeyTransition& FindTransition(KeyState state, uint8_t byte) {
  for (const KeyTransition& t : kTransitions) {
    if (t.From == state && byte >= t.First && byte <= t.Last) return t;
  }
  // Not reached: every state ends in a catch-all row.
  static constexpr KeyTransition kDrop{S::Ground, 0x00, 0xFF, nullptr, S::Ground, false};
  return kDrop;
}

}  // namespace

void DecodeKeyByte(KeyDecoder& decoder, uint8_t byte, int64_t nowMs, std::string& keys) {
  decoder.LastByteMs = nowMs;
  while (true) {
    const KeyTransition& t = FindTransition(decoder.State, byte);
    decoder.State = t.To;  // an action may choose another
    if (t.Action != nullptr) t.Action(decoder, byte, keys);
    if (!t.Again) return;
  }
}

int64_t KeyDecoderDeadline(const KeyDecoder& decoder) {
  return decoder.State == KeyState::Ground ? -1 : decoder.LastByteMs + kLoneEscapeMs;
}

void ExpireKeyDecoder(KeyDecoder& decoder, int64_t nowMs, std::string& keys) {
  int64_t deadline = KeyDecoderDeadline(decoder);
  if (deadline < 0 || nowMs < deadline) return;
  for (const KeyTimeout& t : kTimeouts) {
    if (t.State == decoder.State && t.Deliver != nullptr) t.Deliver(decoder, keys);
  }
  decoder.State = KeyState::Ground;
}

}  // namespace platform
