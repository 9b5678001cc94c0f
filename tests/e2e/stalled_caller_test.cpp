// A caller whose connection stalls while the door writes (a dead peer, a
// full receive window): the door waits for the line without spinning, the
// watchdogs still end the call, and a termination signal from the BBS ends
// it through the exit routine within the bound: exit code 128 + N, the drop
// file back, USERDOES gone, a line in the BBS log.
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "platform/termination_signals.h"
#include "tests/e2e/bbs_call.h"

namespace e2e {
namespace {

// A caller on a loopback TCP connection that takes a few KB and then never
// reads again.
class StalledCaller {
 public:
  StalledCaller() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(listen(listener, 1), 0);
    EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    caller_ = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(caller_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    EXPECT_EQ(connect(caller_, reinterpret_cast<sockaddr*>(&address), length), 0);
    door_ = accept(listener, nullptr, nullptr);
    close(listener);
    // The kernel holds little of the door's output either, so that it
    // stalls after a few screens.
    setsockopt(door_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  }
  ~StalledCaller() {
    close(caller_);
    close(door_);
  }
  StalledCaller(const StalledCaller&) = delete;
  StalledCaller& operator=(const StalledCaller&) = delete;

  int DoorSocket() const { return door_; }
  void Type(std::string_view keys) {
    ASSERT_EQ(write(caller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // True once the door's socket holds output that has stopped moving.
  bool OutputStalled(DoorRun& door) {
    int last = -1;
    for (int i = 0; i < 200; ++i) {
      door.Settle(50);
      int queued = 0;
      ioctl(door_, SIOCOUTQ, &queued);
      if (queued > 0 && queued == last) return true;
      last = queued;
    }
    return false;
  }

 private:
  int caller_ = -1;
  int door_ = -1;
};

class StalledCallerE2e : public BbsCallE2e {
 protected:
  // A node whose main menu shows a big screen file from the data directory.
  void WriteNodeWithBigScreen() {
    WriteNode();
    std::string screen;
    for (int i = 0; screen.size() < 1'000'000; ++i) {
      screen += "\x1b[1;3" + std::to_string(i % 8) + "mZeile " + std::to_string(i) +
                " des grossen Bildschirms\r\n";
    }
    WriteFileBytes(Path("PLEBISC.ANS"), screen);
  }
  std::unique_ptr<DoorRun> StartFor(StalledCaller& caller, std::string clock) {
    RunOptions options;
    options.DataDir = node_.Path();
    options.Clock = std::move(clock);
    options.Env = {{"RA", node_.Path()}, {"PLEBISCAN_LINE", "socket:3"}};
    options.InheritFd = caller.DoorSocket();
    auto door = std::make_unique<DoorRun>(std::vector<std::string>{}, options);
    door->Start();
    return door;
  }
};

class StalledCallerSignalE2e : public StalledCallerE2e, public testing::WithParamInterface<int> {};

// The caller's keys fill the key queue meanwhile: the door waits for the
// line to take its output instead of waking for them (below 5 % of a core).
TEST_P(StalledCallerSignalE2e, EndsThroughTheExitRoutineWithinTheBound) {
  const int sig = GetParam();
  WriteNodeWithBigScreen();
  StalledCaller caller;
  caller.Type(std::string(3000, 'F'));
  auto started = std::chrono::steady_clock::now();
  door_ = StartFor(caller, "");  // the real clock: the bound is real time
  ASSERT_TRUE(caller.OutputStalled(*door_));
  door_->Settle(1000);
  auto signalled = std::chrono::steady_clock::now();
  kill(door_->Pid(), sig);
  EXPECT_EQ(door_->WaitForExit(platform::kTerminationGraceSeconds * 1000), 128 + sig);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  signalled)
                .count();
  // The drain's bound and a little for the files.
  EXPECT_LT(ms, platform::kSignalDrainMs + 2000);
  double wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
  EXPECT_LT(door_->CpuMs(), 0.05 * wallMs) << "CPU " << door_->CpuMs() << " ms in " << wallMs;
  ExpectDropFileBack(CallerExitInfo(), MinutesUsed(CallerExitInfo()));
  EXPECT_EQ(UserDoesFile(), "");
  const char* name = sig == SIGHUP ? "SIGHUP" : sig == SIGINT ? "SIGINT" : "SIGTERM";
  EXPECT_NE(BbsLog().find("RA01 Ended by signal " + std::to_string(sig) + " (" + name +
                          "), back to the BBS.\r\n"),
            std::string::npos)
      << BbsLog();
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledCallerSignalE2e, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == SIGTERM  ? std::string("Sigterm")
                                  : info.param == SIGHUP ? std::string("Sighup")
                                                         : std::string("Sigint");
                         });

// A caller who takes nothing for a minute is gone, keys queued or not.
TEST_F(StalledCallerE2e, ACallerWhoNeverReadsIsDroppedAfterAMinute) {
  WriteNodeWithBigScreen();
  StalledCaller caller;
  caller.Type(std::string(3000, 'F'));
  door_ = StartFor(caller, "2026-12-22T10:00:00");
  EXPECT_EQ(door_->WaitForExit(20'000), 0);
  EXPECT_NE(BbsLog().find("RA01 Carrier lost.\r\n"), std::string::npos) << BbsLog();
  ExpectDropFileBack(CallerExitInfo(), MinutesUsed(CallerExitInfo()));
  EXPECT_EQ(UserDoesFile(), "");
}

}  // namespace
}  // namespace e2e
