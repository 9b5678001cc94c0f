// Field values as text, and what a bad value does.
#include "kit/bbs/record_fields.h"

#include <gtest/gtest.h>

#include <array>

#include "kit/bbs/exit_info.h"
#include "kit/bbs/language.h"
#include "kit/bbs/user_on.h"

namespace kit {
namespace {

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
    std::array<uint8_t, 24> bytes{};
    EXPECT_EQ(SetFieldValue(c.Layout, bytes, c.Text), "") << c.Layout.Name;
    EXPECT_EQ(FieldValueText(c.Layout, bytes), c.Text) << c.Layout.Name;
  }
}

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
    EXPECT_EQ(bytes, (std::array<uint8_t, 24>{})) << c.Layout.Name;
  }
}

// The field lists are what rafile shows and sets: each field under the
// BBS's documented name, at its offset, with its size on file.
struct Listed {
  std::string_view Name;
  size_t Offset, Size;
};

void ExpectListed(const std::vector<FieldLayout>& fields, std::initializer_list<Listed> want) {
  ASSERT_EQ(fields.size(), want.size());
  const FieldLayout* field = fields.data();
  for (Listed w : want) {
    EXPECT_EQ(field->Name, w.Name);
    EXPECT_EQ(field->Offset, w.Offset) << w.Name;
    EXPECT_EQ(field->Size, w.Size) << w.Name;
    ++field;
  }
}

TEST(RecordFieldsTest, ExitInfoFieldsGoByTheirDocumentedNames) {
  ExpectListed(FieldList<ExitInfoRecord>(),
               {{"ConnectSpeed", 0, 2},        {"SystemCallCount", 2, 4},
                {"LastCallerName", 6, 36},     {"UserName", 241, 36},
                {"UserLocation", 277, 26},     {"UserAddress1", 354, 51},
                {"UserAddress2", 405, 51},     {"UserAddress3", 456, 51},
                {"UserHandle", 507, 36},       {"UserComment", 543, 81},
                {"DataPhone", 628, 16},        {"VoicePhone", 644, 16},
                {"LastCallTime", 660, 6},      {"LastCallDate", 666, 9},
                {"UserAttr1", 675, 1},         {"UserAttr2", 676, 1},
                {"UserFlags", 677, 4},         {"NetmailCredit", 681, 4},
                {"PostCount", 689, 2},         {"SecurityLevel", 691, 2},
                {"HighestRead", 693, 4},       {"CallCount", 697, 4},
                {"UploadCount", 701, 4},       {"DownloadCount", 705, 4},
                {"UploadKb", 709, 4},          {"DownloadKb", 713, 4},
                {"MinutesUsedToday", 721, 2},  {"ScreenLines", 723, 2},
                {"UserGroup", 726, 2},         {"FirstCallDate", 1128, 9},
                {"BirthDate", 1137, 9},        {"SubscriptionDate", 1146, 9},
                {"LanguageNumber", 1156, 1},   {"DateFormat", 1157, 1},
                {"ForwardTo", 1158, 36},       {"MessageArea", 1194, 2},
                {"FileArea", 1196, 2},         {"DefaultProtocol", 1198, 1},
                {"FileGroup", 1199, 2},        {"Sex", 1202, 1},
                {"MessageGroup", 1207, 2},     {"EventStatus", 1257, 1},
                {"EventStartTime", 1258, 6},   {"EventErrorlevel", 1264, 1},
                {"TimeLeft", 1293, 2},         {"UserRecordNo", 1299, 2},
                {"PageCount", 1303, 2},        {"DownloadLimitKb", 1305, 2},
                {"CreationTime", 1307, 6},     {"WantsChat", 1317, 1},
                {"ErrorFreeConnect", 1971, 1}, {"SysopNextFlag", 1972, 1},
                {"EmsiUsed", 1973, 1},         {"EmsiRequests", 2097, 41},
                {"EmsiSoftware", 2138, 41},    {"StatusLineMode", 2263, 1},
                {"RipMode", 2276, 1}});
}

TEST(RecordFieldsTest, UserOnAndLanguageFieldsGoByTheirDocumentedNames) {
  ExpectListed(FieldList<UserOnRecord>(), {{"Name", 0, 36},
                                           {"Handle", 36, 36},
                                           {"Line", 72, 1},
                                           {"City", 75, 26},
                                           {"Status", 101, 1},
                                           {"StatusDescription", 103, 11}});
  ExpectListed(FieldList<LanguageRecord>(),
               {{"Name", 0, 21}, {"TextFile", 22, 61}, {"DisplayDir", 144, 61}});
}

}  // namespace
}  // namespace kit
