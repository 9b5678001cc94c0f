// The three kinds of line behind one set of operations. Reads never block
// (a look first, or a non-waiting receive); the bytes of one chunk are
// written with one system call, and a caller who takes nothing is waited
// for in the event loop.
#include "platform/line_port.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/line_device.h"
#include "platform/program_exit.h"

namespace platform {

LinePortState LinePort;

namespace {

constexpr size_t kReadSize = 4096;
// A chunk grown this large by expansions is written before it grows more.
constexpr size_t kOutLimit = 65536;
// Chunks gather up to this size before a write (and until every wait).
constexpr size_t kGatherBytes = 8192;
// The other end's closing is looked for at most this often (the carrier
// is asked on every poll; a failed read or write shows it at once).
constexpr int64_t kPeerCheckNs = 1'000'000;
// What poll says of a line whose other end is gone.
constexpr short kGone = POLLHUP | POLLRDHUP | POLLERR | POLLNVAL;
// A drain looks at the kernel's output queue this often.
constexpr int64_t kDrainLookMs = 10;

bool IsPipeOrTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(fd);
}

// Output is gathered into chunks already; the kernel must not hold the
// last piece of a screen back waiting for the caller's acknowledgement.
void SendWithoutDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // fails harmlessly off TCP
}

// A write to a caller who takes nothing must come back so that the stall
// rule can end the call; returns the flags to put back, -1 for none.
int WriteWithoutWaiting(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return -1;
  return fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 ? flags : -1;
}

void RestoreLineModes() {
  // Putting the modes back waits for the output to drain; a caller who is
  // gone would make a modem line wait for ever.
  if (LinePort.SavedModes && LinePort.HungUp) DeviceFlushOutput(LinePort.InFd);
  if (LinePort.SavedModes) RestoreTerminalModes(LinePort.InFd);
  LinePort.SavedModes = false;
  if (LinePort.SavedOutFlags >= 0) fcntl(LinePort.OutFd, F_SETFL, LinePort.SavedOutFlags);
  LinePort.SavedOutFlags = -1;
}

void HangUp() {
  LinePort.HungUp = true;
  LinePort.Out.clear();
  LinePort.OutSent = 0;
}

// When a caller whose output has not moved since sinceMs is given up (on
// the NowMs clock): after StalledWriteNs, and after a termination signal at
// the exit's bound for the drain, whichever comes first.
int64_t GiveUpMs(int64_t sinceMs) {
  int64_t giveUp = sinceMs + LinePort.StalledWriteNs / 1'000'000;
  if (int64_t bound = ProgramExit.GiveUpOutputNs; bound > 0) {
    giveUp = std::min(giveUp, NowMs() + (bound - RealNs()) / 1'000'000);
  }
  return giveUp;
}

// The caller's side is full: waits for room, but not for ever.
void AwaitRoom() {
  int64_t now = NowMs();
  if (LinePort.StalledSinceMs < 0) LinePort.StalledSinceMs = now;
  int64_t giveUp = GiveUpMs(LinePort.StalledSinceMs);
  if (now >= giveUp) {
    HangUp();
    return;
  }
  Wait(WaitFor{.Writable = LinePort.OutFd, .UntilMs = giveUp, .ForCaller = true});
}

void Take(std::string_view bytes) {
  if (LinePort.Kind == LineKind::TelnetSocket) {
    size_t answers = LinePort.Out.size();
    TelnetReceive(LinePort.Telnet, bytes, LinePort.Received, LinePort.Out);
    if (LinePort.Out.size() != answers) LineFlushOutput();
  } else {
    LinePort.Received.append(bytes);
  }
}

// Reads whatever the caller has sent so far; EOF or an error is the other
// end going away. ready: a poll has just found input there.
void ReadAvailable(bool ready) {
  if (LinePort.Kind == LineKind::None || LinePort.HungUp) return;
  if (LinePort.ReceivedPos == LinePort.Received.size()) {
    LinePort.Received.clear();
    LinePort.ReceivedPos = 0;
  }
  char buffer[kReadSize];
  ssize_t n;
  if (LinePort.Kind == LineKind::TelnetSocket) {
    n = recv(LinePort.InFd, buffer, sizeof buffer, MSG_DONTWAIT);
  } else {
    if (!ready && ReadyNow(LinePort.InFd, POLLIN) == 0) return;
    n = read(LinePort.InFd, buffer, sizeof buffer);
  }
  if (n > 0) {
    Take(std::string_view(buffer, static_cast<size_t>(n)));
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    HangUp();
  }
}

ssize_t WriteOnce(const char* data, size_t size, bool more) {
  ++LinePort.WriteCalls;
  if (LinePort.Kind == LineKind::TelnetSocket) {
    return send(LinePort.OutFd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT | (more ? MSG_MORE : 0));
  }
  return write(LinePort.OutFd, data, size);
}

bool PeerClosed() {
  int64_t now = SharedRealNs();
  if (now - LinePort.PeerCheckedNs < kPeerCheckNs) return false;
  LinePort.PeerCheckedNs = now;
  if (ReadyNow(LinePort.InFd, POLLRDHUP) & kGone) return true;
  return LinePort.OutFd != LinePort.InFd && (ReadyNow(LinePort.OutFd, 0) & kGone);
}

// Writes what is queued; more: the output goes on at once (a full gather),
// so the socket may hold a part segment back for what follows. A flush
// without more sends that part, with its own bytes or, when it has none,
// by setting TCP_NODELAY again, which pushes what the socket holds.
void FlushQueued(bool more) {
  std::string& out = LinePort.Out;
  // Bytes meant for a caller whose carrier is gone must not reach the modem
  // (it would take them for commands).
  if (LinePort.HasModemLines && !out.empty() && !DeviceCarrier(LinePort.InFd)) {
    out.clear();
    LinePort.OutSent = 0;
  }
  // The wait for room may run the watchdogs, whose words join the queue
  // (or even flush it): where the bytes stand is kept in LinePort.
  while (LinePort.OutSent < out.size() && !LinePort.HungUp) {
    ssize_t n = WriteOnce(out.data() + LinePort.OutSent, out.size() - LinePort.OutSent, more);
    if (n > 0) {
      LinePort.Corked = more && LinePort.Kind == LineKind::TelnetSocket;
      LinePort.OutSent += static_cast<size_t>(n);
      LinePort.BytesWritten += static_cast<uint64_t>(n);
      LinePort.StalledSinceMs = -1;
      EndSharedReading();  // the write took its time
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitRoom();
    } else {
      HangUp();
    }
  }
  out.clear();
  LinePort.OutSent = 0;
  if (!more && LinePort.Corked) {
    if (!LinePort.HungUp) SendWithoutDelay(LinePort.OutFd);
    LinePort.Corked = false;
  }
}

}  // namespace

bool OpenLinePort(const LineSetting& setting) {
  CloseLinePort();
  ResetLinePort();
  signal(SIGPIPE, SIG_IGN);  // a closed peer shows as an error, not a signal
  LinePortState& line = LinePort;
  switch (setting.Kind) {
    case LineKind::None:
      return false;
    case LineKind::StandardIo:
      if (!IsPipeOrTerminal(setting.InFd) || !IsPipeOrTerminal(setting.OutFd)) return false;
      line.InFd = setting.InFd;
      line.OutFd = setting.OutFd;
      if (isatty(line.InFd)) line.SavedModes = SetRawLineModes(line.InFd);
      line.SavedOutFlags = WriteWithoutWaiting(line.OutFd);
      break;
    case LineKind::TelnetSocket:
      if (!IsSocket(setting.InFd)) return false;
      line.InFd = line.OutFd = setting.InFd;
      SendWithoutDelay(line.OutFd);
      StartTelnet(line.Telnet);
      break;
    case LineKind::Device: {
      int fd = OpenLineDevice(setting.DevicePath);
      if (fd < 0) return false;
      line.InFd = line.OutFd = fd;
      line.OwnsFd = true;
      if (!SetRawLineModes(fd)) {
        close(fd);
        ResetLinePort();
        return false;
      }
      line.SavedModes = true;
      line.HasModemLines = DeviceHasModemLines(fd);
      break;
    }
  }
  line.Kind = setting.Kind;
  if (line.SavedModes || line.SavedOutFlags >= 0) AddRestoreHook(RestoreLineModes);
  AddExitProc(LineFlushOutput);  // whatever ends the program, gathered output goes out
  return true;
}

void CloseLinePort() {
  if (LinePort.Kind == LineKind::None) return;
  LineFlushOutput();
  RestoreLineModes();
  StopTelnet(LinePort.Telnet);
  if (LinePort.OwnsFd) close(LinePort.InFd);
  uint64_t writes = LinePort.WriteCalls, written = LinePort.BytesWritten;
  ResetLinePort();
  LinePort.WriteCalls = writes;
  LinePort.BytesWritten = written;
}

bool LinePortOpen() {
  return LinePort.Kind != LineKind::None;
}

void LineAskCharacterMode() {
  if (LinePort.Kind != LineKind::TelnetSocket) return;
  // Queued: the request goes out ahead of the door's first output, in the
  // same write, rather than in a write (and a wake-up of the caller's side)
  // of its own.
  NegotiateCharacterMode(LinePort.Telnet, LinePort.Out);
}

bool LineByteWaiting() {
  if (LineByteTaken()) return true;
  ReadAvailable(false);
  return LineByteTaken();
}

bool LineByteTaken() {
  return LinePort.ReceivedPos < LinePort.Received.size();
}

uint8_t LineReceiveByte() {
  if (!LineByteWaiting()) return 0;
  return static_cast<uint8_t>(LinePort.Received[LinePort.ReceivedPos++]);
}

void LineQueueOutput(std::string_view bytes) {
  if (LinePort.Kind == LineKind::None || LinePort.HungUp || bytes.empty()) return;
  bool escape = LinePort.Kind == LineKind::TelnetSocket &&
                std::memchr(bytes.data(), 0xFF, bytes.size()) != nullptr;
  if (escape) {
    TelnetSend(LinePort.Telnet, bytes, LinePort.Out);
  } else {
    LinePort.Out.append(bytes);
  }
  if (LinePort.Out.size() >= kOutLimit) FlushQueued(true);
}

void LineEndOfChunk() {
  if (LinePort.Out.size() >= kGatherBytes) FlushQueued(true);
}

void LineFlushOutput() {
  FlushQueued(false);
}

namespace {

// Bytes written but not yet taken by the other end; 0 when unknown.
int KernelQueued() {
  if (LinePort.Kind == LineKind::None || LinePort.HungUp) return 0;
  int queued = 0;
  if (ioctl(LinePort.OutFd, TIOCOUTQ, &queued) != 0 &&
      ioctl(LinePort.OutFd, FIONREAD, &queued) != 0) {
    return 0;
  }
  return queued;
}

}  // namespace

bool LineOutputEmpty() {
  if (!LinePort.Out.empty()) return false;
  if (KernelQueued() > 0) return false;
  LinePort.DrainQueued = -1;
  return true;
}

void LineAwaitOutput() {
  LineFlushOutput();
  if (LinePort.HungUp) return;
  int queued = KernelQueued();
  int64_t now = NowMs();
  bool moved = queued != LinePort.DrainQueued;
  if (moved) {
    LinePort.DrainQueued = queued;
    LinePort.DrainSinceMs = now;
  }
  int64_t giveUp = GiveUpMs(LinePort.DrainSinceMs);
  if (now >= giveUp) {
    HangUp();
    return;
  }
  // The kernel tells no one when its queue empties: it is looked at again
  // shortly. On the virtual clock a queue that stands still is a caller who
  // takes nothing, whose give-up comes at once.
  int64_t next = moved || !ClockIsVirtual() ? std::min(now + kDrainLookMs, giveUp) : giveUp;
  Wait(WaitFor{.UntilMs = next, .ForCaller = true});
}

void LinePurgeOutput() {
  LinePort.Out.clear();
  if (LinePort.Kind == LineKind::Device || isatty(LinePort.OutFd)) {
    DeviceFlushOutput(LinePort.OutFd);
  }
}

bool LineCarrier() {
  if (LinePort.Kind == LineKind::None || LinePort.HungUp) return false;
  if (LinePort.HasModemLines) return DeviceCarrier(LinePort.InFd);
  if (PeerClosed()) LinePort.HungUp = true;
  return !LinePort.HungUp;
}

bool LineCarrierHeld() {
  return !LinePort.HungUp && !LinePort.HasModemLines;
}

void LineSetDtr(bool on) {
  if (LinePort.Kind == LineKind::None) return;
  if (on) {
    if (LinePort.HasModemLines) DeviceSetDtr(LinePort.InFd, true);
    return;
  }
  LineFlushOutput();
  if (LinePort.HasModemLines) DeviceSetDtr(LinePort.InFd, false);
  if (LinePort.Kind == LineKind::TelnetSocket) shutdown(LinePort.InFd, SHUT_RDWR);
  HangUp();
}

bool LineCanSendBreak() {
  return LinePort.Kind == LineKind::Device && LinePort.HasModemLines;
}

void LineSetBreak(bool on) {
  if (LineCanSendBreak()) DeviceSetBreak(LinePort.InFd, on);
}

int LineReadFd() {
  return LinePort.ReceivedPos < LinePort.Received.size() ? -1 : LineInputFd();
}

void LineReadAvailable() {
  ReadAvailable(true);
}

void LineLookedAt(short revents) {
  if (LinePort.HasModemLines) return;  // the carrier is the modem's
  if (revents & kGone) {
    LinePort.HungUp = true;
  } else if (LinePort.OutFd == LinePort.InFd) {
    // An output side of its own is left to the carrier's own look.
    LinePort.PeerCheckedNs = SharedRealNs();
  }
}

int LineInputFd() {
  if (LinePort.Kind == LineKind::None || LinePort.HungUp) return -1;
  return LinePort.InFd;
}

void ResetLinePort() {
  StopTelnet(LinePort.Telnet);
  LinePort.Kind = LineKind::None;
  LinePort.InFd = LinePort.OutFd = -1;
  LinePort.OwnsFd = LinePort.HasModemLines = LinePort.HungUp = LinePort.SavedModes = false;
  LinePort.SavedOutFlags = -1;
  LinePort.Received.clear();
  LinePort.ReceivedPos = 0;
  LinePort.Out.clear();
  LinePort.OutSent = 0;
  LinePort.Corked = false;
  LinePort.StalledSinceMs = -1;
  LinePort.Telnet.AfterCr = false;
  LinePort.WriteCalls = LinePort.BytesWritten = 0;
  LinePort.PeerCheckedNs = 0;
  LinePort.DrainQueued = -1;
}

}  // namespace platform
