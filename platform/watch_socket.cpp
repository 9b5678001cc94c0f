// The watch socket's server side: the run directory and its checks, the
// listening socket with the peer's credentials checked on every connection,
// and the watchers, each written to without ever blocking.
#include "platform/watch_socket.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/event_loop.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/speaker.h"
#include "platform/terminal_view.h"

namespace platform {

namespace {

constexpr std::string_view kNodePrefix = "node";
constexpr std::string_view kLocalNode = "local";
// A program's output kept for a watcher that is slow to read it; beyond
// this the program waits (its pty fills) rather than the door growing.
constexpr size_t kProgramOutputLimit = 1 << 20;
// Beyond this much unsent (a peer asking for screens it never reads) the
// watcher is dropped.
constexpr size_t kUnsentLimit = 4 << 20;
// At the end of the door: how long the watchers together may take the
// rest of what they were sent, the last frame and the exit code.
constexpr int kEndFlushMs = 250;

struct Watcher {
  int Fd = -1;
  bool Attached = false;
  bool Gone = false;
  bool CloseWhenSent = false;  // a listing: hang up once the answer is out
  bool InProgram = false;      // a program runs on its pty
  bool Behind = false;         // frames were dropped: the next one is due
  bool HasFrame = false;       // it was sent a frame of the screen below
  bool WatchingOut = false;    // the epoll set waits for room on its socket
  uint64_t Generation = 0;
  int CursorX = 0, CursorY = 0;
  bool CursorVisible = true;
  int Columns = kScreenColumns, Rows = kScreenRows;
  std::string In;   // bytes of a message not yet whole
  std::string Out;  // the rest of a message the socket did not take
  std::string ProgramInput;
};

struct WatchSocketState {
  int ListenFd = -1;
  int EpollFd = -1;
  std::string Path;
  std::string Node;
  WatchDescription Describe = nullptr;
  WatchKeySink Keys = nullptr;
  unsigned Sounds = 0;  // the speaker's tones and bells so far
  std::vector<Watcher> Watchers;
  int KeyFd = -1;  // whose keys came last
  bool HookInstalled = false;
};

WatchSocketState Watch;

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
  return address;
}

std::string SystemError(std::string_view what) {
  return std::string(what) + ": " + std::strerror(errno);
}

void SetEvents(int fd, uint32_t events, int operation) {
  epoll_event event{};
  event.events = events;
  event.data.fd = fd;
  epoll_ctl(Watch.EpollFd, operation, fd, &event);
}

// Room on the socket is waited for only while something waits to be sent.
void WatchRoom(Watcher& w) {
  bool wanted = !w.Out.empty() && !w.Gone;
  if (wanted == w.WatchingOut) return;
  w.WatchingOut = wanted;
  SetEvents(w.Fd, wanted ? EPOLLIN | EPOLLOUT : EPOLLIN, EPOLL_CTL_MOD);
}

// Writes as much of Out as the socket takes now.
void Flush(Watcher& w) {
  while (!w.Out.empty() && !w.Gone) {
    ssize_t n = send(w.Fd, w.Out.data(), w.Out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      w.Out.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      w.Gone = true;  // it went away, mid-message or not
    }
  }
  if (w.Out.empty() && w.CloseWhenSent) w.Gone = true;
  WatchRoom(w);
}

void Send(Watcher& w, WatchMessage type, std::string_view payload) {
  // A peer that asks and asks and never reads is let go.
  if (w.Out.size() > kUnsentLimit) w.Gone = true;
  if (w.Gone) return;
  w.Out += WatchMessageBytes(type, payload);
  Flush(w);
}

void SendFrame(Watcher& w) {
  Send(w, WatchMessage::Frame, EncodeFrame(Screen));
  w.HasFrame = true;
  w.Behind = false;
  w.Generation = Screen.Generation;
  w.CursorX = Screen.CursorX;
  w.CursorY = Screen.CursorY;
  w.CursorVisible = Screen.CursorVisible;
}

bool ScreenChangedFor(const Watcher& w) {
  return !w.HasFrame || w.Behind || w.Generation != Screen.Generation ||
         w.CursorX != Screen.CursorX || w.CursorY != Screen.CursorY ||
         w.CursorVisible != Screen.CursorVisible;
}

// A frame now, unless the watcher has not taken the last one: then it is
// dropped, and sent whole once the socket has room again.
void OfferFrame(Watcher& w) {
  if (!w.Attached || w.InProgram || w.Gone || !ScreenChangedFor(w)) return;
  if (!w.Out.empty()) {
    w.Behind = true;
    return;
  }
  SendFrame(w);
}

void DropGone() {
  auto& list = Watch.Watchers;
  for (Watcher& w : list) {
    if (!w.Gone) continue;
    close(w.Fd);
    if (Watch.KeyFd == w.Fd) Watch.KeyFd = -1;
  }
  std::erase_if(list, [](const Watcher& w) { return w.Gone; });
}

Watcher* Find(int fd) {
  for (Watcher& w : Watch.Watchers) {
    if (w.Fd == fd && !w.Gone) return &w;
  }
  return nullptr;
}

// The set the waits watch once a watcher is there: the listening socket
// and the watchers; until then a wait watches the listening socket alone.
bool HaveEventSet() {
  if (Watch.EpollFd >= 0) return true;
  Watch.EpollFd = epoll_create1(EPOLL_CLOEXEC);
  if (Watch.EpollFd < 0) return false;
  SetEvents(Watch.ListenFd, EPOLLIN, EPOLL_CTL_ADD);
  return true;
}

void Accept() {
  while (true) {
    int fd = accept4(Watch.ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t length = sizeof peer;
    Watcher w;
    w.Fd = fd;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        (peer.uid != geteuid() && peer.uid != 0)) {
      // Another user: not a frame, not a key.
      w.CloseWhenSent = true;
      Send(w, WatchMessage::Refused, "another user may not watch this node");
      close(fd);
      continue;
    }
    if (!HaveEventSet()) {
      close(fd);
      return;
    }
    SetEvents(fd, EPOLLIN, EPOLL_CTL_ADD);
    Watch.Watchers.push_back(std::move(w));
  }
}

// One message from a watcher; true when it brought keys.
bool Handle(Watcher& w, WatchMessage type, const std::string& payload) {
  switch (type) {
    case WatchMessage::List:
      w.CloseWhenSent = true;
      Send(w, WatchMessage::Info, EncodeInfo(Watch.Describe()));
      return false;
    case WatchMessage::Attach:
      DecodeWindowSize(payload, w.Columns, w.Rows);
      w.Attached = true;
      Send(w, WatchMessage::Info, EncodeInfo(Watch.Describe()));
      SendFrame(w);
      return false;
    case WatchMessage::WindowSize:
      DecodeWindowSize(payload, w.Columns, w.Rows);
      return false;
    case WatchMessage::Keys:
      if (!w.Attached || w.InProgram || payload.empty()) return false;
      Watch.Keys(payload);
      Watch.KeyFd = w.Fd;
      return true;
    case WatchMessage::ProgramKeys:
      if (w.InProgram) w.ProgramInput += payload;
      return false;
    default:
      w.Gone = true;  // no message a watcher sends
      return false;
  }
}

// Reads what the watcher sent; true when keys came.
bool Receive(Watcher& w) {
  bool keys = false;
  while (!w.Gone) {
    char buffer[4096];
    ssize_t n = recv(w.Fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      w.Gone = true;
      break;
    }
    w.In.append(buffer, static_cast<size_t>(n));
    WatchMessage type;
    std::string payload;
    TakeResult taken;
    while ((taken = TakeWatchMessage(w.In, type, payload)) == TakeResult::Taken && !w.Gone) {
      keys |= Handle(w, type, payload);
    }
    if (taken == TakeResult::Bad) w.Gone = true;
  }
  return keys;
}

// Every end of the program: the watchers learn the exit code.
void CloseAtExit() {
  CloseWatchSocket(ProgramExit.ExitCode);
}

// Binds fd to path, replacing a socket no door listens on any more. Empty
// on success.
std::string Bind(int fd, const std::string& path) {
  sockaddr_un address = AddressOf(path);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return {};
  if (errno != EADDRINUSE) return SystemError("cannot make " + path);
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    ucred peer{};
    socklen_t length = sizeof peer;
    getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &length);
    close(probe);
    return path + " belongs to the running door of process " + std::to_string(peer.pid);
  }
  if (probe >= 0) close(probe);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
    return path + " is in the way (no socket)";
  }
  // A killed door's socket.
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return {};
  return SystemError("cannot make " + path);
}

// Forgets a socket offered before, without telling its watchers.
void ResetWatchSocket() {
  if (Watch.ListenFd >= 0) close(Watch.ListenFd);
  if (Watch.EpollFd >= 0) close(Watch.EpollFd);
  for (Watcher& w : Watch.Watchers) close(w.Fd);
  bool hook = Watch.HookInstalled;
  Watch = WatchSocketState{};
  Watch.HookInstalled = hook;
}

}  // namespace

std::string WatchRunDirectory() {
  if (std::string run = EnvironmentValue("PLEBISCAN_RUN"); !run.empty()) return run;
  if (std::string xdg = EnvironmentValue("XDG_RUNTIME_DIR"); xdg.starts_with('/')) {
    return xdg + "/plebiscan";
  }
  return "/tmp/plebiscan-" + std::to_string(geteuid());
}

std::string CheckRunDirectory(const std::string& dir, bool create) {
  struct stat st {};
  // Made when it is missing, which is once.
  bool there = lstat(dir.c_str(), &st) == 0;
  if (!there && errno == ENOENT && create) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      return SystemError("cannot make the run directory " + dir);
    }
    there = lstat(dir.c_str(), &st) == 0;
  }
  if (!there) return SystemError("no run directory " + dir);
  if (!S_ISDIR(st.st_mode)) return "the run directory " + dir + " is no directory";
  if (st.st_uid != geteuid()) return "the run directory " + dir + " belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "others may write into the run directory " + dir;
  }
  return {};
}

std::string WatchSocketPath(const std::string& dir, std::string_view node) {
  if (node == kLocalNode) return dir + "/" + std::string(kLocalNode);
  return dir + "/" + std::string(kNodePrefix) + std::string(node);
}

std::string NodeOfSocketName(std::string_view name) {
  if (name == kLocalNode) return std::string(name);
  if (!name.starts_with(kNodePrefix) || name.size() == kNodePrefix.size()) return {};
  std::string_view number = name.substr(kNodePrefix.size());
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {};
  }
  return std::string(number);
}

std::string OfferWatchSocket(std::string_view node, WatchDescription describe, WatchKeySink keys) {
  ResetWatchSocket();
  std::string dir = WatchRunDirectory();
  if (std::string error = CheckRunDirectory(dir, true); !error.empty()) return error;
  std::string path = WatchSocketPath(dir, node);
  if (path.size() >= sizeof(sockaddr_un::sun_path))
    return "the socket path " + path + " is too long";
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return SystemError("no socket");
  if (std::string error = Bind(fd, path); !error.empty()) {
    close(fd);
    return error;
  }
  if (chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
    std::string error = SystemError("cannot offer " + path);
    close(fd);
    unlink(path.c_str());
    return error;
  }
  Watch.ListenFd = fd;
  Watch.Path = path;
  Watch.Node = node;
  Watch.Describe = describe;
  Watch.Keys = keys;
  if (!Watch.HookInstalled) {
    AddRestoreHook(CloseAtExit);
    // Every wait serves the socket and its watchers, and the watchers see
    // the screen when the local terminal does.
    AddWaitSource(WaitSource{.Fd = WatchEventFd, .OnReadable = [] { ServeWatchEvents(); }});
    SetBeforeSleep([] {
      PresentScreen();
      PublishScreen();
    });
    Watch.HookInstalled = true;
  }
  return {};
}

void CloseWatchSocket(int exitCode) {
  if (Watch.ListenFd < 0) return;
  close(Watch.ListenFd);
  if (Watch.EpollFd >= 0) close(Watch.EpollFd);
  Watch.ListenFd = Watch.EpollFd = -1;
  unlink(Watch.Path.c_str());
  std::string code = EncodeNumber(static_cast<uint32_t>(exitCode));
  // What is still on its way gets a moment; then the last frame and the
  // exit code to every watcher that has taken it.
  int64_t until = NowMs() + kEndFlushMs;
  for (Watcher& w : Watch.Watchers) {
    while (!w.Gone && w.Attached && !w.Out.empty() && NowMs() < until) {
      Wait(WaitFor{.Writable = w.Fd, .UntilMs = until, .Bare = true});
      Flush(w);
    }
  }
  for (Watcher& w : Watch.Watchers) {
    if (w.Gone || !w.Attached || !w.Out.empty()) continue;
    w.InProgram = false;
    SendFrame(w);
    Send(w, WatchMessage::End, code);
  }
  for (Watcher& w : Watch.Watchers) close(w.Fd);
  Watch.Watchers.clear();
  Watch.KeyFd = -1;
}

bool WatchSocketOpen() {
  return Watch.ListenFd >= 0;
}

bool WatchersAttached() {
  return std::any_of(Watch.Watchers.begin(), Watch.Watchers.end(),
                     [](const Watcher& w) { return w.Attached && !w.Gone; });
}

int WatchEventFd() {
  return Watch.EpollFd >= 0 ? Watch.EpollFd : Watch.ListenFd;
}

bool ServeWatchEvents() {
  if (Watch.EpollFd < 0) {
    if (Watch.ListenFd >= 0) Accept();
    return false;
  }
  bool keys = false;
  epoll_event events[16];
  int count;
  while ((count = epoll_wait(Watch.EpollFd, events, 16, 0)) > 0) {
    for (int i = 0; i < count; ++i) {
      int fd = events[i].data.fd;
      if (fd == Watch.ListenFd) {
        Accept();
        continue;
      }
      Watcher* w = Find(fd);
      if (w == nullptr || w->InProgram) continue;  // the program's relay reads it
      if (events[i].events & EPOLLOUT) {
        Flush(*w);
        if (w->Out.empty() && w->Behind) OfferFrame(*w);
      }
      if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) keys |= Receive(*w);
    }
    DropGone();
    if (count < 16) break;
  }
  return keys;
}

void PublishScreen() {
  unsigned sounds = Speaker.Tones + Speaker.Bells;
  bool bell = sounds != Watch.Sounds;
  Watch.Sounds = sounds;
  if (Watch.Watchers.empty()) return;
  for (Watcher& w : Watch.Watchers) {
    OfferFrame(w);
    if (bell && w.Attached && !w.InProgram && w.Out.empty()) Send(w, WatchMessage::Bell, {});
  }
  DropGone();
}

int KeyWatcherFd() {
  Watcher* w = Find(Watch.KeyFd);
  return w != nullptr && w->Attached ? w->Fd : -1;
}

void ForgetKeyWatcher() {
  Watch.KeyFd = -1;
}

void WatcherWindowSize(int watcherFd, int& columns, int& rows) {
  if (Watcher* w = Find(watcherFd); w != nullptr) {
    columns = w->Columns;
    rows = w->Rows;
  }
}

void StartWatcherProgram(int watcherFd) {
  Watcher* w = Find(watcherFd);
  if (w == nullptr) return;
  w->InProgram = true;
  w->ProgramInput.clear();
  w->Out += WatchMessageBytes(WatchMessage::ProgramStart);
  Flush(*w);
}

void SendProgramOutput(int watcherFd, std::string_view bytes) {
  Watcher* w = Find(watcherFd);
  if (w == nullptr || w->Out.size() > kProgramOutputLimit) return;
  w->Out += WatchMessageBytes(WatchMessage::ProgramOutput, bytes);
  Flush(*w);
}

bool WatcherHasUnsent(int watcherFd) {
  Watcher* w = Find(watcherFd);
  return w != nullptr && !w->Out.empty();
}

bool ReadWatcherProgramInput(int watcherFd, std::string& input, int& columns, int& rows) {
  Watcher* w = Find(watcherFd);
  if (w == nullptr) return false;
  Flush(*w);
  Receive(*w);
  input += w->ProgramInput;
  w->ProgramInput.clear();
  columns = w->Columns;
  rows = w->Rows;
  return !w->Gone;
}

void EndWatcherProgram(int watcherFd) {
  Watcher* w = Find(watcherFd);
  if (w != nullptr) {
    w->InProgram = false;
    w->HasFrame = false;  // the program drew over the watcher's screen
    w->Out += WatchMessageBytes(WatchMessage::ProgramEnd);
    Flush(*w);
  }
  DropGone();
}

}  // namespace platform
