// A BBS call of the real door: a node directory with CONFIG.RA, the drop
// file and the poll laid out by hand, the caller on a real TCP connection
// (telnet) and the sysop's screen on the door's pty.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/door_run.h"
#include "tests/e2e/poll_fixtures.h"
#include "tests/e2e/telnet_caller.h"

namespace e2e {

// Offsets of the drop file's fields the tests set or look at.
inline constexpr size_t kConnectSpeed = 0, kUserName = 241, kUserLocation = 277, kUserAttr1 = 675,
                        kUserAttr2 = 676, kSecurityLevel = 691, kMinutesUsedToday = 721,
                        kTimeLeft = 1293, kCreationTime = 1307, kStatusLineMode = 2263,
                        kExitInfoSize = 2363;

// The test caller: Erika with ANSI at 33600 bit/s, an hour left.
inline RecordBytes CallerExitInfo() {
  RecordBytes r(kExitInfoSize);
  r.Word(kConnectSpeed, 33600)
      .Text(6, "Otto")  // the last caller
      .Text(kUserName, "Erika Muster")
      .Text(kUserLocation, "Bonn")
      .Byte(kUserAttr1, 0x08 | 0x02)
      .Word(kSecurityLevel, 100)
      .Word(kMinutesUsedToday, 5)
      .Word(kTimeLeft, 60)
      .Byte(kStatusLineMode, 1)
      .Byte(2300, 0x5A);  // a byte the kit does not know stays as it is
  return r;
}

// CONFIG.RA of a multi-line system "Testbox" with its log and node files in
// the node directory.
inline RecordBytes NodeConfig(const std::string& nodeDir, uint16_t version = 0x0200) {
  RecordBytes config(6331);
  config.Word(0, version)
      .Text(1056, nodeDir + "/")
      .Text(1258, "Testbox")
      .Text(1374, "Sam Sysop")
      .Text(1410, nodeDir + "/ra.log")
      .Byte(1538, 1);
  return config;
}

// Starts the door in the node directory for a caller on its TCP
// connection, with the settings given besides the line.
inline std::unique_ptr<DoorRun> StartCallIn(
    const std::string& nodeDir, TelnetCaller& caller, std::vector<std::string> args = {},
    std::string clock = "2026-12-22T10:00:00",
    std::vector<std::pair<std::string, std::string>> env = {}) {
  RunOptions options;
  options.DataDir = nodeDir;
  options.Clock = std::move(clock);
  options.Env = {{"RA", nodeDir}, {"PLEBISCAN_LINE", "socket:3"}};
  options.Env.insert(options.Env.end(), env.begin(), env.end());
  options.InheritFd = caller.DoorSocket();
  auto door = std::make_unique<DoorRun>(std::move(args), options);
  door->Start();
  caller.ReleaseDoorSocket();
  return door;
}

class BbsCallE2e : public ::testing::Test {
 protected:
  std::string Path(std::string_view name) const { return node_.PathOf(name); }
  void WritePoll(const SettingsBytes& settings, std::string_view questions) {
    WriteFileBytes(Path("Plebisc.df"), settings.Bytes());
    WriteFileBytes(Path("Plebisc.vb"), questions);
  }
  // CONFIG.RA of a multi-line system with its log and node files here.
  void WriteConfig(uint16_t version = 0x0200) {
    WriteFileBytes(Path("CONFIG.RA"), NodeConfig(node_.Path(), version).Bytes());
  }
  void WriteExitInfo(const RecordBytes& record) {
    WriteFileBytes(Path("EXITINFO.BBS"), record.Bytes());
  }
  // A configured node: CONFIG.RA, the test caller, one open question.
  void WriteNode() {
    WriteConfig();
    WriteExitInfo(CallerExitInfo());
    WritePoll(SettingsBytes().LocalSysopName("SYSOP").QuestionCount(1), Question("Bier?").Bytes());
  }

  // Starts the door in the node directory for a caller on its TCP
  // connection.
  std::unique_ptr<DoorRun> StartCallFor(TelnetCaller& caller, std::vector<std::string> args = {},
                                        std::string clock = "2026-12-22T10:00:00") {
    return StartCallIn(node_.Path(), caller, std::move(args), std::move(clock));
  }
  void StartCall(std::vector<std::string> args = {}) {
    door_ = StartCallFor(caller_, std::move(args));
  }
  // The last caller's message is gone with Enter; then the main menu.
  void StartAtMenu() {
    StartCall();
    ASSERT_TRUE(CallerAtMenu()) << caller_.ScreenText();
  }
  bool CallerAtMenu(int timeoutMs = 5000) {
    return caller_.WaitForTextAt(24, 13, " Zur Mailbox zurueckkehren ", timeoutMs);
  }
  // At the menu: the caller votes 2 on question 1, passes the results by,
  // leaves through the menu with the message "Prost" and is sent back to
  // the BBS of that name.
  void VoteTwoAndLeave(std::string_view bbsName) {
    caller_.Type(kEnter);  // " Stimme abgeben "
    ASSERT_TRUE(caller_.WaitForText("Welche ? [1-1,A=Auflisten] ")) << caller_.ScreenText();
    caller_.Type("1\r");
    ASSERT_TRUE(caller_.WaitForText("Ihre Wahl? [1-2,0=Quit] ")) << caller_.ScreenText();
    caller_.Type("2\r");
    ASSERT_TRUE(caller_.WaitForText("Ergebnisse ansehen? J")) << caller_.ScreenText();
    caller_.Type("n");
    ASSERT_TRUE(caller_.WaitForText("Welche ? [1-1,A=Auflisten] ")) << caller_.ScreenText();
    caller_.Type("\r");
    ASSERT_TRUE(CallerAtMenu()) << caller_.ScreenText();
    caller_.Type(kUp);  // round to " Zur Mailbox zurueckkehren "
    caller_.Type(kEnter);
    ASSERT_TRUE(caller_.WaitForText("Moechten Sie Plebiscan wirklich verlassen ? "))
        << caller_.ScreenText();
    caller_.Type(kEnter);
    ASSERT_TRUE(caller_.WaitForText("Moeglichkeit zum Eingeben einer Nachricht"))
        << caller_.ScreenText();
    caller_.Type("Prost\r");
    ASSERT_TRUE(caller_.WaitForText("Vielen Dank fuer die Benutzung von Plebiscan v1.0b3 !"))
        << caller_.ScreenText();
    ASSERT_TRUE(caller_.WaitForText("Kehre nun zurueck zur " + std::string(bbsName)))
        << caller_.ScreenText();
  }

  std::string BbsLog() const { return MaskTimes(ReadFileBytes(Path("RA.LOG"))); }
  // The node's activity file, found ignoring case.
  std::string UserDoesFile() const {
    for (const auto& entry : std::filesystem::directory_iterator(node_.Path())) {
      std::string name = entry.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name == "USERDOES.1") return entry.path().string();
    }
    return {};
  }
  std::string DropFile() const { return ReadFileBytes(Path("EXITINFO.BBS")); }

  // The drop file back: every byte as the BBS wrote it but the stamped
  // creation time and the minutes the call used.
  void ExpectDropFileBack(const RecordBytes& before, int minutesUsed) {
    std::string after = DropFile();
    ASSERT_EQ(after.size(), kExitInfoSize);
    RecordBytes expected = before;
    expected.Word(kTimeLeft, static_cast<uint16_t>(before.WordAt(kTimeLeft) - minutesUsed))
        .Word(kMinutesUsedToday,
              static_cast<uint16_t>(before.WordAt(kMinutesUsedToday) + minutesUsed));
    expected.Text(kCreationTime, after.substr(kCreationTime + 1, 5));
    EXPECT_EQ(after, expected.Bytes());
    EXPECT_EQ(after[kCreationTime], 5);
    EXPECT_EQ(MaskTimes(after.substr(kCreationTime + 1, 5) + ":00"), "hh:mm:ss");
  }
  // Minutes the call used, from the drop file written back.
  int MinutesUsed(const RecordBytes& before) const {
    RecordBytes after(kExitInfoSize);
    std::string bytes = DropFile();
    if (bytes.size() != kExitInfoSize) return -1;
    after.Byte(kTimeLeft, static_cast<uint8_t>(bytes[kTimeLeft]))
        .Byte(kTimeLeft + 1, static_cast<uint8_t>(bytes[kTimeLeft + 1]));
    return before.WordAt(kTimeLeft) - after.WordAt(kTimeLeft);
  }

  TempDir node_;
  TelnetCaller caller_;
  std::unique_ptr<DoorRun> door_;
};

}  // namespace e2e
