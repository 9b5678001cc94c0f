// The text device: chunks and their system calls, centred writes, abort
// keys and line input with its echo.
#include "kit/terminal/text_device.h"

#include "kit/terminal/caller_line.h"
#include "kit/terminal/services.h"

namespace kit {
namespace {

class TextDeviceTest : public CallerLine {};

TEST_F(TextDeviceTest, ChunksAreWrittenWholeAndTogether) {
  uint64_t before = platform::LinePort.WriteCalls;
  Write(std::string(300, 'x'));  // chunks of 128, 128 and 44
  Write("\x1b[1;31m" + std::string(100, 'y'));
  EXPECT_EQ(Received(), std::string(300, 'x') + "\x1b[1;31m" + std::string(100, 'y'));
  EXPECT_EQ(platform::LinePort.WriteCalls - before, 1u);  // gathered until the caller is waited for
}

// A code is found wherever it stands in a chunk, before, in and after the
// blocks the plain text around it is looked through in.
TEST_F(TextDeviceTest, ACodeActsWhereverItStandsInAChunk) {
  for (size_t at = 0; at <= 60; ++at) {
    for (const std::string& code : {std::string("`F14:"), std::string("\x16\x01\x0e")}) {
      MoveCursor(1, 3);
      platform::SetTextAttr(7);
      platform::ClearToEndOfLine();
      Write(std::string(at, 'x') + code + "y" + std::string(60 - at, 'z'));
      std::string what = std::to_string(at) + (code[0] == '`' ? " backtick" : " avatar");
      EXPECT_EQ(Row(3), std::string(at, 'x') + "y" + std::string(60 - at, 'z')) << what;
      int column = static_cast<int>(at) + 1;  // the y's
      if (at > 0) {
        EXPECT_EQ(CellAt(column - 1, 3).Attr & 15, 7) << what;
      }
      EXPECT_EQ(CellAt(column, 3).Attr & 15, 14) << what;
    }
  }
  Received();
}

TEST_F(TextDeviceTest, ACentredWriteStartsWhereItsVisibleTextIsCentred) {
  struct Case {
    std::string Text;
    int Column;
  };
  DoorState.ExitInfo.UserName = "Anna Berg";
  const Case cases[] = {
      {"`C:Hallo", 39},
      {"`c:Hallo\r\n", 39},
      {"`C:`F14:Hallo`F7:", 39},
      {"`C:\x06"
       "A!",
       36},
      {"`C:" + std::string(80, 'x'), 1},
      {"`C:" + std::string(81, 'x'), 1},
      {"ab`C:cd", 1},
  };
  for (const Case& c : cases) {
    MoveCursor(1, 3);
    platform::ClearToEndOfLine();
    Write(c.Text);
    int first = 1;
    while (first <= 80 && CellAt(first, 3).Char == ' ') ++first;
    EXPECT_EQ(first, c.Column) << c.Text;
  }
}

TEST_F(TextDeviceTest, AnAbortKeyStopsTheOutputAndStaysQueued) {
  SetAbortKeys("sS");
  CallerTypes("xs");
  Write("first ");
  Write("second");
  EXPECT_EQ(Received(), "fi");  // x is dropped, s aborts after the i
  EXPECT_TRUE(AbortRequested());
  EXPECT_EQ(WaitForAbortKey(), 's');
  EXPECT_TRUE(DoorState.AbortKeys.empty());
  Write("again");
  EXPECT_EQ(Received(), "again");
}

TEST_F(TextDeviceTest, WaitingForAnAbortKeyTakesTypedAheadKeysAtOnce) {
  SetAbortKeys("sS");
  DoorState.LocalKeyQueue = "xys";
  int64_t before = platform::NowMs();
  EXPECT_EQ(WaitForAbortKey(), 's');
  EXPECT_EQ(platform::NowMs(), before);
  EXPECT_TRUE(DoorState.LocalKeyQueue.empty());
}

TEST_F(TextDeviceTest, ALineIsReadWithItsEchoAndATypedBacktickStaysOne) {
  CallerTypes("a`b\b\bc\x01\r");
  EXPECT_EQ(ReadInputLine(), "ac");
  EXPECT_EQ(Received(), "a`b\b \b\b \bc\r\n");
  EXPECT_EQ(Row(1), "ac");
}

TEST_F(TextDeviceTest, BackspaceAtTheStartOfALineSendsNothing) {
  CallerTypes("\bx\r");
  EXPECT_EQ(ReadInputLine(), "x");
  EXPECT_EQ(Received(), "x\r\n");
}

TEST_F(TextDeviceTest, ALineHoldsAtMost126Characters) {
  CallerTypes(std::string(130, 'z') + "\r");
  EXPECT_EQ(ReadInputLine(), std::string(126, 'z'));
}

TEST_F(TextDeviceTest, TheLocalCallReadsNoLine) {
  DoorState.LocalCall = true;
  CallerTypes("q");
  platform::QueueLocalKeys("k");
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_FALSE(PollInput());
  Write("seen");
  EXPECT_EQ(Received(), "");
  EXPECT_EQ(Row(1), "seen");
}

// The page the sysop picks goes back in the drop file; once the door runs
// the page keys are off and the choice stays.
TEST_F(TextDeviceTest, APageKeyIsTheSysopsChoiceOfStatusPage) {
  DoorState.ChosenStatusPage = 1;
  platform::QueueLocalKeys(std::string("\0\x3D", 2));  // F3
  EXPECT_FALSE(PollInput());
  EXPECT_EQ(DoorState.ChosenStatusPage, 3);
  DoorState.DoorRunning = true;
  platform::QueueLocalKeys(std::string("\0\x3E", 2));  // F4
  PollInput();
  EXPECT_EQ(DoorState.ChosenStatusPage, 3);
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

class TelnetCallerTest : public CallerLine {
 protected:
  void SetUp() override {
    CallerLine::SetUp();
    platform::CloseLinePort();
    platform::LineSetting s;
    s.Kind = platform::LineKind::TelnetSocket;
    s.InFd = s.OutFd = door_;
    ASSERT_TRUE(platform::OpenLinePort(s));
  }
};

TEST_F(TelnetCallerTest, TelnetCommandsNeverReachTheDoorAndEnterIsOneKey) {
  CallerTypes(
      std::string("\xFF\xFB\x1F"
                  "a\r\0\xFF\xF1\r\n",
                  11));
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(GetKey(), 13);
  EXPECT_EQ(GetKey(), 13);
  EXPECT_FALSE(PollInput());
  EXPECT_EQ(Received(), "\xFF\xFE\x1F");  // WILL NAWS refused
}

TEST_F(TelnetCallerTest, ByteFFIsSentDoubled) {
  Write("\xFF");
  EXPECT_EQ(Received(), "\xFF\xFF");
  EXPECT_EQ(CellAt(1, 1).Char, 0xFF);
}

}  // namespace
}  // namespace kit
