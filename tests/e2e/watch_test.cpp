// The sysop's window on a headless node: a BBS call whose caller is on a
// real TCP connection and which has no sysop terminal, watched from other
// terminals through `plebisc --watch`, each rendered by the emulator.
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/watch_wire.h"
#include "tests/e2e/bbs_call.h"

namespace e2e {
namespace {

constexpr std::string_view kAltH = "\x1bh", kDetach = "\x1d";
constexpr std::string_view kF2 = "\x1bOQ", kF1 = "\x1bOP";
constexpr std::string_view kMenuItem = " Zur Mailbox zurueckkehren ";

// A connection to a door's watch socket made by the test itself, to play a
// watcher that misbehaves.
class RawWatcher {
 public:
  explicit RawWatcher(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawWatcher() { close(fd_); }
  bool Connected() const { return connected_; }
  bool Send(platform::WatchMessage type, std::string_view payload = {}, int times = 1) {
    std::string bytes;
    for (int i = 0; i < times; ++i) bytes += platform::WatchMessageBytes(type, payload);
    // A door that hung up is no reason to die of SIGPIPE.
    return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Reads until nothing more comes for quietMs; false once the door hung up.
  bool Drain(int quietMs = 300) {
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, quietMs) <= 0) return true;
      char buffer[65536];
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return false;
      in_.append(buffer, static_cast<size_t>(n));
    }
  }
  platform::LocalScreen LastFrame() {
    platform::LocalScreen screen;
    for (auto& [type, payload] : Messages()) {
      if (type == platform::WatchMessage::Frame) platform::DecodeFrame(payload, screen);
    }
    return screen;
  }
  // The messages read so far, in order.
  std::vector<std::pair<platform::WatchMessage, std::string>> Messages() {
    std::vector<std::pair<platform::WatchMessage, std::string>> messages;
    std::string rest = in_;
    platform::WatchMessage type;
    std::string payload;
    while (platform::TakeWatchMessage(rest, type, payload) == platform::TakeResult::Taken) {
      messages.emplace_back(type, payload);
    }
    return messages;
  }
  // The text of a row, and a cell's attribute, of the last frame read.
  std::string LastFrameRow(int row) {
    platform::LocalScreen screen = LastFrame();
    std::string text;
    for (int x = 0; x < platform::kScreenColumns; ++x) {
      text += static_cast<char>(platform::CellAt(screen, x, row - 1).Char);
    }
    return text;
  }
  uint8_t LastFrameAttr(int column, int row) {
    return platform::CellAt(LastFrame(), column - 1, row - 1).Attr;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string in_;
};

class WatchE2e : public BbsCallE2e {
 protected:
  std::string RunDir() const { return Path("run"); }
  std::string SocketPath() const { return RunDir() + "/node1"; }

  // The call as a socket-activation service starts it: the caller's
  // socket on standard input and output, no sysop terminal. Real time: on
  // the virtual clock a moment without keys uses a minute.
  std::unique_ptr<DoorRun> StartHeadless(TelnetCaller& caller, const TempDir& node,
                                         std::string program = "") {
    RunOptions options;
    options.DataDir = node.Path();
    options.Clock.clear();
    options.Env = {{"RA", node.Path()}, {"PLEBISCAN_RUN", RunDir()}, {"COMSPEC", "/bin/sh"}};
    options.InheritFd = caller.DoorSocket();
    options.InheritOnStandardIo = true;
    options.Program = std::move(program);
    auto door = std::make_unique<DoorRun>(std::vector<std::string>{}, options);
    door->Start();
    caller.ReleaseDoorSocket();
    return door;
  }
  void StartHeadlessAtMenu() {
    WriteNode();
    door_ = StartHeadless(caller_, node_);
    ASSERT_TRUE(CallerAtMenu()) << caller_.ScreenText();
  }
  void StartHeadlessKitDoor() {
    WriteConfig();
    WriteExitInfo(CallerExitInfo());
    door_ = StartHeadless(caller_, node_, KIT_TEST_DOOR_PATH);
    ASSERT_TRUE(caller_.WaitForText("Kit-Testtuer")) << caller_.ScreenText();
  }

  // The selector bar's row in the main menu on a screen, 0 for none.
  static int BarRow(const PcTerminal& screen) {
    for (int row = 9; row <= 20; ++row) {
      if (screen.Cell(30, row).Background != 0) return row;
    }
    return 0;
  }
  // Waits until the watcher shows the caller's rows 1 to 23, cell for
  // cell with their colours.
  static bool SameScreen(DoorRun& watcher, const TelnetCaller& caller) {
    for (int i = 0; i < 250; ++i) {
      watcher.Settle(20);
      bool same = true;
      for (int row = 1; row <= 23 && same; ++row) {
        same = watcher.Row(row) == caller.Screen().Row(row);
        for (int column = 1; column <= 80 && same; ++column) {
          same = watcher.Cell(column, row).Attr() == caller.Screen().Cell(column, row).Attr();
        }
      }
      if (same) return true;
    }
    return false;
  }
  static bool WaitForBar(DoorRun& watcher, int row) {
    for (int i = 0; i < 250 && BarRow(watcher.Screen()) != row; ++i) watcher.Settle(20);
    return BarRow(watcher.Screen()) == row;
  }
  // The caller moves the main menu's bar one down.
  void MoveBarDown() {
    int before = BarRow(caller_.Screen());
    caller_.Type(kDown);
    for (int i = 0; i < 250 && BarRow(caller_.Screen()) == before; ++i) caller_.Settle(20);
    ASSERT_EQ(BarRow(caller_.Screen()), before + 1) << caller_.ScreenText();
  }

  // plebisc --watch ... on a terminal of its own.
  std::unique_ptr<DoorRun> Watch(std::vector<std::string> args) {
    RunOptions options;
    options.DataDir = node_.Path();
    options.Clock.clear();
    options.Program = DoorBinary();
    options.Env = {{"PLEBISCAN_RUN", RunDir()}};
    args.insert(args.begin(), "--watch");
    auto watcher = std::make_unique<DoorRun>(std::move(args), options);
    watcher->Start();
    return watcher;
  }
  // What plebisc --watch [--json] prints, once it has ended.
  std::string Listing(std::vector<std::string> args = {}) {
    auto listing = Watch(std::move(args));
    EXPECT_EQ(listing->WaitForExit(), 0);
    listing->Settle();
    std::string text = listing->Transcript();
    for (size_t at; (at = text.find('\r')) != std::string::npos;) text.erase(at, 1);
    return text;
  }
};

TEST_F(WatchE2e, AWatcherSeesTheCallAndItsAltHHangsTheCallerUpWithTheDropFileBack) {
  StartHeadlessAtMenu();
  struct stat st {};
  ASSERT_EQ(stat(RunDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(SocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string pid = std::to_string(door_->Pid());
  std::string activity = "User verhaelt sich demokratisch und ist im Plebiscan";
  EXPECT_EQ(Listing(),
            "Node   Caller                              Minutes  PID      Activity\n"
            "1      Erika Muster                              0  " +
                pid + std::string(9 - pid.size(), ' ') + activity + "\n");
  EXPECT_EQ(Listing({"--json"}),
            "[\n {\"node\": \"1\", \"caller\": \"Erika Muster\", \"minutes\": "
            "0, \"activity\": \"" +
                activity + "\", \"pid\": " + pid + "}\n]\n");

  auto watcher = Watch({"1"});
  ASSERT_TRUE(watcher->WaitForTextAt(24, 13, kMenuItem)) << watcher->ScreenText();
  // The same cells, colours and all, as the caller's screen, also after
  // the caller's key.
  EXPECT_TRUE(SameScreen(*watcher, caller_)) << watcher->ScreenText();
  EXPECT_EQ(BarRow(watcher->Screen()), 9);
  MoveBarDown();
  EXPECT_TRUE(SameScreen(*watcher, caller_)) << watcher->ScreenText();
  EXPECT_EQ(BarRow(watcher->Screen()), 10);

  watcher->Press(kAltH);
  EXPECT_EQ(door_->WaitForExit(), 0);
  caller_.Settle();
  EXPECT_TRUE(caller_.Closed());
  EXPECT_NE(BbsLog().find("RA01 Carrier lost.\r\n"), std::string::npos) << BbsLog();
  ExpectDropFileBack(CallerExitInfo(), 0);
  // The watch ends with the call: its last screen stays, the exit code
  // below it.
  EXPECT_EQ(watcher->WaitForExit(), 0);
  watcher->Settle();
  EXPECT_NE(watcher->ScreenText().find("The door on node 1 has ended with exit code 0."),
            std::string::npos)
      << watcher->ScreenText();
  EXPECT_NE(watcher->ScreenText().find("Stimme abgeben"), std::string::npos)
      << watcher->ScreenText();
  EXPECT_FALSE(PathExists(SocketPath()));
  EXPECT_EQ(Listing(), "No door is running.\n");
}

TEST_F(WatchE2e, TwoWatchersSeeTheStatusLineAndEitherSwitchesItsPages) {
  StartHeadlessKitDoor();
  auto first = Watch({"1"});
  auto second = Watch({"1"});
  for (DoorRun* w : {first.get(), second.get()}) {
    ASSERT_TRUE(w->WaitForTextAt(1, 24, "Erika Muster of Bonn")) << w->ScreenText();
    EXPECT_TRUE(w->WaitForTextAt(70, 25, "[F9]=Help")) << w->ScreenText();
    EXPECT_TRUE(w->WaitForTextAt(1, 1, "Kit-Testtuer")) << w->ScreenText();
  }
  first->Press(kF2);
  for (DoorRun* w : {first.get(), second.get()}) {
    EXPECT_TRUE(w->WaitForTextAt(1, 24, "Voice#: ")) << w->ScreenText();
  }
  second->Press(kF1);
  for (DoorRun* w : {first.get(), second.get()}) {
    EXPECT_TRUE(w->WaitForTextAt(1, 24, "Erika Muster of Bonn")) << w->ScreenText();
  }
  // An ordinary key from a watcher is the sysop's key at the node.
  second->Type("x");
  EXPECT_TRUE(first->WaitForTextAt(1, 2, "Taste 120")) << first->ScreenText();
  caller_.Settle();
  EXPECT_EQ(caller_.Received().find("Voice#:"), std::string::npos);
  caller_.Type("q");
  EXPECT_EQ(door_->WaitForExit(), 0);
  EXPECT_EQ(DropFile()[kStatusLineMode], 1);
  for (DoorRun* w : {first.get(), second.get()}) EXPECT_EQ(w->WaitForExit(), 0);
}

TEST_F(WatchE2e, AltJFromAWatcherGivesThatWatcherAShellOnAPseudoTerminal) {
  StartHeadlessAtMenu();
  auto watcher = Watch({"1"});
  auto other = Watch({"1"});
  ASSERT_TRUE(watcher->WaitForTextAt(24, 13, kMenuItem)) << watcher->ScreenText();
  ASSERT_TRUE(other->WaitForTextAt(24, 13, kMenuItem)) << other->ScreenText();
  watcher->Press("\x1bj");
  watcher->Settle(300);
  // A terminal of its own: the shell knows it is on one, and its size.
  watcher->Type("tty -s && echo on-a-tty-$((6*7)) && stty size\r");
  EXPECT_TRUE(watcher->WaitForText("on-a-tty-42")) << watcher->ScreenText();
  EXPECT_TRUE(watcher->WaitForText("25 80")) << watcher->ScreenText();
  EXPECT_EQ(other->ScreenText().find("on-a-tty"), std::string::npos);
  watcher->Type("exit\r");
  // The door's screen is back, and the caller is served again.
  EXPECT_TRUE(watcher->WaitForTextAt(24, 13, kMenuItem)) << watcher->ScreenText();
  watcher->Settle();
  EXPECT_EQ(watcher->ScreenText().find("on-a-tty"), std::string::npos) << watcher->ScreenText();
  MoveBarDown();
  EXPECT_TRUE(SameScreen(*watcher, caller_)) << watcher->ScreenText();
  EXPECT_TRUE(SameScreen(*other, caller_)) << other->ScreenText();
  // A watcher that leaves its shell's terminal hangs the shell up.
  watcher->Press("\x1bj");
  watcher->Settle(300);
  watcher->Type(kDetach);
  EXPECT_EQ(watcher->WaitForExit(), 0);
  MoveBarDown();
  EXPECT_TRUE(SameScreen(*other, caller_)) << other->ScreenText();
}

// A local run at its terminal is watched as "local": both terminals show
// the door's screen, and a name typed at either is the door's input.
TEST_F(WatchE2e, ALocalRunIsWatchedBesideItsOwnTerminal) {
  WritePoll(SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1), Question("Bier?").Bytes());
  RunOptions options;
  options.DataDir = node_.Path();
  options.Clock.clear();
  options.Env = {{"PLEBISCAN_RUN", RunDir()}};
  DoorRun local({"/LOCAL"}, options);
  local.Start();
  ASSERT_TRUE(local.WaitForText("Welchen Namen moechten Sie benutzen : ")) << local.ScreenText();
  EXPECT_NE(Listing().find("local  "), std::string::npos);
  auto watcher = Watch({"local"});
  ASSERT_TRUE(watcher->WaitForText("Welchen Namen moechten Sie benutzen : "))
      << watcher->ScreenText();
  watcher->Type("Ha");
  local.Type("ns");
  EXPECT_TRUE(watcher->WaitForText("Welchen Namen moechten Sie benutzen : Hans"))
      << watcher->ScreenText();
  EXPECT_TRUE(local.WaitForText("Welchen Namen moechten Sie benutzen : Hans"))
      << local.ScreenText();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(watcher->Row(row), local.Row(row)) << row;
  EXPECT_EQ(watcher->Screen().CursorColumn(), local.Screen().CursorColumn());
  EXPECT_EQ(watcher->Screen().CursorRow(), local.Screen().CursorRow());
}

TEST_F(WatchE2e, NoDoorOnTheNodeOrAWrongOptionIsSaidSo) {
  ASSERT_EQ(mkdir(RunDir().c_str(), 0700), 0);
  auto watcher = Watch({"7"});
  EXPECT_EQ(watcher->WaitForExit(), 1);
  watcher->Settle();
  EXPECT_NE(watcher->ScreenText().find("plebisc: no door is running on node 7"), std::string::npos)
      << watcher->ScreenText();
  auto wrong = Watch({"--jsn"});
  EXPECT_EQ(wrong->WaitForExit(), 2);
  wrong->Settle();
  EXPECT_NE(wrong->ScreenText().find("Usage: plebisc --watch [--json] | --watch NODE"),
            std::string::npos)
      << wrong->ScreenText();
  EXPECT_EQ(Listing({"--json"}), "[]\n");
}

TEST_F(WatchE2e, DetachLeavesTheCallRunning) {
  StartHeadlessAtMenu();
  auto watcher = Watch({"1"});
  ASSERT_TRUE(watcher->WaitForTextAt(24, 13, kMenuItem)) << watcher->ScreenText();
  watcher->Type(kDetach);
  EXPECT_EQ(watcher->WaitForExit(), 0);
  watcher->Settle();
  EXPECT_NE(watcher->ScreenText().find("Detached from node 1; the call goes on."),
            std::string::npos)
      << watcher->ScreenText();
  MoveBarDown();
  EXPECT_TRUE(door_->Running());
  auto again = Watch({"1"});
  ASSERT_TRUE(again->WaitForTextAt(24, 13, kMenuItem)) << again->ScreenText();
  EXPECT_TRUE(SameScreen(*again, caller_)) << again->ScreenText();
  EXPECT_EQ(BarRow(again->Screen()), 10);
}

TEST_F(WatchE2e, AWatcherThatNeverReadsNeitherDelaysTheCallerNorMissesTheLastScreen) {
  WriteNode();
  // A large screen file under the main menu: a screenful of colours again
  // and again.
  std::string screen;
  for (int i = 0; i < 100; ++i) {
    screen += "\x1b[2J";
    for (int row = 1; row <= 20; ++row) {
      screen += "\x1b[" + std::to_string(row) + ";1H\x1b[" + std::to_string(31 + (i + row) % 7) +
                "m" + std::string(70, static_cast<char>('A' + i % 26));
    }
  }
  WriteFileBytes(Path("PLEBISC.ANS"), screen + "\x1b[0m\x1b[2J");
  door_ = StartHeadless(caller_, node_);
  for (int i = 0; i < 500 && !PathExists(SocketPath()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  RawWatcher stuck(SocketPath());
  ASSERT_TRUE(stuck.Connected());
  // Every attach is answered with a whole screen: far more than the
  // socket holds, and the watcher reads none of it.
  ASSERT_TRUE(stuck.Send(platform::WatchMessage::Attach, platform::EncodeWindowSize(80, 25), 200));
  auto watcher = Watch({"1"});
  // The menu is drawn lower over a screen file.
  ASSERT_TRUE(caller_.WaitForTextAt(25, 20, kMenuItem, 10000)) << caller_.ScreenText();
  ASSERT_TRUE(watcher->WaitForTextAt(25, 20, kMenuItem)) << watcher->ScreenText();
  MoveBarDown();
  ASSERT_TRUE(WaitForBar(*watcher, 17)) << watcher->ScreenText();
  // Reading again, it is sent the screen as it is now.
  EXPECT_TRUE(stuck.Drain());
  MoveBarDown();
  ASSERT_TRUE(WaitForBar(*watcher, 18)) << watcher->ScreenText();
  EXPECT_TRUE(stuck.Drain());
  EXPECT_NE(stuck.LastFrameRow(20).find(kMenuItem), std::string::npos) << stuck.LastFrameRow(20);
  EXPECT_EQ(stuck.LastFrameAttr(30, 18), watcher->Cell(30, 18).Attr());
  EXPECT_EQ(stuck.LastFrameAttr(30, 17), watcher->Cell(30, 17).Attr());
  EXPECT_NE(stuck.LastFrameAttr(30, 18), stuck.LastFrameAttr(30, 17));
  // One that goes away with screens half sent costs the call nothing.
  {
    RawWatcher vanishing(SocketPath());
    ASSERT_TRUE(
        vanishing.Send(platform::WatchMessage::Attach, platform::EncodeWindowSize(80, 25), 100));
  }
  MoveBarDown();
  ASSERT_TRUE(WaitForBar(*watcher, 19)) << watcher->ScreenText();
  EXPECT_TRUE(door_->Running());
}

TEST_F(WatchE2e, AStaleSocketIsReplacedAndASecondDoorOnTheNodeRunsWithoutOne) {
  // A killed door's socket: bound, never unlinked, nobody listening.
  ASSERT_EQ(mkdir(RunDir().c_str(), 0700), 0);
  int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);
  StartHeadlessAtMenu();
  auto watcher = Watch({"1"});
  EXPECT_TRUE(watcher->WaitForTextAt(24, 13, kMenuItem)) << watcher->ScreenText();

  // Another call on node 1 while this one runs keeps its hands off the
  // socket and runs as without one.
  TelnetCaller otherCaller;
  auto second = StartHeadless(otherCaller, node_);
  EXPECT_TRUE(otherCaller.WaitForTextAt(24, 13, kMenuItem)) << otherCaller.ScreenText();
  EXPECT_NE(
      BbsLog().find("No sysop window: " + SocketPath() +
                    " belongs to the running door of process " + std::to_string(door_->Pid())),
      std::string::npos)
      << BbsLog();
  MoveBarDown();
  EXPECT_TRUE(SameScreen(*watcher, caller_)) << watcher->ScreenText();
}

TEST_F(WatchE2e, ARunDirectoryOthersMayWriteIntoIsRefusedAndTheCallRunsWithoutASocket) {
  ASSERT_EQ(mkdir(RunDir().c_str(), 0700), 0);
  ASSERT_EQ(chmod(RunDir().c_str(), 0777), 0);
  StartHeadlessAtMenu();
  EXPECT_NE(BbsLog().find("No sysop window: others may write into the run directory " + RunDir()),
            std::string::npos)
      << BbsLog();
  EXPECT_FALSE(PathExists(SocketPath()));
  auto watcher = Watch({"1"});
  EXPECT_EQ(watcher->WaitForExit(), 1);
  watcher->Settle();
  EXPECT_NE(watcher->ScreenText().find("others may write into the run directory"),
            std::string::npos)
      << watcher->ScreenText();
}

TEST_F(WatchE2e, AProcessOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a process as nobody";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  StartHeadlessAtMenu();
  // Even with the directory and the socket opened to everyone by mistake,
  // the door looks at who connects.
  ASSERT_EQ(chmod(node_.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(RunDir().c_str(), 0711), 0);
  ASSERT_EQ(chmod(SocketPath().c_str(), 0666), 0);
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(answer[0]);
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
    RawWatcher intruder(SocketPath());
    if (!intruder.Connected()) _exit(4);
    // ALT-H, if it were let through.
    intruder.Send(platform::WatchMessage::Attach, platform::EncodeWindowSize(80, 25));
    intruder.Send(platform::WatchMessage::Keys, std::string_view("\0#", 2));
    intruder.Drain(1000);
    std::string kinds;
    for (auto& [type, payload] : intruder.Messages()) kinds += static_cast<char>(type);
    (void)!write(answer[1], kinds.data(), kinds.size());
    _exit(0);
  }
  close(answer[1]);
  std::string kinds;
  char buffer[256];
  for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;) kinds.append(buffer, n);
  close(answer[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(kinds, "R");  // refused: no description, no frame
  EXPECT_TRUE(door_->Running());
  MoveBarDown();
}

}  // namespace
}  // namespace e2e
