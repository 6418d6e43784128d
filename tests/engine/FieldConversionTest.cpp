// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/FieldConversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/Bytes.h"
#include "engine/storage/FieldValue.h"

namespace horvane::engine {
namespace {

// Sets the type, then lets UpdateFieldSize and UpdateFieldDecimals adjust the size and decimals to
// what the type calls for, so fixed-size types need no size argument.
TFieldDefinition Field(std::uint8_t type, int size = 0, int decimals = 0) {
  TFieldDefinition field;
  field.DataType = type;
  field.Size = static_cast<std::uint8_t>(size);
  field.Decimals = static_cast<std::uint8_t>(decimals);
  UpdateFieldSize(field);
  UpdateFieldDecimals(field);
  return field;
}

TEST(FieldConversionTest, WholeNumbersConvertOnlyWithinTheTargetRange) {
  struct TCase {
    std::uint8_t from;
    std::int64_t value;
    std::uint8_t to;
    bool converts;
  };
  // Each case fits or misses the target range: 70000 is beyond SmallInt, -1 is below Word, 65535
  // is Word's top, and Boolean takes 1 but not 2.
  const TCase cases[] = {
      {etInteger, 70000, etLargeInt, true},
      {etInteger, 70000, etSmallInt, false},
      {etInteger, -1, etWord, false},
      {etInteger, 65535, etWord, true},
      {etLargeInt, 1LL << 40, etInteger, false},
      {etSmallInt, -5, etInteger, true},
      {etInteger, 2, etBoolean, false},
      {etWord, 1, etBoolean, true},
      {etLongWord, 4000000000, etLargeInt, true},
      {etLongWord, 4000000000, etInteger, false},
  };
  for (const TCase& c : cases) {
    const TFieldDefinition from = Field(c.from);
    std::uint8_t value[8] = {};
    // The source value is written in the source type's own width, low byte first, and the default
    // branch covers etInteger.
    switch (c.from) {
      case etSmallInt:
        StoreI16(value, static_cast<std::int16_t>(c.value));
        break;
      case etWord:
        StoreU16(value, static_cast<std::uint16_t>(c.value));
        break;
      case etLongWord:
        StoreU32(value, static_cast<std::uint32_t>(c.value));
        break;
      case etLargeInt:
        StoreI64(value, c.value);
        break;
      default:
        StoreI32(value, static_cast<std::int32_t>(c.value));
    }
    // A 256-byte buffer holds every target layout used here.
    std::uint8_t out[256];
    EXPECT_EQ(ConvertFieldValue(from, value, Field(c.to), out), c.converts)
        << int{c.from} << " -> " << int{c.to} << " value " << c.value;
  }
  // The converted bytes are the value in the target's own layout.
  std::uint8_t value[4];
  StoreI32(value, -5);
  std::uint8_t out[256];
  // -5 survives widening to a 64-bit integer and also to a double.
  ASSERT_TRUE(ConvertFieldValue(Field(etInteger), value, Field(etLargeInt), out));
  EXPECT_EQ(LoadI64(out), -5);
  ASSERT_TRUE(ConvertFieldValue(Field(etInteger), value, Field(etFloat), out));
  EXPECT_EQ(LoadDouble(out), -5.0);
}

// A real becomes whole only when it has no fraction and fits the target, and 1e30 is far beyond
// LargeInt. BCD with two decimals holds 12.25 exactly.
TEST(FieldConversionTest, RealNumbersBecomeWholeOnlyWhenWhole) {
  std::uint8_t value[8];
  std::uint8_t out[256];
  StoreDouble(value, 42.0);
  ASSERT_TRUE(ConvertFieldValue(Field(etFloat), value, Field(etInteger), out));
  EXPECT_EQ(LoadI32(out), 42);
  StoreDouble(value, 42.5);
  EXPECT_FALSE(ConvertFieldValue(Field(etFloat), value, Field(etInteger), out));
  StoreDouble(value, 1e30);
  EXPECT_FALSE(ConvertFieldValue(Field(etFloat), value, Field(etLargeInt), out));
  StoreDouble(value, 12.25);
  ASSERT_TRUE(ConvertFieldValue(Field(etFloat), value, Field(etBcd, 0, 2), out));
  double back = 0;
  ASSERT_TRUE(BcdToDouble(out, back));
  EXPECT_EQ(back, 12.25);
}

TEST(FieldConversionTest, TextsConvertWhenTheyFitAndOtherPairsDoNot) {
  std::uint8_t value[256] = {};
  std::memcpy(value, "SMITH", 5);
  std::uint8_t out[256];
  // Text converts when its length fits the target: SMITH fits in 5 characters but not in 4. Text
  // to an integer is refused.
  ASSERT_TRUE(ConvertFieldValue(Field(etString, 25), value, Field(etString, 5), out));
  EXPECT_STREQ(reinterpret_cast<char*>(out), "SMITH");
  EXPECT_FALSE(ConvertFieldValue(Field(etString, 25), value, Field(etString, 4), out));
  EXPECT_FALSE(ConvertFieldValue(Field(etString, 25), value, Field(etInteger), out));

  std::uint8_t day[4];
  StoreI32(day, 693594);
  ASSERT_TRUE(ConvertFieldValue(Field(etDate), day, Field(etTimeStamp), out));
  // A date converts to a timestamp at 86,400,000 milliseconds per day, but the reverse conversion
  // is refused.
  EXPECT_EQ(LoadDouble(out), 693594.0 * 86400000.0);
  std::uint8_t date[256];
  EXPECT_FALSE(ConvertFieldValue(Field(etTimeStamp), out, Field(etDate), date));
  EXPECT_FALSE(ConvertFieldValue(Field(etBlob), value, Field(etBlob), out))
      << "blob contents are copied by the restructure, not here";
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  // A byte field may widen from 4 to 6 bytes but not narrow to 3.
  EXPECT_TRUE(ConvertFieldValue(Field(etBytes, 4), bytes, Field(etBytes, 6), out));
  EXPECT_FALSE(ConvertFieldValue(Field(etBytes, 4), bytes, Field(etBytes, 3), out));
}

}  // namespace
}  // namespace horvane::engine
