// The caller's bytes as PC key codes, and how the input poll merges them
// with the sysop's keys and dispatches sysop keys.
#include "kit/terminal/caller_keys.h"

#include "kit/terminal/caller_line.h"
#include "kit/terminal/services.h"
#include "kit/terminal/text_device.h"
#include "platform/event_loop.h"

namespace kit {
namespace {

std::string Decode(std::string_view bytes) {
  CallerKeyDecoder decoder;
  std::string keys;
  for (char b : bytes) FeedCallerByte(decoder, static_cast<uint8_t>(b), 0, keys);
  CallerBytesEnded(decoder, keys);
  return keys;
}

std::string Key(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

TEST(CallerKeyDecoderTest, TranslatesTerminalKeys) {
  struct Case {
    std::string Bytes, Keys;
  };
  const Case cases[] = {
      {"\x1b[A", Key(72)},
      {"\x1b[B", Key(80)},
      {"\x1b[C", Key(77)},
      {"\x1b[D", Key(75)},
      {"\x1b[H", Key(71)},
      {"\x1b[K", Key(79)},
      {"\x1b[Z", "\x1b[Z"},
      // VT220-style editing keys (tmux, the Linux console), keypad mode,
      // xterm's End, modified keys; a sequence that is no key is dropped.
      {"\x1b[1~", Key(71)},
      {"\x1b[2~", Key(82)},
      {"\x1b[3~", Key(83)},
      {"\x1b[4~", Key(79)},
      {"\x1b[5~", Key(73)},
      {"\x1b[6~", Key(81)},
      {"\x1b[7~", Key(71)},
      {"\x1b[8~", Key(79)},
      {"\x1b[F", Key(79)},
      {"\x1bOA", Key(72)},
      {"\x1bOH", Key(71)},
      {"\x1bOF", Key(79)},
      {"\x1bOP", Key(59)},
      {"\x1bOx", "\x1bOx"},
      {"\x1b[1;5A", Key(72)},
      {"\x1b[3;2~", Key(83)},
      {"\x1b[15~x", "x"},
      {"\x1b[999999999999~x", "x"},
      {"\x1bx", "\x1bx"},
      {"\x1b", "\x1b"},
      {"\x01", Key(115)},
      {"\x03", Key(81)},
      {"\x06", Key(116)},
      {"\x07", Key(83)},
      {"\x12", Key(73)},
      {"\x16", Key(82)},
      {"\x7f", Key(83)},
      {std::string("\0H", 2), Key(72)},
      {std::string("\0", 1), ""},
      {"a\r\x08", "a\r\x08"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.Bytes), c.Keys) << c.Bytes;
}

// The decoder waits for nobody: it says until when a sequence may go on,
// and what it stands for once that time has passed.
TEST(CallerKeyDecoderTest, SaysWhenASequenceIsGivenUp) {
  struct Case {
    std::string Bytes;
    int64_t Deadline;     // after the bytes came at 1000
    std::string Expired;  // the keys once it has passed
  };
  const Case cases[] = {
      {"\x1b", 1000 + kCallerEscapeMs, "\x1b"},
      {std::string("\0", 1), 1000, ""},
      {"\x1b[", -1, ""},
      {"\x1bO", -1, ""},
      {"\x1b[1;", -1, ""},
      {"x", -1, "x"},
  };
  for (const Case& c : cases) {
    CallerKeyDecoder decoder;
    std::string keys;
    for (char b : c.Bytes) FeedCallerByte(decoder, static_cast<uint8_t>(b), 1000, keys);
    EXPECT_EQ(CallerKeyDeadline(decoder), c.Deadline) << c.Bytes;
    if (c.Deadline > 0) {
      ExpireCallerKeys(decoder, c.Deadline - 1, keys);
      EXPECT_EQ(CallerKeyDeadline(decoder), c.Deadline) << c.Bytes;
    }
    ExpireCallerKeys(decoder, 1'000'000, keys);
    EXPECT_EQ(keys, c.Expired) << c.Bytes;
  }
}

class InputPollTest : public CallerLine {};

TEST_F(InputPollTest, CursorKeysFromTheCallerArriveAsExtendedKeys) {
  CallerTypes("\x1b[Ax");
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 72);
  EXPECT_EQ(GetKey(), 'x');
}

TEST_F(InputPollTest, WhatComesAfterAPollThatFoundNothingIsTakenByTheNextOne) {
  EXPECT_FALSE(PollInput());
  CallerTypes("a");
  EXPECT_TRUE(PollInput());
  EXPECT_EQ(GetKey(), 'a');
}

// The key wait's poll finds nothing; the key comes as its wait blocks.
TEST_F(InputPollTest, AKeyComingDuringTheKeyWaitIsTakenAtOnce) {
  static int caller;
  caller = caller_;
  platform::SetBeforeSleep([] {
    EXPECT_EQ(write(caller, "k", 1), 1);
    platform::SetBeforeSleep(nullptr);
  });
  int64_t before = platform::NowMs();
  EXPECT_EQ(GetKey(), 'k');
  EXPECT_LT(platform::NowMs() - before, 1000);  // the wait did not run to its end
  platform::SetBeforeSleep(nullptr);
}

TEST_F(InputPollTest, ALoneEscIsDeliveredAfterAbout100Ms) {
  CallerTypes("\x1b");
  int64_t start = platform::NowMs();
  EXPECT_EQ(GetKey(), 27);
  int64_t waited = platform::NowMs() - start;
  EXPECT_GE(waited, 90);
  EXPECT_LT(waited, 400);
}

TEST_F(InputPollTest, LocalKeysGoFirstButARemotePairStaysWhole) {
  CallerTypes("\x1b[A");
  PollInput();
  EXPECT_EQ(GetKey(), 0);
  platform::QueueLocalKeys("M");
  EXPECT_EQ(GetKey(), 72);
  EXPECT_FALSE(DoorState.LastKeyWasLocal);
  CallerTypes("r");
  PollInput();
  EXPECT_EQ(GetKey(), 'M');
  EXPECT_TRUE(DoorState.LastKeyWasLocal);
  EXPECT_EQ(GetKey(), 'r');
}

int handlerRuns = 0;
bool keysEnabledInHandler = true;
std::vector<int> pagesShown;

TEST_F(InputPollTest, SysopKeysRunTheirHandlersAndFunctionKeysNeverReachTheDoor) {
  handlerRuns = 0;
  pagesShown.clear();
  DoorState.SysopKeyTable[35] = [] {
    ++handlerRuns;
    keysEnabledInHandler = DoorState.SysopKeysEnabled;
  };
  DoorState.ShowStatusPageHook = [](int page) { pagesShown.push_back(page); };
  // ALT-H, F1, F8, ALT-C (no handler), then a letter.
  platform::QueueLocalKeys(Key(35) + Key(59) + Key(66) + Key(46) + "x");
  EXPECT_EQ(GetKey(), 0);
  EXPECT_EQ(GetKey(), 46);
  EXPECT_EQ(GetKey(), 'x');
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_FALSE(keysEnabledInHandler);
  EXPECT_TRUE(DoorState.SysopKeysEnabled);
  EXPECT_EQ(pagesShown, (std::vector<int>{11, 18}));
  DoorState.DoorRunning = true;
  pagesShown.clear();
  platform::QueueLocalKeys(Key(60) + "y");
  EXPECT_EQ(GetKey(), 'y');
  EXPECT_TRUE(pagesShown.empty());
}

TEST_F(InputPollTest, WaitForKeyFromReadsExtendedKeysWhole) {
  CallerTypes("\x1b[Bqj");
  EXPECT_EQ(WaitForKeyFrom("jJ"), 'j');
  EXPECT_FALSE(PollInput());
}

}  // namespace
}  // namespace kit
