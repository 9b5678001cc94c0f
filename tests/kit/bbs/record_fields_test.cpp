// Field values as text, and what a bad value does.
#include "kit/bbs/record_fields.h"

#include <gtest/gtest.h>

#include <array>

namespace kit {
namespace {

TEST(RecordFieldsTest, ValuesRoundTripThroughText) {
  struct Case {
    FieldSpec Spec;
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
    EXPECT_EQ(SetFieldValue(c.Spec, bytes, c.Text), "") << c.Spec.Name;
    EXPECT_EQ(FieldValueText(c.Spec, bytes), c.Text) << c.Spec.Name;
  }
}

TEST(RecordFieldsTest, BadValuesAreRefusedAndChangeNothing) {
  struct Case {
    FieldSpec Spec;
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
    EXPECT_NE(SetFieldValue(c.Spec, bytes, c.Text), "") << c.Spec.Name << "=" << c.Text;
    EXPECT_EQ(bytes, (std::array<uint8_t, 24>{})) << c.Spec.Name;
  }
}

}  // namespace
}  // namespace kit
