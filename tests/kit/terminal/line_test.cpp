// The kit's line operations: no port means nothing happens, no usable line
// ends the program, and the status bits over a real socket pair.
#include "kit/terminal/line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "kit/bbs/door_state.h"
#include "kit/terminal/services.h"
#include "platform/line_port.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/speaker.h"

namespace kit {
namespace {

TEST(LineTest, WithoutAPortEveryOperationDoesNothing) {
  ResetKitState();
  ASSERT_FALSE(LineInUse);
  OpenLine();
  EXPECT_FALSE(platform::LinePortOpen());
  EXPECT_EQ(LineStatus(), 0);
  EXPECT_FALSE(CarrierPresent());
  EXPECT_FALSE(ByteWaiting());
  EXPECT_EQ(ReceiveByte(), 0);
  SendString("lost");
  WaitOutputDrained();  // returns at once
}

// What the local screen and the speaker got, told on the way out.
void TellScreen() {
  std::array<char, platform::kScreenColumns> row;
  std::fprintf(stderr, "[%s] bells %u\n", std::string(platform::RowText(0, row)).c_str(),
               platform::Speaker.Bells);
}

TEST(LineDeathTest, NoUsableLineEndsTheProgramWithCodeZero) {
  EXPECT_EXIT(
      {
        ResetKitState();
        platform::AddExitProc(TellScreen);
        LineInUse = true;
        setenv("PLEBISCAN_LINE", "/nonexistent/ttyS0", 1);
        OpenLine();
      },
      ::testing::ExitedWithCode(0), "\\[Unable to initialize fossil driver!! +\\] bells 3");
}

TEST(LineDeathTest, WhyThereIsNoLineGoesToStandardError) {
  struct Case {
    const char* Setting;
    const char* Why;
  };
  for (Case c :
       {Case{"bogus", "No line: unknown line setting\n"},
        Case{"/nonexistent/ttyS0", "No line: /nonexistent/ttyS0 cannot be opened as a line\n"}}) {
    EXPECT_EXIT(
        {
          ResetKitState();
          LineInUse = true;
          setenv("PLEBISCAN_LINE", c.Setting, 1);
          OpenLine();
        },
        ::testing::ExitedWithCode(0), c.Why)
        << c.Setting;
  }
}

TEST(LineTest, StatusBitsFollowTheSocket) {
  ResetKitState();
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  LineInUse = true;
  setenv("PLEBISCAN_LINE", ("socket:" + std::to_string(pair[0])).c_str(), 1);
  OpenLine();
  unsetenv("PLEBISCAN_LINE");
  // A telnet line asks for character mode first: WILL ECHO, WILL SGA, DO SGA,
  // sent with the first output.
  FlushLine();
  char asked[9];
  ASSERT_EQ(read(pair[1], asked, sizeof asked), 9);
  EXPECT_EQ(std::string(asked, 9), "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03");
  EXPECT_EQ(LineStatus(), kOutputEmptyBit | kCarrierBit);
  ASSERT_EQ(write(pair[1], "k", 1), 1);
  EXPECT_EQ(LineStatus(), kByteWaitingBit | kOutputEmptyBit | kCarrierBit);
  EXPECT_EQ(ReceiveByte(), 'k');
  SendString("hi");
  EXPECT_EQ(LineStatus() & kOutputEmptyBit, 0);
  FlushLine();
  char got[2];
  ASSERT_EQ(read(pair[1], got, 2), 2);
  WaitOutputDrained();
  EXPECT_EQ(LineStatus() & kOutputEmptyBit, kOutputEmptyBit);
  close(pair[1]);
  poll(nullptr, 0, 2);  // the closing is looked for once a millisecond
  EXPECT_FALSE(CarrierPresent());
  WaitOutputDrained();  // returns without carrier
  CloseLine();
  close(pair[0]);
}

}  // namespace
}  // namespace kit
