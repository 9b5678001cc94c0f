// The watch socket's messages byte for byte, and the run directory's
// place and checks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/watch_socket.h"
#include "platform/watch_wire.h"
#include "tests/scratch_dir.h"

namespace platform {
namespace {

// Pins the watch protocol to literal bytes and tries the run directory's rules on a real
// directory. The wire tests compare each encoder's output with bytes written out by hand, then
// give such bytes to the matching reader, so writer and reader cannot drift apart together. The
// socket tests map names to nodes and back, and work through the environment settings in their
// order of precedence. The last one leads a single scratch directory through creation, changes of
// mode and kinds of path that must be refused.
TEST(WatchWireTest, AMessageIsItsTypeItsLengthAndItsPayload) {
  // The explicit lengths matter: a plain literal would end at the payload's leading NUL. The 7
  // bytes are the type, the length 2 in four bytes with the lowest first, and the payload.
  EXPECT_EQ(WatchMessageBytes(WatchMessage::Keys, std::string_view("\0H", 2)),
            std::string("K\x02\x00\x00\x00\x00H", 7));
  EXPECT_EQ(WatchMessageBytes(WatchMessage::Bell), std::string("B\0\0\0\0", 5));
  EXPECT_EQ(EncodeNumber(0x01020304), "\x04\x03\x02\x01");
  EXPECT_EQ(EncodeWindowSize(132, 50), std::string("\x84\x00\x32\x00", 4));
}

TEST(WatchWireTest, MessagesAreTakenWholeFromWhatHasArrived) {
  std::string stream =
      WatchMessageBytes(WatchMessage::Keys, "ab") + WatchMessageBytes(WatchMessage::List);
  WatchMessage type;
  std::string payload;
  // The first message has 1 + 4 + 2 = 7 bytes, so 4 stops inside the length and 6 one byte short
  // of the payload.
  const struct {
    size_t Arrived;
    TakeResult Result;
  } cases[] = {{0, TakeResult::Incomplete},
               {4, TakeResult::Incomplete},
               {6, TakeResult::Incomplete},
               {7, TakeResult::Taken}};
  for (const auto& c : cases) {
    std::string buffer = stream.substr(0, c.Arrived);
    EXPECT_EQ(TakeWatchMessage(buffer, type, payload), c.Result) << c.Arrived;
  }
  std::string buffer = stream;
  ASSERT_EQ(TakeWatchMessage(buffer, type, payload), TakeResult::Taken);
  EXPECT_EQ(type, WatchMessage::Keys);
  EXPECT_EQ(payload, "ab");
  // The first take must have removed its 7 bytes, or this one would see Keys again. The payload
  // must also be emptied, not left at "ab".
  ASSERT_EQ(TakeWatchMessage(buffer, type, payload), TakeResult::Taken);
  EXPECT_EQ(type, WatchMessage::List);
  EXPECT_EQ(payload, "");
  EXPECT_TRUE(buffer.empty());
  // A length no message of ours has: the peer speaks something else.
  buffer = std::string("F\x01\x00\x10\x00", 5);
  // The length reads 0x00100001, over a million. The answer must be Bad although only the five
  // header bytes are there, or the reader would wait for the rest.
  EXPECT_EQ(TakeWatchMessage(buffer, type, payload), TakeResult::Bad);
}

TEST(WatchWireTest, AFrameIsTheCursorThenEveryCellRowByRow) {
  LocalScreen screen;
  screen.CursorX = 79;
  screen.CursorY = 24;
  screen.CursorVisible = false;
  screen.Cells[0] = Cell{'A', 0x1F};
  screen.Cells[2 * kScreenColumns + 5] = Cell{0xDB, 0x8E};
  std::string frame = EncodeFrame(screen);
  ASSERT_EQ(frame.size(), kFrameSize);
  // The literal is split because the hex escape would otherwise take in the A as another digit.
  EXPECT_EQ(frame.substr(0, 5), std::string("\x4F\x18\x00"
                                            "A\x1F",
                                            5));
  // Three cursor bytes come first, then two for each cell: row 2, column 5 lies at 3 + 2 * 165 =
  // 333.
  EXPECT_EQ(frame.substr(3 + 2 * (2 * 80 + 5), 2), "\xDB\x8E");
  EXPECT_EQ(frame.substr(5, 2), " \x07");  // a blank in light grey

  LocalScreen shown;
  uint64_t generation = shown.Generation;
  ASSERT_TRUE(DecodeFrame(frame, shown));
  EXPECT_EQ(shown.Cells, screen.Cells);
  EXPECT_EQ(shown.CursorX, 79);
  EXPECT_EQ(shown.CursorY, 24);
  EXPECT_FALSE(shown.CursorVisible);
  EXPECT_NE(shown.Generation, generation);  // the view draws it
  EXPECT_FALSE(DecodeFrame(frame.substr(1), shown));
}

TEST(WatchWireTest, TheDescriptionKeepsItsFieldsAtTheirPlaces) {
  WatchInfo info{"12", "Erika M\x81ller", "User verhaelt sich demokratisch", 17, 4242};
  std::string bytes = EncodeInfo(info);
  ASSERT_EQ(bytes.size(), 141u);
  // 4242 is 0x1092. The process number comes first in the bytes though it is the last field of the
  // struct; the texts follow at 8, 24 and 60, each behind its length byte.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x92\x10\x00\x00", 4));
  EXPECT_EQ(bytes.substr(4, 4), std::string("\x11\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(8, 3),
            "\x02"
            "12");
  EXPECT_EQ(bytes.substr(24, 13),
            "\x0C"
            "Erika M\x81ller");
  EXPECT_EQ(bytes[60], 31);
  WatchInfo back = DecodeInfo(bytes);
  EXPECT_EQ(back.Node, info.Node);
  EXPECT_EQ(back.Caller, info.Caller);
  EXPECT_EQ(back.Activity, info.Activity);
  EXPECT_EQ(back.Minutes, 17u);
  EXPECT_EQ(back.Pid, 4242u);
}

TEST(WatchSocketTest, SocketNamesStandForTheirNodes) {
  const struct {
    const char* Name;
    const char* Node;
  } cases[] = {{"node1", "1"}, {"node250", "250"}, {"local", "local"}, {"node", ""},
               {"node1x", ""}, {"node-1", ""},     {"other", ""},      {".", ""}};
  for (const auto& c : cases) EXPECT_EQ(NodeOfSocketName(c.Name), c.Node) << c.Name;
  EXPECT_EQ(WatchSocketPath("/run/x", "3"), "/run/x/node3");
  EXPECT_EQ(WatchSocketPath("/run/x", "local"), "/run/x/local");
}

TEST(WatchSocketTest, TheRunDirectoryIsTheSettingTheUsersRuntimeDirectoryOrOneInTmp) {
  const char* run = getenv("PLEBISCAN_RUN");
  const char* xdg = getenv("XDG_RUNTIME_DIR");
  // Copies are needed because setenv and unsetenv may invalidate what getenv returned. Afterwards
  // the old pointers serve only to tell an unset variable from an empty one.
  std::string savedRun = run ? run : "", savedXdg = xdg ? xdg : "";
  setenv("PLEBISCAN_RUN", "/srv/run", 1);
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(WatchRunDirectory(), "/srv/run");
  unsetenv("PLEBISCAN_RUN");
  EXPECT_EQ(WatchRunDirectory(), "/run/user/7/plebiscan");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(WatchRunDirectory(), "/tmp/plebiscan-" + std::to_string(geteuid()));
  run ? setenv("PLEBISCAN_RUN", savedRun.c_str(), 1) : unsetenv("PLEBISCAN_RUN");
  xdg ? setenv("XDG_RUNTIME_DIR", savedXdg.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

TEST(WatchSocketTest, ARunDirectoryIsMadePrivateAndRefusedWhenOthersCouldReachIn) {
  tests::ScratchDir scratch("watch");
  std::string base = scratch.Path().string();
  std::string dir = base + "/run";
  EXPECT_NE(CheckRunDirectory(dir, false).find("no run directory " + dir), std::string::npos);
  EXPECT_EQ(CheckRunDirectory(dir, true), "");
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(CheckRunDirectory(dir, true), "");  // there already

  // What decides is write permission for group or others: 0750 and 0711 pass, while 01777 is
  // refused in spite of its sticky bit.
  const struct {
    mode_t Mode;
    bool Refused;
  } modes[] = {{0700, false}, {0750, false}, {0711, false},
               {0770, true},  {0702, true},  {01777, true}};
  for (const auto& m : modes) {
    ASSERT_EQ(chmod(dir.c_str(), m.Mode), 0);
    EXPECT_EQ(CheckRunDirectory(dir, true).empty(), !m.Refused) << std::oct << m.Mode;
  }
  ASSERT_EQ(chmod(dir.c_str(), 0700), 0);

  std::ofstream(base + "/file") << "x";
  EXPECT_EQ(CheckRunDirectory(base + "/file", true),
            "the run directory " + base + "/file is no directory");
  // A link is not followed: it could lead anywhere.
  ASSERT_EQ(symlink(dir.c_str(), (base + "/link").c_str()), 0);
  EXPECT_EQ(CheckRunDirectory(base + "/link", true),
            "the run directory " + base + "/link is no directory");
  // Only root can give a directory away, so other users' runs leave this check out.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
    EXPECT_EQ(CheckRunDirectory(dir, true),
              "the run directory " + dir + " belongs to another user");
  }
}

}  // namespace
}  // namespace platform
