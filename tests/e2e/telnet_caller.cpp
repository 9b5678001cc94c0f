// The caller's side of a telnet connection: agrees to what the door asks,
// feeds the door's data to the terminal emulator.
#include "tests/e2e/telnet_caller.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include <libtelnet.h>

#include "tests/e2e/door_run.h"

namespace e2e {

namespace {

// A steady clock only moves forward, so a change of the system time can't stretch or cut short the
// deadline in Pump.
int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The door echoes and nobody sends go-aheads: what a BBS caller agrees to.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

// OnEvent calls this for the four negotiation events only, so the default case stands for DONT.
const char* CommandName(int type) {
  switch (type) {
    case TELNET_EV_WILL:
      return "WILL";
    case TELNET_EV_WONT:
      return "WONT";
    case TELNET_EV_DO:
      return "DO";
    default:
      return "DONT";
  }
}

}  // namespace

// Builds both ends of the connection in one thread, then the telnet state, then the terminal's
// reply path, which needs telnet_ to be set.
TelnetCaller::TelnetCaller(bool utf8Terminal) : utf8_(utf8Terminal), terminal_(!utf8Terminal) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is left at 0, so the kernel picks a free one; getsockname writes it back into address
  // for the connect below.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no loopback listener");
  }
  caller_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // This returns before anyone accepts: the kernel completes the connection from the listener's
  // backlog, so one thread can do both ends.
  if (connect(caller_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("connect failed");
  }
  door_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);  // the door gets it as 3
  close(listener);
  if (door_ < 0) throw std::runtime_error("accept failed");
  // Set after connect, which would otherwise return before the connection stands.
  fcntl(caller_, F_SETFL, fcntl(caller_, F_GETFL) | O_NONBLOCK);
  telnet_ = telnet_init(
      kOptions, [](telnet_t* t, telnet_event_t* event, void* user) { OnEvent(t, event, user); }, 0,
      this);
  // Replies pass through telnet_send so that a 255 byte is escaped, and leave by the
  // TELNET_EV_SEND case of OnEvent.
  terminal_.OnReply(
      [this](std::string_view reply) { telnet_send(telnet_, reply.data(), reply.size()); });
}

TelnetCaller::~TelnetCaller() {
  if (telnet_) telnet_free(telnet_);
  if (caller_ >= 0) close(caller_);
  ReleaseDoorSocket();
}

// Must follow the door's start: while this process holds a copy of the door's end, the door's exit
// doesn't end the connection and Pump sees no end of file. The -1 makes a second call, or the
// destructor's, do nothing.
void TelnetCaller::ReleaseDoorSocket() {
  if (door_ >= 0) close(door_);
  door_ = -1;
}

// libtelnet calls this from inside telnet_recv and telnet_send; user is the this pointer given to
// telnet_init.
void TelnetCaller::OnEvent(telnet_t*, void* raw, void* user) {
  auto& self = *static_cast<TelnetCaller*>(user);
  auto* event = static_cast<telnet_event_t*>(raw);
  switch (event->type) {
    case TELNET_EV_DATA: {
      std::string_view bytes(event->data.buffer, event->data.size);
      // Stored before any conversion, so Received() holds raw CP437 even when the terminal is fed
      // converted text.
      self.received_.append(bytes);
      self.terminal_.Feed(self.utf8_ ? std::string(bytes) : FromCp437(bytes));
      break;
    }
    case TELNET_EV_SEND:
      if (self.caller_ >= 0) (void)!write(self.caller_, event->data.buffer, event->data.size);
      break;
    case TELNET_EV_WILL:
    case TELNET_EV_WONT:
    case TELNET_EV_DO:
    case TELNET_EV_DONT:
      self.negotiations_ +=
          std::string(CommandName(event->type)) + " " + std::to_string(event->neg.telopt) + "\n";
      break;
    default:
      break;
  }
}

// True means the connection is still open, not that something came. Data already waiting is read
// even past the deadline, so Pump(0) empties the socket without waiting.
bool TelnetCaller::Pump(int ms) {
  if (closed_) return false;
  int64_t until = RealMs() + ms;
  while (true) {
    int left = static_cast<int>(until - RealMs());
    pollfd pfd{caller_, POLLIN, 0};
    if (poll(&pfd, 1, left > 0 ? left : 0) <= 0) return true;
    char buffer[4096];
    ssize_t got = read(caller_, buffer, sizeof buffer);
    if (got > 0) {
      telnet_recv(telnet_, buffer, static_cast<size_t>(got));
      continue;
    }
    // Readiness can prove false on a non-blocking socket; end of file and other errors count as
    // closed.
    if (got < 0 && errno == EAGAIN) continue;
    closed_ = true;
    return false;
  }
}

// Sends one key at a time, a multi-byte key in one piece, and reads for 5 ms after each so the
// door can react before the next.
void TelnetCaller::Type(std::string_view keys) {
  Pump(0);
  size_t i = 0;
  while (i < keys.size()) {
    size_t n = KeyLength(keys, i);
    telnet_send(telnet_, keys.data() + i, n);
    i += n;
    Pump(5);
  }
}

bool TelnetCaller::WaitForText(std::string_view text, int timeoutMs) {
  return WaitForScreenText(
      terminal_, [this](int ms) { return Pump(ms); }, text, timeoutMs);
}

bool TelnetCaller::WaitForTextAt(int column, int row, std::string_view text, int timeoutMs) {
  return WaitForScreenTextAt(
      terminal_, [this](int ms) { return Pump(ms); }, column, row, text, timeoutMs);
}

void TelnetCaller::Settle(int quietMs) {
  SettleScreen(
      terminal_, [this](int ms) { return Pump(ms); }, quietMs);
}

// closed_ makes later Pump calls return at once, and caller_ at -1 makes OnEvent drop whatever is
// still sent. Closed() is therefore also true after the caller's own hang-up.
void TelnetCaller::HangUp() {
  if (caller_ >= 0) close(caller_);
  caller_ = -1;
  closed_ = true;
}

}  // namespace e2e
