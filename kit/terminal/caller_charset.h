// The caller's character set: CP437 as BBS terminals have it, or UTF-8 for
// an ordinary terminal over telnet or SSH. For a UTF-8 caller the line's
// bytes are translated both ways; the local screen and every stored file
// stay CP437.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace kit {

enum class CallerCharset : uint8_t { Cp437, Utf8 };

struct CallerCharsetState {
  CallerCharset Charset = CallerCharset::Cp437;
  platform::Utf8Decoder Typed;
  int TypedReady = -1;  // the CP437 byte of a whole typed character not taken yet
};

// The caller's set, chosen at the call's start (charset_probe.h), and the
// character the caller is typing, which the line decodes.
extern CallerCharsetState Charset;
bool Utf8Caller();
// A UTF-8 caller is given ANSI rather than AVATAR, whose codes carry bytes
// that must not be translated: after every read of the drop file.
void KeepUtf8CallerOffAvatar();

// The PLEBISCAN_CHARSET setting: "cp437" (and unset), "utf8", "auto".
enum class CharsetSetting : uint8_t { Cp437, Utf8, Auto };

// Unknown values count as "cp437", today's bytes.
CharsetSetting CharsetSettingFromText(std::string_view text);
CharsetSetting CharsetSettingFromEnvironment();

// The bytes for a UTF-8 caller of CP437 text: every byte from 128 up as
// its glyph in UTF-8; control codes and ASCII (and so every ANSI sequence)
// as they are.
void AppendUtf8ForCaller(std::string& out, std::string_view cp437);

// One byte a UTF-8 caller typed: the CP437 byte once its character is
// whole, else -1 (more to come, or a character CP437 has no byte for).
int FeedTypedUtf8(CallerCharsetState& state, uint8_t b);

// The bytes that ask a terminal which set it shows: a line start, one
// two-byte UTF-8 character and a cursor position request. A UTF-8
// terminal answers column 2, a CP437 one column 3.
inline constexpr std::string_view kCharsetProbe = "\r\xC3\xA4\x1b[6n";
// What wipes the probe off the caller's line again.
inline constexpr std::string_view kCharsetProbeWipe = "\r\x1b[K";

// Reads a cursor position report ("ESC [ row ; column R") from bytes the
// caller sent; the column, or 0 when the bytes hold no whole report.
int ReportedColumn(std::string_view reply);

}  // namespace kit
