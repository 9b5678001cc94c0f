// The local keyboard: raw mode on the sysop's terminal (given back at every
// end), bytes read as they arrive and decoded into PC key codes.
#include "platform/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/event_loop.h"
#include "platform/key_decoder.h"
#include "platform/program_exit.h"
#include "platform/termination_signals.h"
#include "platform/watch_socket.h"

namespace platform {

namespace {

struct LocalKeyboardState {
  int Fd = -1;
  bool Raw = false;  // the terminal is in raw mode now
  termios Saved{};   // its mode before
  KeyDecoder Decoder;
  std::string Keys;    // decoded from the terminal, not yet read
  std::string Queued;  // queued by QueueLocalKeys, read first
  bool KeepBytes = false;
  std::string Bytes;  // as they came, while KeepBytes
};

LocalKeyboardState Keyboard;

// Async-signal-safe: also called from the fatal-signal handler.
void RestoreMode() {
  if (Keyboard.Raw) {
    tcsetattr(Keyboard.Fd, TCSANOW, &Keyboard.Saved);
    Keyboard.Raw = false;
  }
}

bool EnterRawMode() {
  termios raw = Keyboard.Saved;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(Keyboard.Fd, TCSANOW, &raw) != 0) return false;
  Keyboard.Raw = true;
  return true;
}

// The terminal went away (EOF, EIO): stop polling it, so that no wait
// returns at once forever.
void LoseKeyboard() {
  RestoreMode();
  Keyboard.Fd = -1;
  Keyboard.Decoder = KeyDecoder{};
}

// Reads and decodes whatever the terminal has sent, without waiting; ready:
// a poll has just found input there.
void ReadTerminal(bool ready) {
  while (Keyboard.Fd >= 0) {
    if (!ready && (ReadyNow(Keyboard.Fd, POLLIN) & (POLLIN | POLLHUP | POLLERR)) == 0) break;
    ready = false;
    uint8_t bytes[256];
    ssize_t n = read(Keyboard.Fd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      LoseKeyboard();
      break;
    }
    if (Keyboard.KeepBytes) {
      Keyboard.Bytes.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    } else {
      int64_t now = NowMs();
      for (ssize_t i = 0; i < n; ++i) DecodeKeyByte(Keyboard.Decoder, bytes[i], now, Keyboard.Keys);
      ForgetKeyWatcher();  // a program these keys start is this terminal's
    }
    // A read that leaves room took all there was; what comes after it is
    // for the next look.
    if (static_cast<size_t>(n) < sizeof bytes) break;
  }
  ExpireKeyDecoder(Keyboard.Decoder, NowMs(), Keyboard.Keys);
}

// The standing source's handler: the wait's poll found input.
void ReadReadyTerminal() {
  ReadTerminal(true);
}

// The keyboard as a standing source of every wait: its bytes are read as
// they come (not while a program has the terminal), and a lone ESC is
// delivered on time.
int WatchedFd() {
  return Keyboard.Raw ? Keyboard.Fd : -1;
}

int64_t LoneKeyDue() {
  int ms = LocalKeyWaitMs(-1);
  return ms < 0 ? -1 : NowMs() + ms;
}

void DeliverLoneKey() {
  ExpireKeyDecoder(Keyboard.Decoder, NowMs(), Keyboard.Keys);
}

uint8_t TakeFirst(std::string& keys) {
  auto key = static_cast<uint8_t>(keys.front());
  keys.erase(0, 1);
  return key;
}

// A watcher's keys that came while the door did not wait.
void ReadWatchers() {
  if (WatchersAttached()) ServeWatchEvents();
}

}  // namespace

bool OpenLocalKeyboard(int fd) {
  CloseLocalKeyboard();
  // Fails on anything but a terminal.
  if (tcgetattr(fd, &Keyboard.Saved) != 0) return false;
  Keyboard.Fd = fd;
  if (!EnterRawMode()) {
    Keyboard.Fd = -1;
    return false;
  }
  AddRestoreHook(RestoreMode);
  RestoreTerminalOnSignals(RestoreMode);
  AddWaitSource(WaitSource{WatchedFd, ReadReadyTerminal, LoneKeyDue, DeliverLoneKey});
  return true;
}

void CloseLocalKeyboard() {
  RestoreMode();
  Keyboard.Fd = -1;
  Keyboard.Decoder = KeyDecoder{};
  Keyboard.Keys.clear();
}

void SuspendLocalKeyboard() {
  RestoreMode();
}

void ResumeLocalKeyboard() {
  if (Keyboard.Fd >= 0 && !Keyboard.Raw) EnterRawMode();
}

int LocalKeyboardFd() {
  return Keyboard.Fd;
}

bool LocalKeyPressed() {
  CheckTermination();  // the input poll runs here even while the door only writes
  if (Keyboard.Queued.empty() && Keyboard.Keys.empty()) {
    ReadTerminal(false);
    ReadWatchers();
  }
  return !Keyboard.Queued.empty() || !Keyboard.Keys.empty();
}

bool LocalKeyTaken() {
  ExpireKeyDecoder(Keyboard.Decoder, NowMs(), Keyboard.Keys);
  return !Keyboard.Queued.empty() || !Keyboard.Keys.empty();
}

uint8_t ReadLocalKey() {
  while (true) {
    if (!Keyboard.Queued.empty()) return TakeFirst(Keyboard.Queued);
    if (!Keyboard.Keys.empty()) return TakeFirst(Keyboard.Keys);
    // A watcher's keys may still come.
    if (Keyboard.Fd < 0 && !WatchersAttached()) RunError(kDiskReadError);
    // The keyboard's bytes and the watchers' keys come in as standing
    // sources.
    Wait(WaitFor{});
  }
}

int LocalKeyWaitMs(int ms) {
  int64_t deadline = KeyDecoderDeadline(Keyboard.Decoder);
  if (deadline < 0) return ms;
  int64_t left = deadline - NowMs();
  int limit = left < 0 ? 0 : static_cast<int>(left);
  return ms < 0 || limit < ms ? limit : ms;
}

void QueueLocalKeys(std::string_view keys) {
  Keyboard.Queued.append(keys);
}

void KeepLocalBytes(bool keep) {
  Keyboard.KeepBytes = keep;
  Keyboard.Bytes.clear();
}

std::string TakeLocalBytes() {
  ReadTerminal(false);
  std::string bytes;
  bytes.swap(Keyboard.Bytes);
  return bytes;
}

void QueueWatcherKeys(std::string_view keys) {
  Keyboard.Keys.append(keys);
}

void ResetLocalKeyboard() {
  Keyboard.Decoder = KeyDecoder{};
  Keyboard.Keys.clear();
  Keyboard.Queued.clear();
}

}  // namespace platform
