// The line operations over platform/line_port: the driver check, the
// carrier rule for sending, draining and purging with the modem's break.
#include "kit/terminal/line.h"

#include <string>

#include "kit/bbs/door_state.h"
#include "platform/clock.h"
#include "platform/line_port.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/sysop_notice.h"

namespace kit {

namespace {

bool NoPort() {
  return DoorState.FossilPort == kNoPort;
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
  platform::LineSetting setting = platform::ChooseLineFromEnvironment(DoorState.FossilPort);
  if (!platform::OpenLinePort(setting)) DriverMissing(setting);
  platform::LineAskCharacterMode();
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
  return platform::LineReceiveByte();
}

void SetDtr(bool on) {
  if (NoPort()) return;
  platform::LineSetDtr(on);
}

void PurgeOutput() {
  if (NoPort()) return;
  platform::LinePurgeOutput();
  if (DoorState.SendBreakOnPurge && platform::LineCanSendBreak()) {
    platform::LineSetBreak(true);
    platform::Sleep(250);
    platform::LineSetBreak(false);
    platform::Sleep(250);
  }
}

bool ByteWaiting() {
  if (NoPort()) return false;
  return platform::LineByteWaiting();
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
  platform::LineQueueOutput(s);
}

void WaitOutputDrained() {
  if (NoPort()) return;
  platform::LineFlushOutput();
  while ((LineStatus() & (kOutputEmptyBit | kCarrierBit)) == kCarrierBit) {
    platform::LineAwaitOutput();
  }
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
