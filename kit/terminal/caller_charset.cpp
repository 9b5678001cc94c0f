// CP437 to UTF-8 for what the caller is sent, UTF-8 to CP437 for what the
// caller types.
#include "kit/terminal/caller_charset.h"

#include <array>
#include <cstring>

#include "kit/bbs/door_state.h"
#include "kit/bbs/text_format.h"
#include "platform/cp437.h"
#include "platform/environment.h"
#include "platform/utf8.h"

namespace kit {

// Outgoing CP437 text is turned into UTF-8 through a table of 128 ready-made strings, while typed
// bytes pass one at a time through the decoder kept in the caller's state, so a character may span
// calls. ChooseCallerCharset resets and fills the shared state here from the environment setting
// or, for "auto", from the column read out of the terminal's reply. AVATAR is switched off after
// that choice, since the check depends on it.
CallerCharsetState Charset;

namespace {

std::array<std::string, 128> HighGlyphs() {
  std::array<std::string, 128> glyphs;
  for (int b = 128; b < 256; ++b) {
    platform::AppendUtf8(glyphs[b - 128], platform::Cp437ToUnicode(static_cast<uint8_t>(b)));
  }
  return glyphs;
}

}  // namespace

bool Utf8Caller() {
  return Charset.Charset == CallerCharset::Utf8;
}

void KeepUtf8CallerOffAvatar() {
  if (Utf8Caller()) DoorState.AvatarOn = false;
}

CharsetSetting CharsetSettingFromText(std::string_view text) {
  if (text == "utf8") return CharsetSetting::Utf8;
  if (text == "auto") return CharsetSetting::Auto;
  return CharsetSetting::Cp437;
}

CharsetSetting CharsetSettingFromEnvironment() {
  return CharsetSettingFromText(platform::EnvironmentValue("PLEBISCAN_CHARSET"));
}

void AppendUtf8ForCaller(std::string& out, std::string_view cp437) {
  static const std::array<std::string, 128> glyphs = HighGlyphs();
  while (!cp437.empty()) {
    // ASCII goes as it is, eight bytes at a time while none is high.
    size_t ascii = 0;
    // Bit 7 of each byte is tested at once. With 12 ASCII bytes before a high one, this loop stops
    // at 8 and the bytewise loop below goes on to 12.
    for (uint64_t word; ascii + 8 <= cp437.size(); ascii += 8) {
      std::memcpy(&word, cp437.data() + ascii, 8);
      if (word & 0x8080808080808080) break;
    }
    while (ascii < cp437.size() && static_cast<uint8_t>(cp437[ascii]) < 128) ++ascii;
    out.append(cp437.data(), ascii);
    cp437.remove_prefix(ascii);
    if (!cp437.empty()) {
      out += glyphs[static_cast<uint8_t>(cp437.front()) - 128];
      cp437.remove_prefix(1);
    }
  }
}

int FeedTypedUtf8(CallerCharsetState& state, uint8_t b) {
  // Malformed bytes and a character broken off are dropped.
  platform::Utf8Step step = platform::FeedUtf8(state.Typed, b);
  // The byte that broke a character off may itself start the next one, so it is fed again.
  if (step == platform::Utf8Step::BrokenOff) step = platform::FeedUtf8(state.Typed, b);
  if (step != platform::Utf8Step::Char) return -1;
  char32_t ch = state.Typed.Code;
  return ch < 0x80 ? static_cast<int>(ch) : platform::UnicodeToCp437(ch);
}

int ReportedColumn(std::string_view reply) {
  size_t start = reply.rfind("\x1b[");
  if (start == std::string_view::npos || !reply.ends_with('R')) return 0;
  // The 3 taken off are ESC, [ and the final R: ESC [1;2R leaves "1;2", column 2.
  std::string_view report = reply.substr(start + 2, reply.size() - start - 3);
  size_t semicolon = report.find(';');
  int64_t row = 0, column = 0;
  if (semicolon == std::string_view::npos || !ParseInteger(report.substr(0, semicolon), row) ||
      !ParseInteger(report.substr(semicolon + 1), column) || column < 1 || column > 999) {
    return 0;
  }
  return static_cast<int>(column);
}

}  // namespace kit
