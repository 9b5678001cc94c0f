// The line operations over platform/line_port: the driver check, the
// carrier rule for sending, draining and purging with the modem's break.
#include "kit/terminal/line.h"

#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/caller_charset.h"
#include "platform/console_writer.h"
#include "platform/event_loop.h"
#include "platform/line_port.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/sysop_notice.h"

namespace kit {

bool LineInUse = false;

namespace {

bool NoPort() {
  return !LineInUse;
}

// Why as well, after the driver message: a door without a line often runs
// where nobody sees its screen.
void DriverMissing(const platform::LineSetting& setting) {
  std::string why = setting.Problem;
  if (why.empty()) {
    why = setting.Kind == platform::LineKind::Device
              ? setting.DevicePath + " cannot be opened as a line"
              : "the chosen line cannot be used";
  }
  platform::SysopNotice("Unable to initialize fossil driver!!");
  platform::SysopNotice("No line: " + why);
  platform::ConsoleWrite("\a\a\a");
  platform::EndProgram(0);
}

}  // namespace

void OpenLine() {
  if (NoPort()) return;
  platform::LineSetting setting =
      platform::ChooseLineFromEnvironment(DoorState.ComPort - 1, DoorState.DropFileLine);
  if (!platform::OpenLinePort(setting)) DriverMissing(setting);
  platform::LineAskCharacterMode();
}

void OpenLineIfRemote() {
  if (DoorState.LocalCall || DoorState.ExitInfo.UserName.empty()) return;
  // Without DORINFO1.DEF the port is COM0, which no line has.
  LineInUse = true;
  OpenLine();
}

void CloseLine() {
  if (NoPort()) return;
  platform::CloseLinePort();
}

uint16_t LineStatus() {
  if (NoPort() || !platform::LinePortOpen()) return 0;
  uint16_t status = 0;
  if (platform::LineByteWaiting()) status |= kByteWaitingBit;
  if (platform::LineOutputEmpty()) status |= kOutputEmptyBit;
  if (platform::LineCarrier()) status |= kCarrierBit;
  return status;
}

void SendByte(uint8_t b) {
  char c = static_cast<char>(b);
  SendString(std::string_view(&c, 1));
}

uint8_t ReceiveByte() {
  if (NoPort()) return 0;
  if (!Utf8Caller()) return platform::LineReceiveByte();
  if (!ByteWaiting()) return 0;
  auto b = static_cast<uint8_t>(Charset.TypedReady);
  Charset.TypedReady = -1;
  return b;
}

void SetDtr(bool on) {
  if (NoPort()) return;
  platform::LineSetDtr(on);
}

void PurgeOutput() {
  if (NoPort()) return;
  platform::LinePurgeOutput();
  if (DoorState.ModemRec.BreakOnPurge && platform::LineCanSendBreak()) {
    platform::LineSetBreak(true);
    platform::Sleep(250);
    platform::LineSetBreak(false);
    platform::Sleep(250);
  }
}

namespace {

// lineByte: whether the line has a byte for the next LineReceiveByte.
bool TypedByteWaiting(bool (*lineByte)()) {
  if (NoPort()) return false;
  if (!Utf8Caller()) return lineByte();
  // A UTF-8 caller's character is one CP437 byte once it is whole.
  CallerCharsetState& typed = Charset;
  while (typed.TypedReady < 0 && lineByte()) {
    typed.TypedReady = FeedTypedUtf8(typed, platform::LineReceiveByte());
  }
  return typed.TypedReady >= 0;
}

}  // namespace

bool ByteWaiting() {
  return TypedByteWaiting(platform::LineByteWaiting);
}

bool ByteTaken() {
  return TypedByteWaiting(platform::LineByteTaken);
}

// The carrier bit alone: asked on every poll, it must not read the line.
bool CarrierPresent() {
  if (NoPort() || !platform::LinePortOpen()) return false;
  return platform::LineCarrier();
}

void SendString(std::string_view s) {
  // The carrier is what the line last saw; a closed peer shows at the next
  // status or write, and the carrier watchdog ends the call.
  if (NoPort() || DoorState.LocalCall || s.empty()) return;
  if (!Utf8Caller()) {
    platform::LineQueueOutput(s);
    return;
  }
  static std::string translated;
  translated.clear();
  AppendUtf8ForCaller(translated, s);
  platform::LineQueueOutput(translated);
}

bool OutputUnderWay() {
  if (NoPort() || !platform::LinePortOpen()) return false;
  return !platform::LineOutputEmpty() && platform::LineCarrier();
}

void WaitOutputDrained() {
  if (NoPort()) return;
  platform::LineFlushOutput();
  while (OutputUnderWay()) platform::LineAwaitOutput();
}

void FlushLine() {
  if (NoPort()) return;
  platform::LineFlushOutput();
}

void EndOfChunk() {
  if (NoPort()) return;
  platform::LineEndOfChunk();
}

int LineWaitFd() {
  if (NoPort()) return -1;
  return platform::LineInputFd();
}

}  // namespace kit
