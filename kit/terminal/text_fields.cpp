// The values of the ^F caller fields (from the drop file) and the ^K
// system fields (the BBS's counters, the message base, clock and node),
// one table each from the field's letter.
#include "kit/terminal/text_fields.h"

#include <string_view>

#include "kit/bbs/bbs_files.h"
#include "kit/bbs/date_text.h"
#include "kit/bbs/door_state.h"
#include "kit/bbs/language.h"
#include "kit/bbs/text_format.h"
#include "platform/clock.h"

namespace kit {

namespace {

// Turns one field letter into text by a linear search of a table. CallerField and SystemField each
// hand their own table to FieldValue, which calls the function stored beside the matching letter
// with the record in DoorState.ExitInfo. Nothing is cached, so a field shows the record, the clock
// and the BBS files as they stand when the code is expanded. The small helpers ahead of the tables
// give numbers, dates, switches and names one form in both. Numbers arrive as 64-bit values so
// that wide fields and quotients need no cast at the table, and the low 32 bits are printed as
// signed.
std::string Number(int64_t n) {
  return NumberText(static_cast<int32_t>(n));
}

// The stored date is reformatted at each lookup with the date format in the caller's record, so a
// changed format shows in the next field. System field J sends today's date through here too, and
// so follows the caller's format rather than one of the system's.
std::string Date(std::string_view date) {
  return FormatDate(date, DoorState.ExitInfo.DateFormat);
}

// Callers pass a masked attribute byte: any nonzero result converts to true, so 0x40 & 0x40 picks
// text 117 and a cleared bit picks 118. The words come from the language texts, not from this
// code.
std::string OnOff(bool set) {
  return GetText(set ? 117 : 118);
}

// The offset goes to MessageInfoCount as it is. The table uses 0, 2 and 4, two apart, and not in
// letter order: D reads 0, E reads 2 and C reads 4.
std::string MessageInfoWord(size_t offset) {
  return Number(MessageInfoCount(offset));
}

std::string UserCount() {
  return Number(static_cast<int64_t>(UserRecordCount()));
}

// The day names must stand in a row in the language texts from 251 on: day 3 gives text 254.
// System field S cuts its short form from this same name, so it needs no texts of its own.
std::string WeekdayName() {
  int day = platform::LocalNow().DayOfWeek;
  return GetText(static_cast<uint16_t>(251 + day));
}

// A name without a space comes back whole, since find then gives npos and substr takes that as "to
// the end". A name that starts with a space gives an empty string.
std::string FirstName(const std::string& name) {
  return name.substr(0, name.find(' '));
}

// A field letter and how its value is made from the caller's record.
struct Field {
  // The letter is matched exactly, case included.
  char Letter;
  // A plain function pointer is enough because the lambdas capture nothing; that also lets the
  // tables be constexpr. A lambda that captured something would not convert. Fields that do not
  // come from the record still take it, to fit this one signature.
  std::string (*Value)(const ExitInfoRecord& e);
};

// The order of the entries carries no meaning while the letters stay unique; with a duplicate, the
// first entry would hide the later one. Letters are stored in upper case only. The same letter may
// stand for something else in kSystemFields: A is the user name here and the system's call count
// there.
constexpr Field kCallerFields[] = {
    {'A', [](const ExitInfoRecord& e) -> std::string { return e.UserName; }},
    {'B', [](const ExitInfoRecord& e) -> std::string { return e.UserLocation; }},
    {'C', [](const ExitInfoRecord&) -> std::string { return std::string("Unknown"); }},
    {'D', [](const ExitInfoRecord& e) -> std::string { return e.DataPhone; }},
    {'E', [](const ExitInfoRecord& e) -> std::string { return e.VoicePhone; }},
    {'F', [](const ExitInfoRecord& e) -> std::string { return Date(e.LastCallDate); }},
    {'G', [](const ExitInfoRecord& e) -> std::string { return e.LastCallTime; }},
    {'H', [](const ExitInfoRecord& e) -> std::string { return FlagsText(e.UserFlags[0]); }},
    {'I', [](const ExitInfoRecord& e) -> std::string { return FlagsText(e.UserFlags[1]); }},
    {'J', [](const ExitInfoRecord& e) -> std::string { return FlagsText(e.UserFlags[2]); }},
    {'K', [](const ExitInfoRecord& e) -> std::string { return FlagsText(e.UserFlags[3]); }},
    {'L', [](const ExitInfoRecord& e) -> std::string { return Number(e.NetmailCredit); }},
    {'M', [](const ExitInfoRecord& e) -> std::string { return Number(e.PostCount); }},
    {'N', [](const ExitInfoRecord& e) -> std::string { return Number(e.HighestRead); }},
    {'O', [](const ExitInfoRecord& e) -> std::string { return Number(e.SecurityLevel); }},
    {'P', [](const ExitInfoRecord& e) -> std::string { return Number(e.CallCount); }},
    {'Q', [](const ExitInfoRecord& e) -> std::string { return Number(e.UploadCount); }},
    {'R', [](const ExitInfoRecord& e) -> std::string { return Number(e.UploadKb); }},
    {'S', [](const ExitInfoRecord& e) -> std::string { return Number(e.DownloadCount); }},
    {'T', [](const ExitInfoRecord& e) -> std::string { return Number(e.DownloadKb); }},
    {'U', [](const ExitInfoRecord& e) -> std::string { return Number(e.MinutesUsedToday); }},
    {'V', [](const ExitInfoRecord& e) -> std::string { return Number(e.ScreenLines); }},
    {'W', [](const ExitInfoRecord& e) -> std::string { return FirstName(e.UserName); }},
    {'X', [](const ExitInfoRecord& e) -> std::string { return OnOff(e.UserAttr1 & 0x08); }},
    {'Y', [](const ExitInfoRecord& e) -> std::string { return OnOff(e.UserAttr1 & 0x04); }},
    {'Z', [](const ExitInfoRecord& e) -> std::string { return OnOff(e.UserAttr1 & 0x02); }},
    {'0', [](const ExitInfoRecord& e) -> std::string { return OnOff(e.UserAttr1 & 0x40); }},
    {'1', [](const ExitInfoRecord& e) -> std::string { return OnOff(e.UserAttr1 & 0x80); }},
    {'2', [](const ExitInfoRecord& e) -> std::string { return OnOff(e.UserAttr2 & 0x01); }},
    {'8', [](const ExitInfoRecord& e) -> std::string { return OnOff(e.UserAttr2 & 0x02); }},
    {';', [](const ExitInfoRecord& e) -> std::string { return OnOff(e.UserAttr2 & 0x04); }},
    {'(', [](const ExitInfoRecord& e) -> std::string { return OnOff(e.UserAttr2 & 0x80); }},
    {'3', [](const ExitInfoRecord& e) -> std::string { return e.UserHandle; }},
    {'4', [](const ExitInfoRecord& e) -> std::string { return Date(e.FirstCallDate); }},
    {'5', [](const ExitInfoRecord& e) -> std::string { return Date(e.BirthDate); }},
    {'6', [](const ExitInfoRecord& e) -> std::string { return Date(e.SubscriptionDate); }},
    {'<',
     [](const ExitInfoRecord& e) -> std::string {
       // The format number picks its description from consecutive texts: DateFormat 2 shows text
       // 478.
       return GetText(static_cast<uint16_t>(476 + e.DateFormat));
     }},
    {'=', [](const ExitInfoRecord& e) -> std::string { return OnOff(!e.ForwardTo.empty()); }},
    {'>',
     [](const ExitInfoRecord& e) -> std::string {
       // Without a forwarding name, a language text stands in, so the field is not left blank.
       // Field = tests the same string to show on or off.
       return e.ForwardTo.empty() ? GetText(489) : e.ForwardTo;
     }},
    {'?',
     [](const ExitInfoRecord& e) -> std::string {
       // The added one keeps a caller without uploads from dividing by zero, and widening first
       // keeps the sum from overflowing. The division drops the fraction: 10 downloads and 4
       // uploads give 10 / 5 = 2, and 10 downloads with no uploads give 10.
       return Number(e.DownloadCount / (static_cast<int64_t>(e.UploadCount) + 1));
     }},
    {'@',
     [](const ExitInfoRecord& e) -> std::string {
       // The same quotient as field ?, on kilobytes instead of files: 500 down and 99 up give 500
       // / 100 = 5.
       return Number(e.DownloadKb / (static_cast<int64_t>(e.UploadKb) + 1));
     }},
    {'[', [](const ExitInfoRecord& e) -> std::string { return Number(e.DownloadLimitKb); }},
    {'\\', [](const ExitInfoRecord&) -> std::string { return DoorState.LanguageRec.Name; }},
    {']', [](const ExitInfoRecord& e) -> std::string { return e.UserComment; }},
    {'$', [](const ExitInfoRecord& e) -> std::string { return e.UserAddress1; }},
    {'%', [](const ExitInfoRecord& e) -> std::string { return e.UserAddress2; }},
    {'&', [](const ExitInfoRecord& e) -> std::string { return e.UserAddress3; }},
    {'\'',
     [](const ExitInfoRecord& e) -> std::string {
       // The stored value is an index into consecutive texts from 651 on, so a value of 1 shows
       // text 652.
       return GetText(static_cast<uint16_t>(651 + e.Sex));
     }},
    {'!', [](const ExitInfoRecord& e) -> std::string { return std::string(1, e.DefaultProtocol); }},
    {'*', [](const ExitInfoRecord& e) -> std::string { return Number(e.FileGroup); }},
    {'+', [](const ExitInfoRecord& e) -> std::string { return Number(e.MessageGroup); }},
    {'#',
     [](const ExitInfoRecord& e) -> std::string { return GroupName("FGROUPS.RA", e.FileGroup); }},
    {')',
     [](const ExitInfoRecord& e) -> std::string {
       // The name that belongs to the number field + shows; fields # and * pair up the same way
       // for file groups.
       return GroupName("MGROUPS.RA", e.MessageGroup);
     }},
};

// Searched only for system fields, so its letters may repeat those of kCallerFields. Several
// entries ignore the record and read the clock, the message base or the node number instead; N and
// P are fixed text.
constexpr Field kSystemFields[] = {
    {'1', [](const ExitInfoRecord& e) -> std::string { return Number(e.MessageArea); }},
    {'2', [](const ExitInfoRecord& e) -> std::string { return Number(e.FileArea); }},
    {'A', [](const ExitInfoRecord& e) -> std::string { return Number(e.SystemCallCount); }},
    {'B', [](const ExitInfoRecord& e) -> std::string { return e.LastCallerName; }},
    {'C', [](const ExitInfoRecord&) -> std::string { return MessageInfoWord(4); }},
    {'D', [](const ExitInfoRecord&) -> std::string { return MessageInfoWord(0); }},
    {'E', [](const ExitInfoRecord&) -> std::string { return MessageInfoWord(2); }},
    {'F', [](const ExitInfoRecord& e) -> std::string { return Number(e.PageCount); }},
    {'G', [](const ExitInfoRecord&) -> std::string { return WeekdayName(); }},
    {'S', [](const ExitInfoRecord&) -> std::string { return WeekdayName().substr(0, 3); }},
    {'H', [](const ExitInfoRecord&) -> std::string { return UserCount(); }},
    {'I', [](const ExitInfoRecord&) -> std::string { return ClockText(false, false); }},
    {'J', [](const ExitInfoRecord&) -> std::string { return Date(TodayText()); }},
    {'M', [](const ExitInfoRecord& e) -> std::string { return Number(e.MinutesUsedToday); }},
    {'N', [](const ExitInfoRecord&) -> std::string { return std::string("00"); }},
    {'P', [](const ExitInfoRecord&) -> std::string { return std::string("00"); }},
    {'O', [](const ExitInfoRecord& e) -> std::string { return Number(e.TimeLeft); }},
    {'R', [](const ExitInfoRecord& e) -> std::string { return Number(e.ConnectSpeed); }},
    {'V', [](const ExitInfoRecord& e) -> std::string { return e.EventStartTime; }},
    {'W',
     [](const ExitInfoRecord&) -> std::string {
       // One-digit nodes get a leading zero: node 5 shows as 05, node 12 as 12.
       return PadLeft(Number(DoorState.NodeNumber), 2, '0');
     }},
};

// The array is taken by reference so that its length N is deduced, and one search serves both
// tables without a count to keep in step.
template <size_t N>
std::string FieldValue(const Field (&fields)[N], uint8_t letter) {
  for (const Field& field : fields) {
    // Plain char may be signed, so the letter is compared as an unsigned byte. Only the matching
    // entry's function runs, so a lookup does not pay for the file reads or clock calls of the
    // others.
    if (static_cast<uint8_t>(field.Letter) == letter) return field.Value(DoorState.ExitInfo);
  }
  // An unknown letter adds nothing to the output and is not reported.
  return {};
}

}  // namespace

// No case conversion happens here: a lower-case letter finds no entry, so the caller of this
// function must upper-case it first.
std::string CallerField(uint8_t letter) {
  return FieldValue(kCallerFields, letter);
}

std::string SystemField(uint8_t letter) {
  return FieldValue(kSystemFields, letter);
}

}  // namespace kit
