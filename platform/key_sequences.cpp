// The key-sequence table.
#include "platform/key_sequences.h"

namespace platform {

namespace {

constexpr ExtendedKey kUp{72, 72, 141, 152};
constexpr ExtendedKey kDown{80, 80, 145, 160};
constexpr ExtendedKey kRight{77, 77, 116, 157};
constexpr ExtendedKey kLeft{75, 75, 115, 155};
constexpr ExtendedKey kHome{71, 71, 119, 151};
constexpr ExtendedKey kEnd{79, 79, 117, 159};
constexpr ExtendedKey kPgUp{73, 73, 132, 153};
constexpr ExtendedKey kPgDn{81, 81, 118, 161};
constexpr ExtendedKey kIns{82, 82, 146, 162};
constexpr ExtendedKey kDel{83, 83, 147, 163};
constexpr ExtendedKey kF11{133, 135, 137, 139};
constexpr ExtendedKey kF12{134, 136, 138, 140};
constexpr ExtendedKey kShiftTab{15, 15, 15, 15};

constexpr ExtendedKey FunctionKey(int n) {  // F1..F10
  return ExtendedKey{static_cast<uint8_t>(58 + n), static_cast<uint8_t>(83 + n),
                     static_cast<uint8_t>(93 + n), static_cast<uint8_t>(103 + n)};
}

struct KeySequence {
  int Code;  // the final byte, or the number of ESC [ number ~
  ExtendedKey Key;
  uint8_t SysopForms;   // the forms in which it names the key for the sysop
  uint8_t CallerForms;  // ... and for the caller
};

constexpr uint8_t kFinals = kCsiFinal | kSs3Final;

constexpr KeySequence kSequences[] = {
    // Cursor and editing keys by their final byte (xterm, ANSI).
    {'A', kUp, kFinals, kFinals},
    {'B', kDown, kFinals, kFinals},
    {'C', kRight, kFinals, kFinals},
    {'D', kLeft, kFinals, kFinals},
    {'H', kHome, kFinals, kFinals},
    {'F', kEnd, kFinals, kFinals},
    {'K', kEnd, 0, kFinals},  // ANSI-BBS terminals' End
    {'Z', kShiftTab, kCsiFinal, 0},
    // F1-F4: ESC O P..S, and ESC [ 1 ; modifier P..S from xterm.
    {'P', FunctionKey(1), kFinals, kSs3Final},
    {'Q', FunctionKey(2), kFinals, kSs3Final},
    {'R', FunctionKey(3), kFinals, kSs3Final},
    {'S', FunctionKey(4), kFinals, kSs3Final},
    // The Linux console's F1-F5.
    {'A', FunctionKey(1), kLinuxFinal, 0},
    {'B', FunctionKey(2), kLinuxFinal, 0},
    {'C', FunctionKey(3), kLinuxFinal, 0},
    {'D', FunctionKey(4), kLinuxFinal, 0},
    {'E', FunctionKey(5), kLinuxFinal, 0},
    // vt220 numbered keys (Linux console, xterm, rxvt, tmux).
    {1, kHome, kCsiNumbered, kCsiNumbered},
    {2, kIns, kCsiNumbered, kCsiNumbered},
    {3, kDel, kCsiNumbered, kCsiNumbered},
    {4, kEnd, kCsiNumbered, kCsiNumbered},
    {5, kPgUp, kCsiNumbered, kCsiNumbered},
    {6, kPgDn, kCsiNumbered, kCsiNumbered},
    {7, kHome, kCsiNumbered, kCsiNumbered},
    {8, kEnd, kCsiNumbered, kCsiNumbered},
    {11, FunctionKey(1), kCsiNumbered, 0},
    {12, FunctionKey(2), kCsiNumbered, 0},
    {13, FunctionKey(3), kCsiNumbered, 0},
    {14, FunctionKey(4), kCsiNumbered, 0},
    {15, FunctionKey(5), kCsiNumbered, 0},
    {17, FunctionKey(6), kCsiNumbered, 0},
    {18, FunctionKey(7), kCsiNumbered, 0},
    {19, FunctionKey(8), kCsiNumbered, 0},
    {20, FunctionKey(9), kCsiNumbered, 0},
    {21, FunctionKey(10), kCsiNumbered, 0},
    {23, kF11, kCsiNumbered, 0},
    {24, kF12, kCsiNumbered, 0},
};

}  // namespace

const ExtendedKey* FindKeySequence(KeySequenceForm form, int code, KeyReader reader) {
  for (const KeySequence& s : kSequences) {
    uint8_t forms = reader == KeyReader::Sysop ? s.SysopForms : s.CallerForms;
    if (s.Code == code && (forms & form) != 0) return &s.Key;
  }
  return nullptr;
}

}  // namespace platform
