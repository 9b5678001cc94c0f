// Fuzz targets of the byte interpreters: the whole output pipeline, the
// avatar stage, the text codes, the local ANSI interpreter (whose run
// writes must show what byte-by-byte writes show), the caller's keys, the
// caller's character set, the telnet layer and the local key decoder. Each
// must end, in bounded memory, for any input.
#include <algorithm>
#include <string>
#include <string_view>

#include "kit/bbs/door_state.h"
#include "kit/terminal/avatar_stage.h"
#include "kit/terminal/caller_charset.h"
#include "kit/terminal/caller_keys.h"
#include "kit/terminal/local_ansi.h"
#include "kit/terminal/services.h"
#include "kit/terminal/text_codes.h"
#include "platform/key_decoder.h"
#include "platform/line_telnet.h"
#include "platform/local_screen.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/fuzz_targets.h"

namespace fuzz {

namespace {

std::string_view Text(std::span<const uint8_t> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// Write statements of lengths the input chooses, for a caller it chooses.
void OutputPipeline(std::span<const uint8_t> input) {
  StartLocalKit(static_cast<Caller>(Choice(input, 3)));
  UntilProgramEnds(
      [](std::span<const uint8_t> bytes) {
        for (size_t at = 0; at < bytes.size();) {
          size_t n = std::min(bytes.size() - at, static_cast<size_t>(bytes[at] % 200 + 1));
          kit::Write(Text(bytes.subspan(at, n)));
          at += n;
        }
      },
      input);
}

void AvatarStage(std::span<const uint8_t> input) {
  StartLocalKit(Caller::Avatar);
  for (size_t n = 1; n <= input.size(); ++n) kit::ParseAvatar(Text(input.first(n)));
  UntilProgramEnds(
      [](std::span<const uint8_t> bytes) {
        for (uint8_t b : bytes) Require(kit::AvatarStage(b, kit::Write).size() <= 2);
      },
      input);
}

void TextCodes(std::span<const uint8_t> input) {
  StartLocalKit(static_cast<Caller>(Choice(input, 3)));
  UntilProgramEnds(
      [](std::span<const uint8_t> bytes) {
        kit::TextCodeState codes;
        for (uint8_t b : bytes) Require(kit::ExpandTextCode(codes, b).Text.size() <= 512);
      },
      input);
}

namespace {

struct ScreenShot {
  platform::LocalScreen Screen;
  uint8_t RemoteAttr;
  bool operator==(const ScreenShot& other) const {
    const platform::LocalScreen& a = Screen;
    const platform::LocalScreen& b = other.Screen;
    return a.Cells == b.Cells && a.CursorX == b.CursorX && a.CursorY == b.CursorY &&
           a.TextAttr == b.TextAttr && RemoteAttr == other.RemoteAttr;
  }
};

ScreenShot Shot() {
  return ScreenShot{platform::Screen, kit::DoorState.RemoteAttr};
}

}  // namespace

void LocalAnsi(std::span<const uint8_t> input) {
  bool insert = Choice(input, 2) == 1;
  StartLocalKit(Caller::Ansi);
  kit::DoorState.AvatarInsertMode = insert;
  for (uint8_t b : input) kit::LocalPutChar(b);
  ScreenShot byBytes = Shot();

  StartLocalKit(Caller::Ansi);
  kit::DoorState.AvatarInsertMode = insert;
  // Runs of lengths the input itself chooses.
  for (size_t at = 0; at < input.size();) {
    size_t n = std::min(input.size() - at, static_cast<size_t>(input[at] % 97 + 1));
    kit::LocalWrite(Text(input.subspan(at, n)));
    at += n;
  }
  Require(Shot() == byBytes);
}

void CallerKeys(std::span<const uint8_t> input) {
  unsigned endEvery = Choice(input, 16) + 1;
  kit::CallerKeyDecoder decoder;
  std::string keys;
  for (size_t i = 0; i < input.size(); ++i) {
    kit::FeedCallerByte(decoder, input[i], static_cast<int64_t>(i), keys);
    if (i % endEvery == 0) kit::CallerBytesEnded(decoder, keys);
  }
  kit::CallerBytesEnded(decoder, keys);
  Require(decoder.Step == kit::CallerKeyStep::Ground);
  Require(keys.size() <= 3 * input.size());
}

// What a UTF-8 caller types is CP437 again, and the door's CP437 text sent
// as UTF-8 reads back as the same bytes; a cursor report is any column.
void CallerCharset(std::span<const uint8_t> input) {
  kit::CallerCharsetState typed;
  for (uint8_t b : input) Require(kit::FeedTypedUtf8(typed, b) <= 255);
  std::string utf8;
  kit::AppendUtf8ForCaller(utf8, Text(input));
  Require(utf8.size() <= 3 * input.size());
  kit::CallerCharsetState back;
  std::string cp437;
  for (char c : utf8) {
    if (int b = kit::FeedTypedUtf8(back, static_cast<uint8_t>(c)); b >= 0) {
      cp437.push_back(static_cast<char>(b));
    }
  }
  Require(cp437 == Text(input));
  kit::ReportedColumn(Text(input));
}

void Telnet(std::span<const uint8_t> input) {
  size_t piece = Choice(input, 64) + 1;
  platform::TelnetLink link;
  platform::StartTelnet(link);
  std::string data, wire;
  for (size_t at = 0; at < input.size(); at += piece) {
    platform::TelnetReceive(link, Text(input.subspan(at, std::min(piece, input.size() - at))), data,
                            wire);
  }
  Require(data.size() <= input.size());
  std::string sent;
  platform::TelnetSend(link, Text(input), sent);
  Require(sent.size() <= 2 * input.size());
  platform::StopTelnet(link);
}

void KeyDecoder(std::span<const uint8_t> input) {
  platform::KeyDecoder decoder;
  std::string keys;
  int64_t now = 0;
  for (uint8_t b : input) {
    // Bytes above 0xF0 also stand for a pause before the next byte.
    if (b > 0xF0) now += (b - 0xF0) * 20;
    if (int64_t deadline = platform::KeyDecoderDeadline(decoder);
        deadline >= 0 && now >= deadline) {
      platform::ExpireKeyDecoder(decoder, now, keys);
    }
    platform::DecodeKeyByte(decoder, b, now, keys);
  }
  if (int64_t deadline = platform::KeyDecoderDeadline(decoder); deadline >= 0) {
    platform::ExpireKeyDecoder(decoder, deadline, keys);
  }
  Require(platform::KeyDecoderDeadline(decoder) < 0);
  Require(keys.size() <= 8 * (input.size() + 1));
}

}  // namespace fuzz
