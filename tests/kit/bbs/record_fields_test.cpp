// Field values as text, and what a bad value does.
#include "kit/bbs/record_fields.h"

#include <gtest/gtest.h>

#include <array>

#include "kit/bbs/exit_info.h"
#include "kit/bbs/language.h"
#include "kit/bbs/user_on.h"

namespace kit {
namespace {

// A layout gives name, offset, type and size in bytes. The values sit at the edges of their types,
// such as 255 for U8 and -32768 for I16, and "1,2,3,255" is one number for each of the four bytes.
TEST(RecordFieldsTest, ValuesRoundTripThroughText) {
  struct Case {
    FieldLayout Layout;
    std::string_view Text;
  };
  for (Case c :
       {Case{{"u8", 1, FieldType::U8, 1}, "255"}, Case{{"b", 2, FieldType::Bool, 1}, "true"},
        Case{{"c", 3, FieldType::Char, 1}, "Z"}, Case{{"c", 3, FieldType::Char, 1}, ""},
        Case{{"u16", 4, FieldType::U16, 2}, "65535"}, Case{{"i16", 6, FieldType::I16, 2}, "-32768"},
        Case{{"i32", 8, FieldType::I32, 4}, "-2147483648"},
        Case{{"s", 12, FieldType::Str, 6}, "Hallo"},
        Case{{"f", 18, FieldType::Bytes, 4}, "1,2,3,255"}}) {
    // Each case gets its own zeroed buffer, so no value can come from an earlier case. An empty
    // Char value must read back as empty and not as a blank or a zero byte.
    std::array<uint8_t, 24> bytes{};
    // SetFieldValue answers with the text of the problem, so an empty answer means that the value
    // was stored.
    EXPECT_EQ(SetFieldValue(c.Layout, bytes, c.Text), "") << c.Layout.Name;
    EXPECT_EQ(FieldValueText(c.Layout, bytes), c.Text) << c.Layout.Name;
  }
}

// The numbers lie just outside their types or are no whole numbers: 256 and -1 for U8, 65536 for
// U16, 40000 above the 32767 of I16. "Zu lang" has seven letters for a field of six bytes, a Bytes
// value needs exactly as many numbers as the field has bytes, and the field at offset 30 lies
// outside the 24-byte buffer.
TEST(RecordFieldsTest, BadValuesAreRefusedAndChangeNothing) {
  struct Case {
    FieldLayout Layout;
    std::string_view Text;
  };
  for (Case c :
       {Case{{"u8", 1, FieldType::U8, 1}, "256"}, Case{{"u8", 1, FieldType::U8, 1}, "-1"},
        Case{{"u8", 1, FieldType::U8, 1}, "12a"}, Case{{"u8", 1, FieldType::U8, 1}, ""},
        Case{{"b", 2, FieldType::Bool, 1}, "maybe"}, Case{{"c", 3, FieldType::Char, 1}, "ab"},
        Case{{"u16", 4, FieldType::U16, 2}, "65536"}, Case{{"i16", 6, FieldType::I16, 2}, "40000"},
        Case{{"s", 12, FieldType::Str, 6}, "Zu lang"},
        Case{{"f", 18, FieldType::Bytes, 4}, "1,2,3"},
        Case{{"f", 18, FieldType::Bytes, 4}, "1,2,3,256"},
        Case{{"far", 30, FieldType::U16, 2}, "1"}}) {
    std::array<uint8_t, 24> bytes{};
    EXPECT_NE(SetFieldValue(c.Layout, bytes, c.Text), "") << c.Layout.Name << "=" << c.Text;
    // A refused value must leave no part behind. In "1,2,3,256" the first three numbers are good
    // and only the last is not, so a setter that stored them one by one while reading would fail
    // here.
    EXPECT_EQ(bytes, (std::array<uint8_t, 24>{})) << c.Layout.Name;
  }
}

// The field lists are what rafile shows and sets: each field under the
// BBS's documented name, in the record's order. Where each one lies is
// pinned by the hand-laid bytes of each record's own tests.
void ExpectNames(const std::vector<FieldLayout>& fields,
                 std::initializer_list<std::string_view> want) {
  // The views point at the names the layouts hold, so fields has to outlive this list, as it does
  // for the length of the call.
  std::vector<std::string_view> names;
  for (const FieldLayout& field : fields) names.push_back(field.Name);
  // Whole lists are compared, so a missing name, an extra one or two names in swapped order fails
  // the test.
  EXPECT_EQ(names, std::vector<std::string_view>(want));
}

// A new, renamed or moved field of the record has to be changed here too, because the names are
// spelt out and not taken from the record.
TEST(RecordFieldsTest, ExitInfoFieldsGoByTheirDocumentedNames) {
  ExpectNames(FieldList<ExitInfoRecord>(),
              {"ConnectSpeed",   "SystemCallCount", "LastCallerName",   "UserName",
               "UserLocation",   "UserAddress1",    "UserAddress2",     "UserAddress3",
               "UserHandle",     "UserComment",     "DataPhone",        "VoicePhone",
               "LastCallTime",   "LastCallDate",    "UserAttr1",        "UserAttr2",
               "UserFlags",      "NetmailCredit",   "PostCount",        "SecurityLevel",
               "HighestRead",    "CallCount",       "UploadCount",      "DownloadCount",
               "UploadKb",       "DownloadKb",      "MinutesUsedToday", "ScreenLines",
               "UserGroup",      "FirstCallDate",   "BirthDate",        "SubscriptionDate",
               "LanguageNumber", "DateFormat",      "ForwardTo",        "MessageArea",
               "FileArea",       "DefaultProtocol", "FileGroup",        "Sex",
               "MessageGroup",   "EventStatus",     "EventStartTime",   "EventErrorlevel",
               "TimeLeft",       "UserRecordNo",    "PageCount",        "DownloadLimitKb",
               "CreationTime",   "WantsChat",       "ErrorFreeConnect", "SysopNextFlag",
               "EmsiUsed",       "EmsiRequests",    "EmsiSoftware",     "StatusLineMode",
               "RipMode"});
}

TEST(RecordFieldsTest, UserOnAndLanguageFieldsGoByTheirDocumentedNames) {
  ExpectNames(FieldList<UserOnRecord>(),
              {"Name", "Handle", "Line", "City", "Status", "StatusDescription"});
  ExpectNames(FieldList<LanguageRecord>(), {"Name", "TextFile", "DisplayDir"});
}

// What rafile's "set Name=value" does: the value set under a name is the
// member of that name when the record is read.
TEST(RecordFieldsTest, AValueSetByNameIsTheMembersOnReading) {
  // The list supplies the offsets for setting by name, while DecodeRecord reads by member. A name
  // tied to the wrong member would therefore show up in the values read at the end.
  std::vector<FieldLayout> fields = FieldList<ExitInfoRecord>();
  // An encoded default record gives a buffer of the true size, and all four values are set into it
  // before any is read. One set that spills into another field would be noticed.
  auto bytes = EncodeRecord(ExitInfoRecord{});
  // The first pair spells out its type and the braces after it take theirs from it, so an entry
  // added in front has to name std::pair.
  for (auto [name, value] : {std::pair{"UserName", "Hans Meier"},
                             {"SecurityLevel", "20"},
                             {"TimeLeft", "33"},
                             {"LanguageNumber", "2"}}) {
    const FieldLayout* field = FindField(fields, name);
    // This has to stop the test, since the next line dereferences the pointer that a name not
    // found would leave null.
    ASSERT_NE(field, nullptr) << name;
    EXPECT_EQ(SetFieldValue(*field, bytes, value), "") << name;
  }
  ExitInfoRecord read = DecodeRecord<ExitInfoRecord>(bytes);
  EXPECT_EQ(read.UserName, "Hans Meier");
  EXPECT_EQ(read.SecurityLevel, 20);
  EXPECT_EQ(read.TimeLeft, 33);
  EXPECT_EQ(read.LanguageNumber, 2);
}

}  // namespace
}  // namespace kit
