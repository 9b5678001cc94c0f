// Asking the caller's terminal which character set it shows, at the
// call's start.
#include "kit/terminal/charset_probe.h"

#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/caller_charset.h"
#include "kit/terminal/line.h"
#include "platform/clock.h"
#include "platform/event_loop.h"

namespace kit {

namespace {

// How long a terminal may take to answer the probe.
constexpr int64_t kProbeReplyMs = 2000;

// The probe's answer, up to its final "R" or until the wait runs out.
std::string ReadProbeReply() {
  std::string reply;
  int64_t deadline = platform::NowMs() + kProbeReplyMs;
  while (CarrierPresent()) {
    while (ByteWaiting()) {
      reply.push_back(static_cast<char>(ReceiveByte()));
      if (reply.back() == 'R' && ReportedColumn(reply) > 0) return reply;
    }
    int64_t left = deadline - platform::NowMs();
    int fd = LineWaitFd();
    if (left <= 0 || fd < 0) break;
    platform::WaitForInput({&fd, 1}, static_cast<int>(left));
  }
  return reply;
}

CallerCharset AskTerminal() {
  SendString(kCharsetProbe);
  FlushLine();
  int column = ReportedColumn(ReadProbeReply());
  SendString(kCharsetProbeWipe);
  return column == 2 ? CallerCharset::Utf8 : CallerCharset::Cp437;
}

}  // namespace

void ChooseCallerCharset() {
  CallerCharsetState& state = Charset;
  state = CallerCharsetState{};
  switch (CharsetSettingFromEnvironment()) {
    case CharsetSetting::Cp437:
      break;
    case CharsetSetting::Utf8:
      state.Charset = CallerCharset::Utf8;
      break;
    case CharsetSetting::Auto:
      if (!DoorState.LocalCall && DoorState.AnsiOn) state.Charset = AskTerminal();
      break;
  }
  KeepUtf8CallerOffAvatar();
}

}  // namespace kit
