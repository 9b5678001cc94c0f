// The status line's pages, built as two texts each and written straight into
// the screen cells of rows 24 and 25, and the clock refresh of pages 1 and 4.
#include "kit/terminal/status_line.h"

#include <algorithm>

#include "kit/bbs/date_text.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/paging_hours.h"
#include "kit/bbs/text_format.h"
#include "kit/terminal/terminal_emulation.h"
#include "platform/clock.h"
#include "platform/local_screen.h"

namespace kit {

// The page builders turn DoorState into two strings, lining fields up by padding and cutting to
// fixed columns. ShowStatusPage draws them through WriteStatusRows, fits the caller's window to
// the page and records it in ExitInfo.StatusLineMode. RefreshStatusClock goes by that mode and
// rewrites fields in place, so its columns must match those of the page builders. StatusLine keeps
// what was last drawn, which is how a refresh notices a change.
StatusLineState StatusLine;

namespace {

constexpr int kStatusRow = 23;  // row 24, 0-based
constexpr uint32_t kTicksPerMinute = 1092;
constexpr char kWantsChat[] = "[WANTS CHAT]";

// Appends spaces until the text is k characters long.
std::string Pad(std::string text, size_t k) {
  // Longer text comes back unchanged and pushes later fields right, so callers Cut first where a
  // column must hold.
  if (text.size() < k) text.append(k - text.size(), ' ');
  return text;
}

std::string Cut(std::string text, size_t k) {
  if (text.size() > k) text.resize(k);
  return text;
}

std::string Number(int32_t n) {
  return NumberText(n);
}

std::string Centred(std::string_view text) {
  // A 48-character text gets 40 - 24 = 16 blanks. The subtraction is unsigned, so text must not
  // exceed 81 characters.
  return std::string(40 - text.size() / 2, ' ') + std::string(text);
}

std::string TimeField() {
  // The fixed width blanks the leftover character when 100 minutes become 99.
  return Pad(Number(DoorState.ExitInfo.TimeLeft) + " mins ", 10);
}

std::string ClockField() {
  return "[Time:" + ClockText(false, false) + "]";
}

std::array<std::string, 2> CallerPage() {
  const ExitInfoRecord& r = DoorState.ExitInfo;
  std::string one = r.UserName + " of " + r.UserLocation + " at " + Number(r.ConnectSpeed);
  if (r.ErrorFreeConnect) {
    const std::string& suffix = DoorState.ModemRec.ErrorFreeSuffix;
    // The slash appears once whether or not the suffix brings its own; an empty suffix leaves a
    // bare slash.
    if (suffix.empty() || suffix[0] != '/') one += '/';
    one += suffix;
  }
  one = Cut(one + " bps", 80);
  // Cutting at 50 keeps a long name or location from displacing the tag, which fills columns 52 to
  // 57 and so survives the next cut.
  if (r.EmsiUsed) one = Pad(Cut(one, 50), 51) + "[EMSI]";
  one = Pad(Cut(one, 57), 58) + "[PAGE " + (PagingAllowed() ? "ON" : "OFF") + "]";
  one = Cut(Pad(one, 69) + "[Line:" + PadLeftBlank(Number(DoorState.NodeNumber), 2) + "]", 80);

  // With a level of up to five digits the text before the minutes is 10 + 5 + 7 = 22 characters,
  // so they start at column 23, where DrawTimeAndChat rewrites them.
  std::string two =
      "Security: " + Pad(Number(r.SecurityLevel), 5) + " Time: " + Number(r.TimeLeft) + " mins ";
  if (r.SysopNextFlag) two = Pad(two, 38) + "[SN]";
  if (r.RipMode) {
    two = Pad(two, 43) + "[RIP]";
  } else {
    if (DoorState.AnsiOn) two = Pad(two, 43) + "[ANSI]";
    if (DoorState.AvatarOn) two = Pad(two, 50) + "[AVT]";
  }
  // The gap before column 70 takes the chat flag, which DrawTimeAndChat writes at columns 57 to
  // 68.
  two = Pad(two, 69) + "[F9]=Help";
  return {one, two};
}

std::array<std::string, 2> PhonePage() {
  const ExitInfoRecord& r = DoorState.ExitInfo;
  std::string one = Cut(Pad("Voice#: " + r.VoicePhone, 22), 29) +
                    "Last Call    : " + r.LastCallTime + " on " + FormatDate(r.LastCallDate, 4) +
                    "  First Call : " + FormatDate(r.FirstCallDate, 4);
  std::string two =
      Cut(Pad("Data #: " + r.DataPhone, 22), 29) + "Times Called : " + Number(r.CallCount);
  two = Pad(two, 47) + "Age : " + Number(CallerAge(r.BirthDate, TodayText()));
  two = Pad(two, 58) + "Birthdate : " + FormatDate(r.BirthDate, 4);
  return {one, two};
}

std::array<std::string, 2> TransferPage() {
  const ExitInfoRecord& r = DoorState.ExitInfo;
  std::string one = "UpLoads: " + Number(r.UploadKb) + "k, " + Number(r.UploadCount) + " files";
  one = Pad(one, 32) + "Downloads: " + Number(r.DownloadKb) + "k, " + Number(r.DownloadCount) +
        " files";
  std::string two = "Flags: (A):" + FlagsText(r.UserFlags[0]) +
                    "  (B):" + FlagsText(r.UserFlags[1]) + "  (C):" + FlagsText(r.UserFlags[2]) +
                    "  (D):" + FlagsText(r.UserFlags[3]);
  return {one, two};
}

std::array<std::string, 2> SystemPage() {
  const ExitInfoRecord& r = DoorState.ExitInfo;
  std::string one =
      "Last Caller: " + r.LastCallerName + "    Total System Calls : " + Number(r.SystemCallCount);
  // Padding to 67 starts the clock at column 68, the column RefreshStatusClock writes to.
  one = Pad(one, 67) + ClockField();
  std::string two = r.EventStatus == 1 ? "Next Event: " + r.EventStartTime + ", " +
                                             "errlvl: " + Number(r.EventErrorlevel)
                                       : "Next Event: none, errlvl: 0";
  if (std::string comment = Trim(r.UserComment); !comment.empty()) two += ", Com: " + comment;
  return {one, two};
}

std::array<std::string, 2> MessagePage() {
  const ExitInfoRecord& r = DoorState.ExitInfo;
  const std::string& language = DoorState.LanguageRec.Name;
  std::string one =
      Pad("Msgs posted    : " + Number(r.PostCount), 29) + "Highread : " + Number(r.HighestRead);
  // Right-aligns the name to end at column 65; the min keeps the unsigned subtraction from
  // wrapping on a longer one.
  one = Pad(one, 65 - std::min<size_t>(language.size(), 65)) + language;
  one = Pad(one, 67) + "Group : " + Number(r.UserGroup);
  std::string two =
      Pad("Netmail credit : " + Number(r.NetmailCredit), 29) + "Handle   : " + r.UserHandle;
  return {one, two};
}

std::array<std::string, 2> KitPage() {
  return {Centred("Plebiscan door kit for RemoteAccess 2.x on Linux"),
          Centred("F1-F8 status pages, F9 sysop keys, F10 status line off")};
}

std::array<std::string, 2> EmsiPage() {
  const ExitInfoRecord& r = DoorState.ExitInfo;
  if (!r.EmsiUsed) return {"No EMSI session on this call", ""};
  std::string_view software = r.EmsiSoftware;
  // The last blank divides name from version: "Some Mailer 1.2" gives "Some Mailer" and "1.2".
  // Without a blank the whole text is the version.
  size_t blank = software.find_last_of(' ');
  std::string_view name = blank == std::string_view::npos ? "" : software.substr(0, blank);
  std::string_view version =
      blank == std::string_view::npos ? software : software.substr(blank + 1);
  std::string two = "EMSI version : " + std::string(version);
  size_t end = 79 - std::min<size_t>(r.EmsiRequests.size(), 79);
  return {"EMSI software: " + std::string(name), Pad(two, end) + r.EmsiRequests};
}

std::array<std::string, 2> HelpPage() {
  return {"ALT: [C]hat [E]dit [J]Dos shell [H]angup [L]ockOut [N]extOn [Q]uit to BBS",
          "     [S]ecurity [O]verride Paging  \x18-Inc Time \x19-Dec Time  [F1]-[F7]=Extra Stats"};
}

uint8_t Attribute(uint8_t foreground, uint8_t background) {
  // Any high bit in the configured foreground becomes the blink bit: 0x1E on background 1 gives
  // 0x8E, then 0x9E. The background is masked to three bits so that it cannot set blink itself.
  uint8_t fg = (foreground & 0xF0) != 0 ? (foreground & 0x0F) | 0x80 : foreground;
  return static_cast<uint8_t>(fg | (background & 0x07) << 4);
}

void WriteInColour(int column, int row, std::string_view text, uint8_t colour) {
  // The current colour belongs to the caller's output, so it is put back after the status text is
  // drawn.
  uint8_t kept = platform::Screen.TextAttr;
  platform::SetTextAttr(colour);
  PutScreenText(column - 1, row - 1, text);
  platform::SetTextAttr(kept);
}

void DrawTimeAndChat() {
  const ExitInfoRecord& r = DoorState.ExitInfo;
  WriteInColour(23, 25, TimeField(), StatusColour());
  if (r.WantsChat) WriteInColour(57, 25, kWantsChat, StatusHighlightColour());
  StatusLine.ShownTimeLeft = r.TimeLeft;
  StatusLine.ShownWantsChat = r.WantsChat;
}

// Pages 1 to 9 give the caller rows 1 to 23, page 10 all 25; the cursor
// stays where it was (a cursor below row 23 moves up onto it), since the
// next text and the caller's relative cursor moves go on from there.
void SetCallerWindow(int page) {
  // A reference, so RestoreWindow below receives the window SetWindow has just set; column and row
  // are copied beforehand to keep the old cursor position.
  const platform::LocalScreen& screen = platform::Screen;
  bool off = page == kStatusPageOff;
  int column = screen.CursorX;
  int row = off ? screen.CursorY : std::min(screen.CursorY, kStatusRow - 1);
  platform::SetWindow(1, 1, platform::kScreenColumns, off ? platform::kScreenRows : kStatusRow);
  platform::RestoreWindow(screen.Window, column, row);
}

}  // namespace

uint8_t StatusColour() {
  const ConfigRecord& c = DoorState.ConfigRec;
  return Attribute(c.StatusForeground, c.StatusBackground);
}

uint8_t StatusHighlightColour() {
  const ConfigRecord& c = DoorState.ConfigRec;
  return Attribute(c.StatusHighlightForeground, c.StatusHighlightBackground) | 0x80;
}

void WriteStatusRows(const std::array<std::string, 2>& lines, uint8_t colour) {
  // Filling all 80 columns wipes whatever the previous page left there.
  for (int i = 0; i < 2; ++i) WriteInColour(1, 24 + i, Pad(Cut(lines[i], 80), 80), colour);
}

std::array<std::string, 2> StatusPageLines(int n) {
  switch (n) {
    case 1:
      return CallerPage();
    case 2:
      return PhonePage();
    case 3:
      return TransferPage();
    case 4:
      return SystemPage();
    case 5:
      return MessagePage();
    case 6:
      return KitPage();
    case 7:
      return EmsiPage();
    case 8:
      // Blank but in the status colour, and the two rows stay out of the caller's window, unlike
      // page 10.
      return {"   ", "   "};
    case 9:
      return HelpPage();
    default:
      return {"", ""};
  }
}

void ShowStatusPage(int n) {
  uint8_t& mode = DoorState.ExitInfo.StatusLineMode;
  if (n == mode) return;
  // Adding 10 to a page number forces a redraw: 11 passes the equality test above while page 1 is
  // showing, then becomes 1. Numbers above 20 are still out of range and are rejected next.
  if (n > kStatusPageOff) n -= kStatusPageOff;
  if (n < 1 || n > kStatusPageOff) return;
  // When the line is already off, a forced page 10 must not blank rows 24 and 25, which then hold
  // the caller's text.
  if (n != kStatusPageOff || mode != kStatusPageOff) {
    WriteStatusRows(StatusPageLines(n), n == kStatusPageOff ? 7 : StatusColour());
    if (n == 1) DrawTimeAndChat();
    if (n == 4) StatusLine.LastClockRefresh = platform::TickCount();
  }
  SetCallerWindow(n);
  mode = static_cast<uint8_t>(n);
  // The page the drop file gets back is the one shown last, whichever key
  // showed it; the blank page 10 counts only when the sysop chose it.
  if (n != kStatusPageOff) DoorState.ChosenStatusPage = static_cast<uint8_t>(n);
}

void RefreshStatusClock() {
  const ExitInfoRecord& r = DoorState.ExitInfo;
  StatusLineState& shown = StatusLine;
  if (r.StatusLineMode == 1) {
    if (r.WantsChat != shown.ShownWantsChat) {
      // A flag that went off is blanked with the whole page.
      ShowStatusPage(11);
    } else if (r.TimeLeft != shown.ShownTimeLeft) {
      DrawTimeAndChat();
    }
  } else if (r.StatusLineMode == 4) {
    // Run after every output chunk: the chunks' shared clock reading.
    uint32_t now = platform::SharedTickCount();
    // After a draw at tick 5000 the next comes at 6093. The second test catches a tick count that
    // has started over, which would otherwise freeze the clock.
    if (now > shown.LastClockRefresh + kTicksPerMinute || now < shown.LastClockRefresh) {
      shown.LastClockRefresh = now;
      WriteInColour(68, 24, ClockField(), StatusColour());
    }
  }
}

int CallerAge(std::string_view birthDate, std::string_view today) {
  auto part = [](std::string_view date, size_t at) {
    // The min keeps substr from throwing on a short date; missing or non-digit characters then
    // give -1.
    std::string_view digits = date.substr(std::min(at, date.size()), 2);
    if (digits.size() != 2 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return -1;
    }
    return (digits[0] - '0') * 10 + (digits[1] - '0');
  };
  int month = part(birthDate, 0), day = part(birthDate, 3), year = part(birthDate, 6);
  int thisMonth = part(today, 0), thisDay = part(today, 3), thisYear = part(today, 6);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || thisYear < 0) return 0;
  // Two-digit years: the age is counted over the century, modulo 100.
  int age = (thisYear - year + 100) % 100;
  // The birthday is still to come this year, so one year comes off: born 06-15-70, on 03-10-24 the
  // age is 54, then 53. Adding 99 instead of subtracting 1 keeps 0 from going negative; it becomes
  // 99.
  if (month > thisMonth || (month == thisMonth && day > thisDay)) age = (age + 99) % 100;
  return age;
}

}  // namespace kit
