// The watch client: connects to a door's watch socket, lists or attaches.
// Attached, the door's frames go into this process's screen model and the
// terminal view draws them exactly as on a local sysop terminal; the
// keyboard decodes the keys here, so a lone ESC is timed where it is typed.
#include "platform/watch_client.h"

#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/event_loop.h"
#include "platform/json_text.h"
#include "platform/keyboard.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/terminal_view.h"
#include "platform/utf8.h"
#include "platform/watch_socket.h"
#include "platform/watch_wire.h"

namespace platform {

namespace {

// How long a door may take to describe itself for the listing.
constexpr int kListAnswerMs = 1000;

std::string Utf8Of(std::string_view cp437) {
  std::string text;
  for (char c : cp437) AppendUtf8(text, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return text;
}

// A connected socket to the node's door, -1 with errno set when none
// listens there.
int Connect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    close(fd);
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

bool SendMessage(int fd, WatchMessage type, std::string_view payload = {}) {
  std::string bytes = WatchMessageBytes(type, payload);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t n = send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads what the door sent into buffer; false once it has hung up.
bool ReceiveInto(int fd, std::string& buffer) {
  char bytes[16384];
  ssize_t n;
  do {
    n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0) buffer.append(bytes, static_cast<size_t>(n));
  return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

// The description a door gives of itself; false when no door listens. A
// door too busy to answer (it runs a program) is listed by its process.
bool AskForInfo(const std::string& path, const std::string& node, WatchInfo& info) {
  int fd = Connect(path);
  if (fd < 0) return false;
  ucred peer{};
  socklen_t length = sizeof peer;
  getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length);
  info = WatchInfo{};
  info.Node = node;
  info.Pid = static_cast<uint32_t>(peer.pid);
  info.Activity = "(busy, not answering)";
  bool answered = false;
  std::string buffer;
  if (SendMessage(fd, WatchMessage::List)) {
    int64_t until = NowMs() + kListAnswerMs;
    while (!answered && NowMs() < until) {
      if (Wait(WaitFor{.Readable = {&fd, 1}, .UntilMs = until, .Bare = true}) != WaitEnd::Ready) {
        continue;
      }
      if (!ReceiveInto(fd, buffer)) break;
      WatchMessage type;
      std::string payload;
      if (TakeWatchMessage(buffer, type, payload) == TakeResult::Taken) {
        if (type != WatchMessage::Info) break;
        info = DecodeInfo(payload);
        answered = true;
      }
    }
  }
  close(fd);
  return true;
}

// Numbered nodes first, in their order, then the local runs.
bool NodeBefore(const WatchInfo& a, const WatchInfo& b) {
  bool aNumber = !a.Node.empty() && std::isdigit(static_cast<unsigned char>(a.Node[0]));
  bool bNumber = !b.Node.empty() && std::isdigit(static_cast<unsigned char>(b.Node[0]));
  if (aNumber != bNumber) return aNumber;
  if (aNumber && a.Node.size() != b.Node.size()) return a.Node.size() < b.Node.size();
  return a.Node < b.Node;
}

void WindowSizeOf(int fd, int& columns, int& rows) {
  winsize ws{};
  columns = kScreenColumns;
  rows = kScreenRows;
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    columns = ws.ws_col;
    rows = ws.ws_row;
  }
}

bool WriteToTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

struct Attachment {
  std::string Node;
  int Fd = -1;
  bool InProgram = false;  // a program of the door runs on our pty
  int Columns = 0, Rows = 0;
  std::string In;
};

enum class Outcome { Going, Detached, Ended, Refused, Lost };

// The door's messages so far; how the watch goes on.
Outcome TakeMessages(Attachment& a, std::string& detail) {
  WatchMessage type;
  std::string payload;
  TakeResult taken;
  while ((taken = TakeWatchMessage(a.In, type, payload)) == TakeResult::Taken) {
    switch (type) {
      case WatchMessage::Frame:
        DecodeFrame(payload, Screen);
        break;
      case WatchMessage::Bell:
        RingTerminalBell();
        break;
      case WatchMessage::ProgramStart:
        a.InProgram = true;
        SuspendTerminalView();
        KeepLocalBytes(true);
        break;
      case WatchMessage::ProgramOutput:
        WriteToTerminal(payload);
        break;
      case WatchMessage::ProgramEnd:
        a.InProgram = false;
        KeepLocalBytes(false);
        ResumeTerminalView();
        break;
      case WatchMessage::End:
        detail = std::to_string(DecodeNumber(payload));
        return Outcome::Ended;
      case WatchMessage::Refused:
        detail = payload;
        return Outcome::Refused;
      default:
        break;  // the description, and what a newer door may add
    }
  }
  return taken == TakeResult::Bad ? Outcome::Lost : Outcome::Going;
}

// The keys typed since the last wait, to the door; the detach key ends the
// watch. While a program of the door runs here its bytes go to it as they
// are.
Outcome SendKeys(Attachment& a) {
  std::string keys;
  if (a.InProgram) {
    keys = TakeLocalBytes();
    if (keys.find(static_cast<char>(kDetachKey)) != std::string::npos) return Outcome::Detached;
    if (!keys.empty() && !SendMessage(a.Fd, WatchMessage::ProgramKeys, keys)) return Outcome::Lost;
    return Outcome::Going;
  }
  while (LocalKeyPressed()) {
    uint8_t key = ReadLocalKey();
    if (key == kDetachKey) return Outcome::Detached;
    keys.push_back(static_cast<char>(key));
    if (key == 0) keys.push_back(static_cast<char>(ReadLocalKey()));
  }
  if (!keys.empty() && !SendMessage(a.Fd, WatchMessage::Keys, keys)) return Outcome::Lost;
  return Outcome::Going;
}

Outcome Watch(Attachment& a, std::string& detail) {
  while (true) {
    int columns, rows;
    WindowSizeOf(STDOUT_FILENO, columns, rows);
    if (columns != a.Columns || rows != a.Rows) {
      a.Columns = columns;
      a.Rows = rows;
      SendMessage(a.Fd, WatchMessage::WindowSize, EncodeWindowSize(columns, rows));
    }
    // The keyboard is a standing source of the wait.
    WaitForInput({&a.Fd, 1}, -1);
    bool open = ReceiveInto(a.Fd, a.In);
    if (Outcome o = TakeMessages(a, detail); o != Outcome::Going) return o;
    if (!open) return Outcome::Lost;
    if (Outcome o = SendKeys(a); o != Outcome::Going) return o;
  }
}

std::string NodePath(const std::string& node, std::string& error) {
  std::string dir = WatchRunDirectory();
  error = CheckRunDirectory(dir, false);
  return WatchSocketPath(dir, node);
}

}  // namespace

int ListWatchedNodes(bool json) {
  std::string error;
  std::string dir = WatchRunDirectory();
  std::vector<WatchInfo> nodes;
  if (CheckRunDirectory(dir, false).empty()) {
    if (DIR* d = opendir(dir.c_str()); d != nullptr) {
      while (dirent* entry = readdir(d)) {
        std::string node = NodeOfSocketName(entry->d_name);
        WatchInfo info;
        // A socket no door answers on is a killed door's: not running.
        if (!node.empty() && AskForInfo(WatchSocketPath(dir, node), node, info)) {
          nodes.push_back(info);
        }
      }
      closedir(d);
    }
  }
  std::sort(nodes.begin(), nodes.end(), NodeBefore);
  if (json) {
    std::string out = "[";
    for (const WatchInfo& n : nodes) {
      out += std::string(out.size() > 1 ? ",\n " : "\n ") + "{\"node\": " + JsonString(n.Node) +
             ", \"caller\": " + JsonString(Utf8Of(n.Caller)) +
             ", \"minutes\": " + std::to_string(n.Minutes) +
             ", \"activity\": " + JsonString(Utf8Of(n.Activity)) +
             ", \"pid\": " + std::to_string(n.Pid) + "}";
    }
    out += nodes.empty() ? "]\n" : "\n]\n";
    std::fputs(out.c_str(), stdout);
    return 0;
  }
  if (nodes.empty()) {
    std::puts("No door is running.");
    return 0;
  }
  std::printf("%-6s %-35s %7s  %-8s %s\n", "Node", "Caller", "Minutes", "PID", "Activity");
  for (const WatchInfo& n : nodes) {
    std::string caller = Utf8Of(n.Caller);
    // Padded by characters, not bytes.
    size_t shown = 0;
    for (char c : n.Caller) shown += c != 0 ? 1 : 0;
    caller += std::string(shown < 35 ? 35 - shown : 0, ' ');
    std::printf("%-6s %s %7u  %-8u %s\n", n.Node.c_str(), caller.c_str(), n.Minutes, n.Pid,
                Utf8Of(n.Activity).c_str());
  }
  return 0;
}

int AttachWatch(const std::string& node) {
  std::string error;
  std::string path = NodePath(node, error);
  if (!error.empty()) {
    std::fprintf(stderr, "plebisc: %s\n", error.c_str());
    return 1;
  }
  Attachment a;
  a.Node = node;
  a.Fd = Connect(path);
  if (a.Fd < 0) {
    if (errno == ENOENT || errno == ECONNREFUSED) {
      std::fprintf(stderr, "plebisc: no door is running on node %s\n", node.c_str());
    } else {
      std::fprintf(stderr, "plebisc: cannot reach node %s: %s\n", node.c_str(),
                   std::strerror(errno));
    }
    return 1;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || !OpenLocalKeyboard(STDIN_FILENO) ||
      !OpenTerminalView(STDOUT_FILENO)) {
    std::fprintf(stderr, "plebisc: watching node %s needs a terminal\n", node.c_str());
    return 2;
  }
  WindowSizeOf(STDOUT_FILENO, a.Columns, a.Rows);
  std::string detail;
  Outcome outcome = Outcome::Lost;
  if (SendMessage(a.Fd, WatchMessage::Attach, EncodeWindowSize(a.Columns, a.Rows))) {
    outcome = Watch(a, detail);
  }
  // The last screen stays on the terminal; the line below says why.
  if (!a.InProgram) PresentScreen();
  RunRestoreHooks();
  close(a.Fd);
  switch (outcome) {
    case Outcome::Detached:
      std::printf("Detached from node %s; the call goes on.\n", node.c_str());
      return 0;
    case Outcome::Ended:
      std::printf("The door on node %s has ended with exit code %s.\n", node.c_str(),
                  detail.c_str());
      return 0;
    case Outcome::Refused:
      std::fprintf(stderr, "plebisc: node %s refused: %s\n", node.c_str(), detail.c_str());
      return 1;
    case Outcome::Going:
    case Outcome::Lost:
      break;
  }
  std::fprintf(stderr, "plebisc: the door on node %s went away\n", node.c_str());
  return 1;
}

}  // namespace platform
