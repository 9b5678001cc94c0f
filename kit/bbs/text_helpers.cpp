// Numbers, dates, alignment, trimming, CP437 upper case, hexadecimal,
// direct screen writes, the kit's delay and sound.
#include "kit/bbs/text_helpers.h"

#include <algorithm>
#include <cstdio>

#include "kit/bbs/door_state.h"
#include "kit/bbs/language.h"
#include "kit/bbs/paging_hours.h"
#include "kit/terminal/text_device.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/local_screen.h"
#include "platform/program_exit.h"
#include "platform/speaker.h"

namespace kit {

namespace {

// Gives the kit its text helpers and the services that need the machine: date and clock texts,
// cells put straight on the local screen, delays and sound. KitDelay and KitSound look at
// DoorState.KitActive first: before the kit runs they go plainly to the platform; afterwards the
// delay keeps polling input and the sound keeps to the paging hours.
std::string Two(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

}  // namespace

std::string NumberText(int32_t n) {
  return n <= 0 ? "0" : std::to_string(n);
}

std::string FillText(char ch, int count) {
  return count > 0 ? std::string(static_cast<size_t>(count > 255 ? 255 : count), ch) : "";
}

std::string PadLeft(std::string_view s, int width, char fill) {
  std::string text(s);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), fill);
  return text;
}

std::string PadLeftBlank(std::string_view s, int width) {
  return PadLeft(s, width, ' ');
}

std::string PadRight(std::string_view s, int width, char fill) {
  std::string text(s);
  if (static_cast<int>(text.size()) < width) text.append(width - text.size(), fill);
  return text;
}

std::string PadRightBlank(std::string_view s, int width) {
  return PadRight(s, width, ' ');
}

std::string TodayText() {
  platform::DateTime now = platform::LocalNow();
  // One reading of the clock serves all three parts, so they agree at midnight; Two cuts the year
  // 1995 to 95.
  return Two(now.Month) + "-" + Two(now.Day) + "-" + Two(now.Year);
}

std::string ClockText(bool withSeconds, bool withHundredths) {
  platform::DateTime now = platform::LocalNow();
  std::string text = Two(now.Hour) + ":" + Two(now.Minute);
  if (withSeconds) text += ":" + Two(now.Second);
  if (withHundredths) text += "." + Two(now.Hundredths);
  return text;
}

// Rearranges an MM-DD-YY text: "07-04-95" is "04-07-95 " in format 1 and "95-07-04 " in format 3.
// The blank at the end brings these to nine columns, the width of "Invalid  " and of the form with
// a month name.
std::string FormatDate(std::string_view date, int format) {
  // Characters 1-2, 4-5 and 7-8, as far as the text has them.
  auto part = [date](size_t at) { return std::string(date.substr(std::min(at, date.size()), 2)); };
  std::string month = part(0), day = part(3), year = part(6);
  int m = TextToNumber(month), dd = TextToNumber(day), y = TextToNumber(year);
  // TextToNumber gives 0 for a part that is missing or no number, so the lower bounds reject such
  // months and days.
  if (m < 1 || m > 12 || dd < 1 || dd > 31 || y >= 100) return "Invalid  ";
  // Format 0 asks for the BBS's own setting; a setting of 0 or above 4 becomes 4, the month-name
  // form.
  if (format == 0) {
    format = DoorState.ExitInfo.DateFormat;
    if (format == 0 || format > 4) format = 4;
  }
  switch (format) {
    case 1:
      return day + "-" + month + "-" + year + " ";
    case 2:
      return month + "-" + day + "-" + year + " ";
    case 3:
      return year + "-" + month + "-" + day + " ";
    default:
      // A month name longer than three letters is cut with the date.
      return (day + "-" + GetText(static_cast<uint16_t>(383 + m)) + "-" + year).substr(0, 9);
  }
}

std::string FlagsText(uint8_t flags) {
  std::string text;
  for (int bit = 0; bit < 8; ++bit) text += (flags >> bit & 1) ? 'X' : '-';
  return text;
}

char LastChar(std::string_view s) {
  return s.empty() ? '\0' : s.back();
}

bool IsBlankChar(char c) {
  auto b = static_cast<uint8_t>(c);
  return b == 0 || b == 9 || b == 32 || b == 255;
}

std::string TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
  return std::string(s);
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string Trim(std::string_view s) {
  return TrimLeft(TrimRight(s));
}

std::string AddBackslash(std::string_view s) {
  std::string text = Trim(s);
  char last = LastChar(text);
  if (!text.empty() && last != ':' && last != '\\' && last != '/') text += '/';
  return text;
}

char UpCaseChar(char c) {
  auto b = static_cast<uint8_t>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
  // Accented lower-case letters that have no capital in CP437 fall to the default and stay as they
  // are.
  switch (b) {
    case 129:
      return static_cast<char>(154);
    case 130:
      return static_cast<char>(144);
    case 132:
      return static_cast<char>(142);
    case 134:
      return static_cast<char>(143);
    case 135:
      return static_cast<char>(128);
    case 145:
      return static_cast<char>(146);
    case 148:
      return static_cast<char>(153);
    case 164:
      return static_cast<char>(165);
    default:
      return c;
  }
}

std::string UpCaseText(std::string_view s) {
  std::string text(s);
  for (char& c : text) c = UpCaseChar(c);
  return text;
}

int32_t TextToNumber(std::string_view s) {
  std::string text = Trim(s);
  if (text.empty()) return 0;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    // One above the largest int32 is let through until the sign is applied, so "-2147483648" is
    // read and "2147483648" gives 0. Stopping here also keeps a long row of digits from
    // overflowing value.
    if (value > 2147483648LL) return 0;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return 0;
  return static_cast<int32_t>(value);
}

std::string HexByte(uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

uint8_t HexToByte(std::string_view s) {
  uint8_t value = 0;
  for (char c : UpCaseText(s)) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit >= 0) value = static_cast<uint8_t>(value * 16 + digit);
  }
  return value;
}

void PutScreenText(int x, int y, std::string_view text) {
  // Tested before the columns, so a row past 24 is an error whatever x is; the other positions off
  // the screen are passed over quietly.
  if (y > 24) platform::RunError(platform::kScreenRowOutOfRange);
  if (x < 0 || y < 0 || x > 79) return;
  text = text.substr(0, std::min<size_t>(80, 80 - x));
  for (size_t i = 0; i < text.size(); ++i) {
    platform::PutCell(x + static_cast<int>(i), y,
                      platform::Cell{static_cast<uint8_t>(text[i]), platform::Screen.TextAttr});
  }
}

// While the kit runs, waits in PC timer ticks of about 55 ms, rounded to the nearest: 100 ms gives
// 2, and 27 ms or less gives 0, which still polls input once.
void KitDelay(unsigned ms) {
  if (!DoorState.KitActive) {
    platform::Sleep(static_cast<int>(ms));
    return;
  }
  // Tick arithmetic as on the PC, with the counter's return to 0 at
  // midnight counted as a continuation.
  auto ticks = static_cast<uint16_t>((ms + 27) / 55);
  uint32_t start = platform::TickCount();
  while (true) {
    PollInput();
    GiveUpTimeSlice();
    uint32_t now = platform::TickCount();
    // After midnight now is below start: from 5 ticks before the day's end to tick 3 makes 8.
    uint32_t elapsed = now >= start ? now - start : now + platform::kTicksPerDay - start;
    if (elapsed >= ticks) break;
    // At 18.2 ticks a second, one tick left gives 10000 / 182 = 54, plus 1 for the fraction cut
    // off. The time is measured again after each wait, so one that returns early does not shorten
    // the delay.
    WaitForKitInput(static_cast<int>((ticks - elapsed) * 10000 / 182) + 1);
  }
}

void KitSound(unsigned hz) {
  // Once the kit runs, the speaker follows the BBS's paging hours.
  if (!DoorState.KitActive || PagingAllowed()) platform::Sound(hz);
}

// Not bound to the paging hours, so a tone can be silenced even if they end while it sounds.
void KitNoSound() {
  platform::NoSound();
}

void DetectMultitasker() {
  // No DESQview on Linux; the text screen is the local screen model.
  DoorState.DesqviewPresent = false;
  DoorState.DesqviewVersion = 0;
  DoorState.VideoSegment = 0xB800;
}

// Empty, so a loop that rests on this call alone would spin; KitDelay also calls WaitForKitInput.
void GiveUpTimeSlice() {
  // The kit's waits block in poll(); there is no multitasker to tell.
}

}  // namespace kit
