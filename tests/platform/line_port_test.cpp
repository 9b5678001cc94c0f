// The line backends on real descriptors: a socket pair (telnet), pipes
// (standard input/output) and a pty (a device by path).
#include "platform/line_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"

namespace platform {
namespace {

// Plays the caller at the far end of a socket, pipe or pty while the line port works on the near
// end. Input goes from WriteAll through the port to Drain; output goes through LineQueueOutput and
// LineFlushOutput to ReadAll, which waits for the first bytes and then takes 20 ms of silence as
// the end. The port is one global object, LinePort, so a test must close it before another opens
// it, and limits changed in it are set back by hand. The last tests cover how a setting is turned
// into a line.
std::string ReadAll(int fd, int waitMs = 200) {
  std::string got;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, waitMs) > 0) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
    waitMs = 20;
  }
  return got;
}

void WriteAll(int fd, std::string_view bytes) {
  // A fatal assertion leaves only this helper, and the calling test carries on. A short write
  // counts as a failure, which is fine for the few bytes sent here.
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

std::string Drain() {
  std::string got;
  // Stops after the first round that yields data, or after 50 empty rounds of 5 ms, about a
  // quarter of a second. Bytes that arrive later are left for the next call.
  for (int i = 0; i < 50 && got.empty(); ++i) {
    while (LineByteWaiting()) got.push_back(static_cast<char>(LineReceiveByte()));
    if (got.empty()) poll(nullptr, 0, 5);
  }
  return got;
}

class LinePortTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Comes before the descriptors are closed, because closing the port puts back modes and flags
    // on descriptors it was given.
    CloseLinePort();
    for (int fd : fds_) close(fd);
  }
  int Keep(int fd) {
    // TearDown closes what is listed here, so a test that closes a descriptor early must take its
    // entry out or set it to -1. Otherwise the number is closed twice, perhaps after it was
    // reused.
    fds_.push_back(fd);
    return fd;
  }
  std::vector<int> fds_;
};

class TelnetLineTest : public LinePortTest {
 protected:
  void SetUp() override {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    door_ = Keep(pair[0]);
    caller_ = Keep(pair[1]);
    LineSetting s;
    s.Kind = LineKind::TelnetSocket;
    s.InFd = s.OutFd = door_;
    ASSERT_TRUE(OpenLinePort(s));
  }
  int door_ = -1, caller_ = -1;
};

TEST_F(TelnetLineTest, NegotiationIsAnsweredAndNeverReachesTheDoor) {
  // Three telnet commands sit between the letters: DO ECHO, WILL TTYPE and a NOP, which gets no
  // answer. The literal is split because "\x01b" would be read as one escape.
  WriteAll(caller_,
           "a\xFF\xFD\x01"
           "b\xFF\xFB\x18"
           "c\xFF\xF1"
           "d");
  EXPECT_EQ(Drain(), "abcd");
  // DO ECHO is answered WILL ECHO, WILL TTYPE refused with DONT TTYPE.
  EXPECT_EQ(ReadAll(caller_), "\xFF\xFB\x01\xFF\xFE\x18");
}

// Eight-bit data (CP437, UTF-8) needs BINARY, whichever side asks for it.
TEST_F(TelnetLineTest, BinaryIsAgreedEitherWay) {
  const struct {
    const char* name;
    // BINARY is option 0, so the strings need an explicit length of 3 to keep their last byte.
    std::string asked, answer;
  } cases[] = {
      {"DO BINARY", std::string("\xFF\xFD\x00", 3), std::string("\xFF\xFB\x00", 3)},
      {"WILL BINARY", std::string("\xFF\xFB\x00", 3), std::string("\xFF\xFD\x00", 3)},
  };
  // Both cases run on one connection, so agreeing to send binary must not pass for having agreed
  // to receive it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The trailing "x" gives Drain something to return. With negotiation alone it would run
    // through all its empty rounds.
    WriteAll(caller_, c.asked + "x");
    EXPECT_EQ(Drain(), "x");
    EXPECT_EQ(ReadAll(caller_), c.answer);
  }
}

TEST_F(TelnetLineTest, EnterArrivesAsOneCr) {
  // Telnet sends Enter as CR LF or CR NUL, and the second byte is dropped in both forms. The CR at
  // the very end is delivered at once, without waiting to see what follows, so the port has to
  // remember it for the LF that opens the next write.
  WriteAll(caller_, std::string("x\r\ny\r\0z\r", 8));
  EXPECT_EQ(Drain(), "x\ry\rz\r");
  // A CR LF split across reads is still one CR.
  WriteAll(caller_, "\nq");
  EXPECT_EQ(Drain(), "q");
}

TEST_F(TelnetLineTest, EscapedIacIsOneByteOfData) {
  WriteAll(caller_, "\xFF\xFF");
  EXPECT_EQ(Drain(), "\xFF");
}

TEST_F(TelnetLineTest, ByteFFIsSentDoubledAndAChunkIsOneWrite) {
  // The counter runs on, so only the difference is checked.
  uint64_t before = LinePort.WriteCalls;
  LineQueueOutput("ab\xFF");
  LineQueueOutput("cd");
  LineFlushOutput();
  EXPECT_EQ(LinePort.WriteCalls - before, 1u);
  EXPECT_EQ(ReadAll(caller_),
            "ab\xFF\xFF"
            "cd");
}

// The checks after each chunk share one clock reading until the gathered
// chunks are written.
TEST_F(TelnetLineTest, ChunksGatherUntilEightKilobytesAndTheWriteEndsTheClockReading) {
  uint64_t before = LinePort.WriteCalls;
  // While this object is in scope SharedRealNs repeats one value, until the write of the gathered
  // chunks ends the reading.
  SharedClockReading reading;
  int64_t held = SharedRealNs();
  std::string chunk(128, 'x');
  // 63 chunks of 128 bytes make 8064, just under the limit; the next one reaches 8192 and triggers
  // the write.
  for (int i = 0; i < 63; ++i) {
    LineQueueOutput(chunk);
    LineEndOfChunk();
  }
  EXPECT_EQ(LinePort.WriteCalls, before);
  EXPECT_EQ(SharedRealNs(), held);
  LineQueueOutput(chunk);
  LineEndOfChunk();
  EXPECT_EQ(LinePort.WriteCalls - before, 1u);
  EXPECT_GT(SharedRealNs(), held);
  EXPECT_EQ(ReadAll(caller_), std::string(8192, 'x'));
}

// The caller on a TCP connection, where a full gather is written as more
// to follow.
class TcpTelnetLineTest : public LinePortTest {
 protected:
  void SetUp() override {
    int listener = Keep(socket(AF_INET, SOCK_STREAM, 0));
    // The port stays 0, so the system picks a free one, and getsockname then fills it in for the
    // connect below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t length = sizeof addr;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    caller_ = Keep(socket(AF_INET, SOCK_STREAM, 0));
    // Completes before accept is called, since the listening socket queues the connection. That
    // lets one thread play both ends.
    ASSERT_EQ(connect(caller_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    int door = Keep(accept(listener, nullptr, nullptr));
    LineSetting s;
    s.Kind = LineKind::TelnetSocket;
    s.InFd = s.OutFd = door;
    ASSERT_TRUE(OpenLinePort(s));
  }
  int caller_ = -1;
};

// A wait's flush with nothing queued still sends the gather the socket was
// told more would follow.
TEST_F(TcpTelnetLineTest, AFullGatherReachesTheCallerAtTheNextWait) {
  std::string chunk(128, 'x');
  for (int i = 0; i < 64; ++i) {
    LineQueueOutput(chunk);
    LineEndOfChunk();
  }
  // 64 chunks of 128 bytes are exactly 8192, so the last LineEndOfChunk has already written them
  // and the flush finds nothing queued.
  EXPECT_TRUE(LinePort.Out.empty());
  LineFlushOutput();
  // Held back, the bytes would come a fifth of a second later.
  EXPECT_EQ(ReadAll(caller_, 50), std::string(8192, 'x'));
}

TEST_F(TelnetLineTest, CarrierIsLostWhenTheCallerCloses) {
  EXPECT_TRUE(LineCarrier());
  close(caller_);
  // caller_ was the last descriptor kept, so this drops its entry.
  fds_.pop_back();
  poll(nullptr, 0, 2);  // the closing is looked for once a millisecond
  EXPECT_FALSE(LineCarrier());
  EXPECT_EQ(LineInputFd(), -1);
}

TEST_F(TelnetLineTest, ACallerWhoTakesNothingIsGoneAfterAWhile) {
  LinePort.StalledWriteNs = 50'000'000;
  LineQueueOutput(std::string(8 << 20, 'x'));  // far more than the socket holds
  LineFlushOutput();
  EXPECT_FALSE(LineCarrier());
  // LinePort outlives the test, so the 50 ms limit must not stay behind for later ones.
  LinePort.StalledWriteNs = 60'000'000'000;
}

TEST_F(TelnetLineTest, WaitingForTheOutputToDrainGivesUpOnACallerWhoTakesNothing) {
  LinePort.StalledWriteNs = 50'000'000;
  LineQueueOutput(std::string(1000, 'x'));  // fits in the socket, never read
  LineFlushOutput();
  // The flush has handed everything to the socket, yet bytes the caller hasn't read still count as
  // output on its way.
  EXPECT_FALSE(LineOutputEmpty());
  while (!LineOutputEmpty() && LineCarrier()) LineAwaitOutput();
  // Nothing reads from caller_, so the output can't drain and the loop above ends through the lost
  // carrier.
  EXPECT_FALSE(LineCarrier());
  LinePort.StalledWriteNs = 60'000'000'000;
}

TEST_F(TelnetLineTest, LoweringDtrHangsUp) {
  LineSetDtr(false);
  EXPECT_FALSE(LineCarrier());
  char b;
  // This read blocks, so a connection that stayed up would hang the test instead of failing it.
  EXPECT_EQ(read(caller_, &b, 1), 0);  // the caller sees the connection end
}

class PipeLineTest : public LinePortTest {
 protected:
  void SetUp() override {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    // Kept first because the carrier test clears fds_[0] after closing this descriptor.
    callerWrites_ = Keep(in[1]);
    Keep(in[0]);
    callerReads_ = Keep(out[0]);
    Keep(out[1]);
    LineSetting s;
    s.Kind = LineKind::StandardIo;
    s.InFd = in[0];
    s.OutFd = out[1];
    ASSERT_TRUE(OpenLinePort(s));
  }
  int callerWrites_ = -1, callerReads_ = -1;
};

TEST_F(PipeLineTest, BytesPassUnchangedBothWays) {
  WriteAll(callerWrites_, std::string("\r\n\0\xFF", 4));
  EXPECT_EQ(Drain(), std::string("\r\n\0\xFF", 4));
  LineQueueOutput(std::string("\xFF\r\n", 3));
  // Queued bytes count as output before any flush; the line is empty again once the caller has
  // read them.
  EXPECT_FALSE(LineOutputEmpty());
  LineFlushOutput();
  EXPECT_EQ(ReadAll(callerReads_), "\xFF\r\n");
  EXPECT_TRUE(LineOutputEmpty());
}

TEST_F(PipeLineTest, CarrierIsLostWhenTheCallerCloses) {
  EXPECT_TRUE(LineCarrier());
  close(callerWrites_);
  fds_[0] = -1;
  poll(nullptr, 0, 2);  // the closing is looked for once a millisecond
  EXPECT_FALSE(LineCarrier());
}

TEST_F(PipeLineTest, ACallerWhoTakesNothingIsGoneAfterAWhileAndTheDescriptorIsPutBack) {
  LinePort.StalledWriteNs = 50'000'000;
  // Noted while the port is open, since the check comes after closing it.
  int outFd = LinePort.OutFd;
  LineQueueOutput(std::string(8 << 20, 'x'));  // far more than the pipe holds
  LineFlushOutput();
  EXPECT_FALSE(LineCarrier());
  LinePort.StalledWriteNs = 60'000'000'000;
  CloseLinePort();
  // O_NONBLOCK belongs to the open file, which other processes may share as their standard output,
  // so leaving it set would change their writes too.
  EXPECT_EQ(fcntl(outFd, F_GETFL) & O_NONBLOCK, 0);
}

class PtyLineTest : public LinePortTest {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    Keep(master_);
    // Both calls must come before the port opens the other end by its path.
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    LineSetting s = ChooseLine(ptsname(master_), 0);
    ASSERT_EQ(s.Kind, LineKind::Device);
    ASSERT_TRUE(OpenLinePort(s));
  }
  int master_ = -1;
};

TEST_F(PtyLineTest, RawModeKeepsEveryByte) {
  LineQueueOutput("a\nb\r");
  LineFlushOutput();
  EXPECT_EQ(ReadAll(master_), "a\nb\r");
  // In a terminal's usual mode 0x03 raises a signal, CR turns into LF and 0x7F erases a character.
  // All of them, and the zero, must arrive as data.
  WriteAll(master_, std::string("\x03\r\x7F\0", 4));
  EXPECT_EQ(Drain(), std::string("\x03\r\x7F\0", 4));
}

TEST_F(PtyLineTest, CarrierIsLostWhenTheOtherEndCloses) {
  EXPECT_TRUE(LineCarrier());
  close(master_);
  fds_[0] = -1;
  poll(nullptr, 0, 2);  // the closing is looked for once a millisecond
  EXPECT_FALSE(LineCarrier());
}

TEST_F(PtyLineTest, LoweringDtrHangsUp) {
  LineSetDtr(false);
  EXPECT_FALSE(LineCarrier());
}

TEST(StandardIoPtyTest, ACallerOnAPtyGetsRawModeAndTheModesComeBack) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  // Read before the port opens, as the reference for the comparison at the end. The slave must
  // stay open after CloseLinePort for the second reading.
  tcgetattr(slave, &before);
  LineSetting s;
  s.Kind = LineKind::StandardIo;
  s.InFd = s.OutFd = slave;
  ASSERT_TRUE(OpenLinePort(s));
  LineQueueOutput("a\nb");
  LineFlushOutput();
  EXPECT_EQ(ReadAll(master), "a\nb");  // no LF to CR LF
  WriteAll(master, "\x03q\r");
  EXPECT_EQ(Drain(), "\x03q\r");  // no signal, no line editing
  CloseLinePort();
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  close(slave);
  close(master);
}

TEST(LineSettingTest, ChoosesTheLineFromTheSetting) {
  struct Case {
    const char* Setting;
    LineKind Kind;
    int Fd;
    const char* Path;
  };
  const Case cases[] = {
      {"stdio", LineKind::StandardIo, 0, ""},
      {"socket", LineKind::TelnetSocket, 0, ""},
      {"socket:7", LineKind::TelnetSocket, 7, ""},
      {"serial", LineKind::Device, 0, "/dev/ttyS2"},
      {"/dev/ttyUSB0", LineKind::Device, 0, "/dev/ttyUSB0"},
      {"socket:x", LineKind::None, 0, ""},
      {"modem", LineKind::None, 0, ""},
  };
  for (const Case& c : cases) {
    // The second argument supplies the number for "serial", so 2 gives /dev/ttyS2.
    LineSetting s = ChooseLine(c.Setting, 2);
    EXPECT_EQ(s.Kind, c.Kind) << c.Setting;
    if (c.Kind == LineKind::TelnetSocket) {
      EXPECT_EQ(s.InFd, c.Fd) << c.Setting;
    }
    EXPECT_EQ(s.DevicePath, c.Path) << c.Setting;
    // A reason is given exactly when no line could be chosen.
    EXPECT_EQ(s.Problem.empty(), c.Kind != LineKind::None) << c.Setting;
  }
}

TEST(LineSettingTest, TheSettingWinsOverTheDropFilesLine) {
  struct Case {
    const char* Setting;  // nullptr: unset
    LineKind Kind;
    int Fd;
  };
  // The drop file's line is "socket:5" throughout. Unset and "auto" both fall back to it and give
  // descriptor 5, while "socket:4" and "stdio" override it.
  for (Case c :
       {Case{nullptr, LineKind::TelnetSocket, 5}, Case{"auto", LineKind::TelnetSocket, 5},
        Case{"socket:4", LineKind::TelnetSocket, 4}, Case{"stdio", LineKind::StandardIo, 0}}) {
    if (c.Setting) {
      setenv("PLEBISCAN_LINE", c.Setting, 1);
    } else {
      unsetenv("PLEBISCAN_LINE");
    }
    LineSetting s = ChooseLineFromEnvironment(0, "socket:5");
    EXPECT_EQ(s.Kind, c.Kind) << (c.Setting ? c.Setting : "unset");
    EXPECT_EQ(s.InFd, c.Fd) << (c.Setting ? c.Setting : "unset");
  }
  // The environment belongs to the whole process, so later tests would otherwise see the last
  // setting.
  unsetenv("PLEBISCAN_LINE");
}

TEST(LineSettingTest, AnUnusableLineDoesNotOpen) {
  LineSetting s;
  s.Kind = LineKind::Device;
  s.DevicePath = "/nonexistent/tty";
  EXPECT_FALSE(OpenLinePort(s));
  s.DevicePath = "/dev/null";  // no terminal
  EXPECT_FALSE(OpenLinePort(s));
  // A failed open must leave the port closed, not half set up.
  EXPECT_FALSE(LinePortOpen());
}

}  // namespace
}  // namespace platform
