// A UTF-8 caller: CP437 out as UTF-8 glyphs, typed UTF-8 in as CP437 keys,
// and asking the terminal which set it shows without changing a CP437
// caller's bytes.
#include "kit/terminal/caller_charset.h"
#include "kit/terminal/charset_probe.h"

#include <cstdlib>

#include "kit/terminal/caller_line.h"
#include "kit/terminal/text_device.h"

namespace kit {
namespace {

std::string ForUtf8Caller(std::string_view cp437) {
  std::string out;
  AppendUtf8ForCaller(out, cp437);
  return out;
}

TEST(CallerCharsetTest, CharactersFromOneTwentyEightOnBecomeTheirGlyphs) {
  EXPECT_EQ(ForUtf8Caller("\xDA\xC4\xCD\xBF \x84\x94\x81\x8E\x99\x9A\xE1 \xDB\xB2\xB1\xB0\xFE\xFF"),
            "┌─═┐ äöüÄÖÜß █▓▒░■\u00A0");
  // Control codes and ASCII, and so every ANSI sequence, go as they are.
  std::string controls = "\x1b[1;33;44mA\r\n\x07\x08\x0C\x16\x01\x19 \x7F";
  EXPECT_EQ(ForUtf8Caller(controls), controls);
  EXPECT_EQ(ForUtf8Caller(""), "");
}

TEST(CallerCharsetTest, EveryGlyphTypedBackIsItsByte) {
  for (int b = 128; b < 256; ++b) {
    CallerCharsetState state;
    std::string typed = ForUtf8Caller(std::string(1, static_cast<char>(b)));
    int got = -1;
    for (char c : typed) got = FeedTypedUtf8(state, static_cast<uint8_t>(c));
    EXPECT_EQ(got, b) << b;
  }
}

TEST(CallerCharsetTest, TypedBytesThatMakeNoCp437Character) {
  struct Case {
    std::string_view Typed;
    std::vector<int> Got;
  };
  for (const Case& c : {
           Case{"a", {'a'}}, Case{"\xC3\xA4", {-1, 0x84}},  // ä
           Case{"\xA4x", {-1, 'x'}},                        // a stray continuation byte
           Case{"\xC3z", {-1, 'z'}},                        // a character broken off
           Case{"\xE2\x82z", {-1, -1, 'z'}},                // three bytes broken off at two
           Case{"\xE2\x82\xAC", {-1, -1, -1}},              // € has no CP437 byte
           Case{"\xF0\x9F\x98\x80", {-1, -1, -1, -1}},      // nor an emoji
           Case{"\xFF\xC3\xBC", {-1, -1, 0x81}},            // ü after a byte no UTF-8 has
       }) {
    CallerCharsetState state;
    std::vector<int> got;
    for (char b : c.Typed) got.push_back(FeedTypedUtf8(state, static_cast<uint8_t>(b)));
    EXPECT_EQ(got, c.Got) << c.Typed;
  }
}

TEST(CallerCharsetTest, TheCursorReportGivesTheColumn) {
  struct Case {
    std::string_view Reply;
    int Column;
  };
  for (Case c : {Case{"\x1b[5;2R", 2}, Case{"\x1b[12;3R", 3}, Case{"typed\x1b[1;80R", 80},
                 Case{"\x1b[5R", 0}, Case{"\x1b[;2R", 0}, Case{"\x1b[5;R", 0}, Case{"\x1b[5;2", 0},
                 Case{"\x1b[a;2R", 0}, Case{"", 0}}) {
    EXPECT_EQ(ReportedColumn(c.Reply), c.Column) << c.Reply.substr(1);
  }
}

TEST(CallerCharsetTest, TheSettingsWords) {
  EXPECT_EQ(CharsetSettingFromText("utf8"), CharsetSetting::Utf8);
  EXPECT_EQ(CharsetSettingFromText("auto"), CharsetSetting::Auto);
  EXPECT_EQ(CharsetSettingFromText("cp437"), CharsetSetting::Cp437);
  EXPECT_EQ(CharsetSettingFromText(""), CharsetSetting::Cp437);
  EXPECT_EQ(CharsetSettingFromText("latin1"), CharsetSetting::Cp437);
}

class CallerCharsetLineTest : public CallerLine {
 protected:
  void TearDown() override {
    unsetenv("PLEBISCAN_CHARSET");
    CallerLine::TearDown();
  }
  CallerCharset Choose(const char* setting) {
    setenv("PLEBISCAN_CHARSET", setting, 1);
    ChooseCallerCharset();
    return Charset.Charset;
  }
};

TEST_F(CallerCharsetLineTest, AUtf8CallersLineIsTranslatedBothWays) {
  Charset.Charset = CallerCharset::Utf8;
  SendString("\xC9\xCD\xBB Gr\x81\xE1 \x1b[0m");
  EXPECT_EQ(Received(), "╔═╗ Grüß \x1b[0m");
  CallerTypes("\xC3\xB6\xC3");
  EXPECT_TRUE(ByteWaiting());
  EXPECT_EQ(ReceiveByte(), 0x94);  // ö
  EXPECT_FALSE(ByteWaiting());     // the next character is not whole yet
  CallerTypes("\x9F!");
  EXPECT_EQ(DeviceGetKey(), 0xE1);  // ß
  EXPECT_EQ(DeviceGetKey(), '!');
}

TEST_F(CallerCharsetLineTest, ACp437CallersBytesAreUnchanged) {
  SendString("\xC9\xCD\xBB \x84");
  EXPECT_EQ(Received(), "\xC9\xCD\xBB \x84");
  CallerTypes("\xC3\xA4");
  EXPECT_EQ(DeviceGetKey(), 0xC3);
  EXPECT_EQ(DeviceGetKey(), 0xA4);
}

// The PC wraps as a character fills the last column; a UTF-8 caller's
// terminal holds the cursor there, so it is told CR LF; a CP437 caller's
// bytes stay as they are.
TEST_F(CallerCharsetLineTest, AUtf8CallerIsToldOfThePcsWrap) {
  const std::string full(80, '-'), umlauts(40, '\x84'), plain(40, 'a');
  const std::string umlautsUtf8 = ForUtf8Caller(umlauts);
  struct Case {
    CallerCharset Charset;
    int Column, Row;
    std::string Text, Bytes;
  };
  const Case cases[] = {
      {CallerCharset::Utf8, 1, 3, full + "\r\nJa", full + "\r\n\r\nJa"},
      {CallerCharset::Utf8, 1, 3, full + full + "x", full + "\r\n" + full + "\r\nx"},
      {CallerCharset::Utf8, 1, 3, std::string(79, '-') + "\r\n", std::string(79, '-') + "\r\n"},
      // From the middle of the row, column 80 filled by the write's last byte.
      {CallerCharset::Utf8, 41, 3, umlauts, umlautsUtf8 + "\r\n"},
      {CallerCharset::Utf8, 41, 3, plain + umlauts, plain + "\r\n" + umlautsUtf8},
      // Sequences before and after the wrap are no characters.
      {CallerCharset::Utf8, 35, 3, "\x1b[1;33m" + std::string(46, 'x') + "\x1b[0m\x1b[5;10Hy",
       "\x1b[1;33m" + std::string(46, 'x') + "\r\n\x1b[0m\x1b[5;10Hy"},
      {CallerCharset::Utf8, 80, 3, "\x07!\x07", "\x07!\r\n\x07"},
      // One line end after the full row, however the bell and more text follow.
      {CallerCharset::Utf8, 1, 3, full + "\x07x", full + "\r\n\x07x"},
      // The bottom-right cell scrolls the screen.
      {CallerCharset::Utf8, 71, 25, "0123456789z", "0123456789\r\nz"},
      {CallerCharset::Cp437, 1, 3, full + "\r\nJa", full + "\r\nJa"},
      {CallerCharset::Cp437, 41, 3, plain + umlauts, plain + umlauts},
  };
  for (const Case& c : cases) {
    Charset.Charset = c.Charset;
    platform::GotoXY(c.Column, c.Row);
    Write(c.Text);
    EXPECT_EQ(Received(), c.Bytes) << c.Text;
  }
}

TEST_F(CallerCharsetLineTest, AutoAsksTheTerminal) {
  CallerTypes("\x1b[1;2R");
  EXPECT_EQ(Choose("auto"), CallerCharset::Utf8);
  EXPECT_EQ(Received(), std::string(kCharsetProbe) + std::string(kCharsetProbeWipe));
  EXPECT_FALSE(ByteWaiting());  // the answer never becomes keys

  CallerTypes("\x1b[1;3R");
  EXPECT_EQ(Choose("auto"), CallerCharset::Cp437);
  EXPECT_EQ(Received(), std::string(kCharsetProbe) + std::string(kCharsetProbeWipe));
  // After the probe a CP437 caller gets the bytes as they are.
  SendString("\xCD\x84");
  EXPECT_EQ(Received(), "\xCD\x84");
}

TEST_F(CallerCharsetLineTest, OnlyAutoAsksAndOnlyAnAnsiRemoteCaller) {
  EXPECT_EQ(Choose("cp437"), CallerCharset::Cp437);
  EXPECT_EQ(Choose("utf8"), CallerCharset::Utf8);
  DoorState.AnsiOn = false;
  EXPECT_EQ(Choose("auto"), CallerCharset::Cp437);
  DoorState.AnsiOn = true;
  DoorState.LocalCall = true;
  EXPECT_EQ(Choose("auto"), CallerCharset::Cp437);
  EXPECT_EQ(Received(), "");
}

TEST_F(CallerCharsetLineTest, ACallerGoneBeforeAnsweringIsCp437) {
  close(caller_);
  caller_ = -1;
  EXPECT_EQ(Choose("auto"), CallerCharset::Cp437);
}

TEST_F(CallerCharsetLineTest, AUtf8CallerGetsAnsiRatherThanAvatar) {
  StartCall(CallerTerminal::Avatar);
  EXPECT_EQ(Choose("utf8"), CallerCharset::Utf8);
  EXPECT_FALSE(DoorState.AvatarOn);
  StartCall(CallerTerminal::Avatar);
  EXPECT_EQ(Choose("cp437"), CallerCharset::Cp437);
  EXPECT_TRUE(DoorState.AvatarOn);
}

}  // namespace
}  // namespace kit
