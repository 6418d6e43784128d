// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/Record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/FieldValue.h"
#include "tests/engine/EngineTestUtil.h"

namespace horvane::engine {
namespace {

using test_util::MakeField;

// Turns a spaced hex listing into bytes, two digits per byte. Spaces only separate groups and are
// skipped, so "00 0300" gives three bytes.
std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  // The loop stops once fewer than two characters are left, so a final lone digit is dropped
  // rather than read as half a byte.
  for (std::size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// The time table's layout: autoinc, three strings, a time.
class TimeTrxRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defs_ = {MakeField(1, "Record Number", ftAutoInc), MakeField(2, "Employee ID", ftString, 25),
             MakeField(3, "Start Time", ftString, 10), MakeField(4, "Stop Time", ftString, 10),
             MakeField(5, "Elapsed", ftTime)};
    // AssignFieldOffsets sets each definition's Offset and returns the record length. The fixture
    // relies on 65, so a layout change fails here before any test body runs.
    ASSERT_EQ(AssignFieldOffsets(defs_, "timetrx"), 65);
    record_.assign(65, 0);
  }
  void PutText(int field, const char* text) {
    // The buffer has room for Size bytes plus a zero, and the copy takes at most Size bytes. A
    // longer input is therefore cut to the field size before the engine sees it, and the value is
    // always terminated.
    std::vector<std::uint8_t> value(defs_[field].Size + 1u, 0);
    std::memcpy(value.data(), text, std::min(std::strlen(text), value.size() - 1));
    InternalPutField(defs_[field], record_.data(), value.data());
  }
  std::string GetText(int field, bool* isNull = nullptr) {
    // The 256 bytes hold any field of this layout. InternalGetField returns true for a null field,
    // and the tests expect an empty text in that case.
    std::uint8_t value[256];
    const bool null = InternalGetField(defs_[field], record_.data(), value);
    if (isNull != nullptr) *isNull = null;
    return reinterpret_cast<char*>(value);
  }

  std::vector<TFieldDefinition> defs_;
  std::vector<std::uint8_t> record_;
};

TEST_F(TimeTrxRecordTest, SmithLineByteForByte) {
  // The header is written before any field so that the expected bytes below begin with the status,
  // record number and record ID.
  PutRecordNo(record_.data(), 3);
  PutRecordID(record_.data(), 7);
  PutText(1, "SMITH");
  PutText(2, "08:00AM");
  PutText(3, "04:30PM");
  std::uint8_t elapsed[4];
  // 8.5 / 24 of a day is 8.5 × 3,600,000 = 30,600,000 ms, the value named in the last line of the
  // expected bytes.
  StoreI32(elapsed, DateTimeToTimeMs(8.5 / 24));
  InternalPutField(defs_[4], record_.data(), elapsed);

  // The expected layout is: a zero status byte, then the record number 3 and the record ID 7, each
  // stored little-endian. After that, each stored field has a flag byte of 01 for not null,
  // followed by its data. Strings are zero-terminated and zero-padded to their fixed width. The
  // autoinc has no bytes of its own between the header and the first string.
  const auto expected =
      Hex("00 03000000 07000000"
          " 01 534D495448 00 0000000000000000000000000000000000000000"  // Employee ID
          " 01 30383A3030414D 00 000000"                                // Start Time
          " 01 30343A3330504D 00 000000"                                // Stop Time
          " 01 40EBD201");                                              // 30,600,000
  ASSERT_EQ(expected.size(), 65u);
  EXPECT_EQ(record_, expected);

  std::uint8_t id[4];
  // The autoinc field reads its value from the record ID in the header, so it gives 7 and is never
  // null.
  EXPECT_FALSE(InternalGetField(defs_[0], record_.data(), id));
  EXPECT_EQ(LoadI32(id), 7);
  EXPECT_EQ(GetText(2), "08:00AM");
  EXPECT_EQ(GetRecordStatus(record_.data()), kRecordActive);
  EXPECT_EQ(GetRecordNo(record_.data()), 3);
}

TEST_F(TimeTrxRecordTest, StringValuesAreCutStrippedAndCaseConverted) {
  struct Case {
    std::uint8_t charCase;
    const char* input;
    const char* stored;
    bool isNull;
  };
  // Trailing blanks are stripped but leading ones are kept. Text made only of blanks, or empty
  // text, is stored as null. A 30-character input is cut to the 25-byte size, and case conversion
  // also changes bytes above 0x7F.
  const Case cases[] = {
      {fcNoChange, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVWXY", false},
      {fcNoChange, "  ab  ", "  ab", false},
      {fcNoChange, "", "", true},
      {fcNoChange, "    ", "", true},
      {fcUpperCase, "smith \xE9t\xE9", "SMITH \xC9T\xC9", false},
      {fcLowerCase, "SMITH \xC9", "smith \xE9", false},
  };
  for (const auto& c : cases) {
    defs_[1].CharCase = c.charCase;
    PutText(1, c.input);
    bool isNull = false;
    EXPECT_EQ(GetText(1, &isNull), c.stored) << c.input;
    EXPECT_EQ(isNull, c.isNull) << c.input;
    // Byte 9 is the first byte after the 9-byte header, which is the Employee ID's flag. It holds
    // 0 exactly when the stored value is null.
    EXPECT_EQ(record_[9], c.isNull ? 0 : 1);
  }
}

TEST_F(TimeTrxRecordTest, ShortCallerBufferIsReadOnlyToItsTerminator) {
  // "AB" with its terminator is all the caller owns; nothing past it is read.
  const std::uint8_t ab[3] = {'A', 'B', 0};
  // The field is 25 bytes wide but only three are passed. The write must stop at the terminator,
  // so a read past it would run into memory the caller does not own.
  InternalPutField(defs_[1], record_.data(), ab);
  EXPECT_EQ(GetText(1), "AB");
}

TEST_F(TimeTrxRecordTest, AutoIncIsTheRecordIdAndNeverNull) {
  PutRecordID(record_.data(), 41);
  // Writing nullptr to the autoinc leaves the record ID at 41. A value write does replace the ID,
  // as the call with 42 shows.
  InternalPutField(defs_[0], record_.data(), nullptr);
  std::uint8_t value[4];
  EXPECT_FALSE(InternalGetField(defs_[0], record_.data(), value));
  EXPECT_EQ(LoadI32(value), 41);
  StoreI32(value, 42);
  InternalPutField(defs_[0], record_.data(), value);
  EXPECT_EQ(GetRecordID(record_.data()), 42);
}

// Writing a text straight from the caller's string must leave every byte of
// the record as writing the same text from a zero-padded value buffer does,
// also around the field and past the terminator.
TEST_F(TimeTrxRecordTest, TextWriteGivesTheBytesOfThePaddedValueWrite) {
  struct Case {
    std::uint8_t charCase;
    std::string text;
  };
  // The cases cover cutting, blanks on either side of the cut, embedded zeros and case conversion.
  // A text that is a zero followed by other bytes must behave like an empty one.
  const Case cases[] = {
      {fcNoChange, "E01234"},
      {fcNoChange, ""},
      {fcNoChange, "    "},
      {fcNoChange, "  ab  "},
      {fcNoChange, "ABCDEFGHIJKLMNOPQRSTUVWXY"},        // exactly the size
      {fcNoChange, "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345"},  // longer: cut
      {fcNoChange, "ABCDEFGHIJKLMNOPQRSTUVWX   Z"},     // blanks before the cut
      {fcNoChange, std::string("AB\0CD", 5)},          // a zero ends the value
      {fcNoChange, std::string("\0AB", 3)},
      {fcUpperCase, "smith \xE9t\xE9  "},
      {fcLowerCase, "SMITH \xC9"},
      {fcUpperCase, ""},
  };
  // Every field, the autoinc and the time among them, and two fillings of
  // the record before the write.
  for (int field = 0; field < 5; ++field) {
    for (const auto& c : cases) {
      // A record filled with 0xA5 shows any byte that one path writes and the other leaves,
      // including bytes past the terminator. A zero fill alone would hide such bytes.
      for (std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{0xA5}}) {
        SCOPED_TRACE("field " + std::to_string(field) + " fill " + std::to_string(fill) +
                     " text '" + c.text + "'");
        defs_[field].CharCase = c.charCase;
        std::vector<std::uint8_t> slow(record_.size(), fill);
        std::vector<std::uint8_t> fast(record_.size(), fill);
        // Zeroing the whole buffer gives the padded write its terminator and the zero padding it
        // copies. Without it, stack garbage would make the two records differ.
        std::uint8_t value[256] = {};
        std::memcpy(value, c.text.data(), c.text.size());
        InternalPutField(defs_[field], slow.data(), value);
        InternalPutText(defs_[field], fast.data(), c.text);
        EXPECT_EQ(fast, slow);
      }
    }
    // Each field's CharCase is put back after its cases, so the definition returns to the state
    // SetUp built.
    defs_[field].CharCase = fcNoChange;
  }
}

TEST(RecordTest, NullBooleanAndBlobSlots) {
  std::vector<TFieldDefinition> defs = {MakeField(1, "Flag", ftBoolean),
                                        MakeField(2, "Count", ftInteger),
                                        MakeField(3, "Data", ftBlob)};
  const int size = AssignFieldOffsets(defs, "t");
  std::vector<std::uint8_t> record(size, 0);
  std::uint8_t value[8];

  StoreU16(value, 5);
  // A boolean stored as 5 reads back as 1 and not null, so any nonzero value is normalised to
  // true.
  InternalPutField(defs[0], record.data(), value);
  StoreU16(value, 0);
  EXPECT_FALSE(InternalGetField(defs[0], record.data(), value));
  EXPECT_EQ(LoadU16(value), 1);

  StoreI32(value, -77);
  InternalPutField(defs[1], record.data(), value);
  // Writing nullptr makes the integer null. The read then reports null and overwrites the caller's
  // 9 with 0.
  InternalPutField(defs[1], record.data(), nullptr);
  StoreI32(value, 9);
  EXPECT_TRUE(InternalGetField(defs[1], record.data(), value));
  EXPECT_EQ(LoadI32(value), 0);

  struct BlobCase {
    std::int32_t block;
    bool hasData;
    std::uint8_t flag;
  };
  // Each case pins the blob's flag byte for one pairing of block number and hasData. The block
  // number reads back unchanged in every case, and the signature written once before the loop
  // stays 555.
  const BlobCase blobs[] = {{12, false, 1}, {0, true, 0}, {-1, true, 1}, {-1, false, 0}};
  PutBlobSignature(defs[2], record.data(), 555);
  for (const auto& b : blobs) {
    StoreI32(value, b.block);
    InternalPutField(defs[2], record.data(), value, b.hasData);
    EXPECT_EQ(record[defs[2].Offset], b.flag) << b.block;
    StoreI32(value, 99);
    InternalGetField(defs[2], record.data(), value);
    EXPECT_EQ(LoadI32(value), b.block);
    EXPECT_EQ(GetBlobSignature(defs[2], record.data()), 555);  // set separately
  }
  InternalPutField(defs[2], record.data(), nullptr);
  EXPECT_TRUE(InternalGetField(defs[2], record.data(), value));
  EXPECT_EQ(LoadI32(value), 0);
}

TEST(FieldValueTest, DatesAndTimes) {
  // 86399.999 / 86400 of a day is 86,399,999 ms, the last millisecond of the day.
  EXPECT_EQ(DateTimeToTimeMs((86399.999) / 86400.0), 86399999);
  // 1 − 1e-10 of a day rounds to 86,400,000 ms, a whole day. The time part then wraps to 0.
  EXPECT_EQ(DateTimeToTimeMs(1.0 - 1e-10), 0);  // rounds to a whole day, which is dropped
  // Day 0 of the floating date is 1899-12-30, which is day number 693594 when 0001-01-01 is day 1.
  EXPECT_EQ(DateTimeToDayNumber(0.0), 693594);
  EXPECT_EQ(DayNumberOf(1899, 12, 30), 693594);
  EXPECT_EQ(DayNumberOf(2008, 2, 29), 733101);
  EXPECT_EQ(DayNumberOf(1, 1, 1), 1);
  EXPECT_EQ(DateTimeToDayNumber(39507.75), 733101);  // 2008-02-29 18:00
  // −0.25 falls on the day before day 0 at three quarters of the day: 0.75 × 86,400,000 =
  // 64,800,000 ms, and the day number is 693593.
  EXPECT_EQ(DateTimeToTimeMs(-0.25), 64800000);      // 1899-12-29 18:00
  EXPECT_EQ(DateTimeToDayNumber(-0.25), 693593);
  // DateOfDayNumber must invert DayNumberOf from day 1 up to 2958465, including the leap day.
  for (std::int32_t day : {1, 693594, 733101, 2958465}) {
    int y = 0, m = 0, d = 0;
    DateOfDayNumber(day, y, m, d);
    EXPECT_EQ(DayNumberOf(y, m, d), day);
  }
  EXPECT_EQ(TimeStampToDateTime(DateTimeToTimeStamp(39507.75)), 39507.75);
}

TEST(FieldValueTest, TextForms) {
  struct Case {
    TFieldType type;
    const char* text;
    bool ok;
    double expected;  // the value read back as a number, where the type has one
  };
  // Expected values are in storage units. A date is a day number, a time is milliseconds, and a
  // date-time is day × 86,400,000 + ms. Booleans accept any letter case, surrounding blanks are
  // allowed, and out-of-range or malformed text fails without a value.
  const Case cases[] = {
      {ftInteger, " -12 ", true, -12},
      {ftInteger, "2147483648", false, 0},
      {ftSmallint, "32767", true, 32767},
      {ftSmallint, "32768", false, 0},
      {ftWord, "-1", false, 0},
      {ftLargeint, "+9000000000", true, 9e9},
      {ftFloat, "1.5e3", true, 1500},
      {ftFloat, "abc", false, 0},
      {ftBoolean, "true", true, 1},
      {ftBoolean, "No", true, 0},
      {ftBoolean, "maybe", false, 0},
      {ftDate, "2008-02-29", true, 733101},
      {ftDate, "02/29/2008", true, 733101},
      {ftDate, "2007-02-29", false, 0},
      {ftTime, "23:59:59.999", true, 86399999},
      {ftTime, "08:30", true, 30600000},
      {ftTime, "24:00", false, 0},
      {ftBlob, "x", false, 0},
      {ftDateTime, "1899-12-30 12:00", true, 693594.0 * 86400000 + 43200000},
      {ftCurrency, "12.25", true, 12.25},
  };
  for (const auto& c : cases) {
    TFieldDefinition d = MakeField(1, "F", c.type);
    UpdateFieldSize(d);
    std::uint8_t value[64];
    ASSERT_EQ(TextToFieldValue(d, c.text, value), c.ok) << c.text;
    if (!c.ok) continue;
    double got = 0;
    switch (d.DataType) {
      case etInteger:
      case etDate:
      case etTime:
        got = LoadI32(value);
        break;
      case etSmallInt:
        got = LoadI16(value);
        break;
      case etBoolean:
        got = LoadU16(value);
        break;
      case etLargeInt:
        got = static_cast<double>(LoadI64(value));
        break;
      default:
        got = LoadDouble(value);
    }
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST(FieldValueTest, PackedDecimalAndExtendedRoundTrip) {
  std::uint8_t bcd[kBcdSize];
  // "-0012.50" loses its leading zeros and becomes the four digits 1250 with two decimal places.
  ASSERT_TRUE(TextToBcd("-0012.50", bcd));
  EXPECT_EQ(bcd[0], 4);     // digits 1250
  // The top bit marks the sign and the low bits hold the count of decimal places. The digits
  // follow two per byte, high nibble first.
  EXPECT_EQ(bcd[1], 0x82);  // negative, two places
  EXPECT_EQ(bcd[2], 0x12);
  EXPECT_EQ(bcd[3], 0x50);
  double v = 0;
  ASSERT_TRUE(BcdToDouble(bcd, v));
  EXPECT_EQ(v, -12.5);
  // A nibble above 9 makes the whole value invalid instead of being read as a digit.
  bcd[2] = 0xFA;  // not a decimal digit
  EXPECT_FALSE(BcdToDouble(bcd, v));
  EXPECT_FALSE(TextToBcd("1.2.3", bcd));

  // The round trip must be exact for zero, negatives, a subnormal and a large value.
  for (double x : {0.0, 1.0, -2.5, 1e-310, 6.02214076e23}) {
    std::uint8_t ext[kExtendedSize];
    DoubleToExtended(x, ext);
    EXPECT_EQ(ExtendedToDouble(ext), x);
  }
  std::uint8_t one[kExtendedSize];
  DoubleToExtended(1.0, one);
  // The 80-bit extended layout keeps an explicit leading mantissa bit in the first eight bytes.
  // The exponent is in the next two, where 1.0 has the bias 0x3FFF.
  EXPECT_EQ(LoadU64(one), 0x8000000000000000ull);
  EXPECT_EQ(LoadU16(one + 8), 0x3FFF);
}

TEST(RecordTest, DefaultsFillANewRecord) {
  std::vector<TFieldDefinition> defs = {
      MakeField(1, "Id", ftAutoInc),    MakeField(2, "Name", ftString, 10),
      MakeField(3, "Count", ftInteger), MakeField(4, "Day", ftDate),
      MakeField(5, "At", ftTime),       MakeField(6, "Stamp", ftDateTime),
      MakeField(7, "Plain", ftInteger)};
  defs[0].SetDefaultValue("99");
  defs[1].SetDefaultValue("none  ");
  defs[1].CharCase = fcUpperCase;
  defs[2].SetDefaultValue("42");
  defs[3].SetDefaultValue("Current_Date");
  defs[4].SetDefaultValue("CURRENT_TIME");
  defs[5].SetDefaultValue("CURRENT_TIMESTAMP");
  const int size = AssignFieldOffsets(defs, "t");
  // The 0xEE fill shows any byte that InitRecord fails to set.
  std::vector<std::uint8_t> record(size, 0xEE);
  std::int32_t dayBefore = 0, msBefore = 0;
  // The clock is read before and after InitRecord, so the current-date and current-time defaults
  // must fall between the two readings.
  CurrentClock(dayBefore, msBefore);
  InitRecord(defs, record.data(), size);
  std::int32_t dayAfter = 0, msAfter = 0;
  CurrentClock(dayAfter, msAfter);

  std::uint8_t value[256];
  EXPECT_EQ(GetRecordID(record.data()), 0);  // the counter, not a default, gives the ID
  EXPECT_FALSE(InternalGetField(defs[1], record.data(), value));
  // The default "none  " loses its trailing blanks and is upper-cased by the field's CharCase,
  // just as a written value is.
  EXPECT_STREQ(reinterpret_cast<char*>(value), "NONE");
  EXPECT_FALSE(InternalGetField(defs[2], record.data(), value));
  EXPECT_EQ(LoadI32(value), 42);
  EXPECT_FALSE(InternalGetField(defs[3], record.data(), value));
  EXPECT_GE(LoadI32(value), dayBefore);
  EXPECT_LE(LoadI32(value), dayAfter);
  EXPECT_FALSE(InternalGetField(defs[4], record.data(), value));
  // The time default is only range-checked, because the clock may pass midnight between the
  // readings.
  EXPECT_GE(LoadI32(value), 0);
  EXPECT_LT(LoadI32(value), kMsPerDay);
  EXPECT_FALSE(InternalGetField(defs[5], record.data(), value));
  EXPECT_GE(LoadDouble(value), static_cast<double>(dayBefore) * kMsPerDay + msBefore);
  EXPECT_LE(LoadDouble(value), static_cast<double>(dayAfter) * kMsPerDay + msAfter);
  // A field with no default stays null, whatever the fill was before.
  EXPECT_TRUE(InternalGetField(defs[6], record.data(), value));
}

class ValidityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defs_ = {MakeField(1, "Name", ftString, 10), MakeField(2, "Hours", ftInteger),
             MakeField(3, "Note", ftString, 5)};
    defs_[0].Required = 1;
    defs_[1].SetMinValue("0");
    defs_[1].SetMaxValue("24");
    size_ = AssignFieldOffsets(defs_, "Cards");
    record_.assign(size_, 0);
    const std::uint8_t name[11] = "Smith";
    InternalPutField(defs_[0], record_.data(), name);
  }
  // Check returns 0 when the record passes and otherwise the error code. It also requires that
  // checking never changes the record.
  int Check() {
    const auto before = record_;
    int code = 0;
    try {
      CheckRecordValidity(defs_, record_.data(), "Cards");
    } catch (const EEngineError& e) {
      code = e.Code();
      // Context entry 1 carries the table name given to the check.
      EXPECT_EQ(e.Context().at(1), "Cards");
    }
    EXPECT_EQ(record_, before);
    return code;
  }
  void PutHours(std::int32_t hours) {
    std::uint8_t v[4];
    StoreI32(v, hours);
    InternalPutField(defs_[1], record_.data(), v);
  }

  std::vector<TFieldDefinition> defs_;
  int size_ = 0;
  std::vector<std::uint8_t> record_;
};

TEST_F(ValidityTest, RequiredMinimumAndMaximumInFieldOrder) {
  struct Case {
    bool nameNull;
    std::int32_t hours;  // -1000: null
    int code;
  };
  // Minimum and maximum are inclusive, so 0 and 24 pass. When the name and the hours both fail,
  // only the earlier field's error is reported.
  const Case cases[] = {
      {false, 8, 0},
      {false, 0, 0},
      {false, 24, 0},
      {false, -1, kBelowMinimum},
      {false, 25, kAboveMaximum},
      {false, -1000, 0},           // null is neither below nor above
      {true, 25, kRequiredValue},  // the first field fails first
  };
  for (const auto& c : cases) {
    // SetUp is called again for each case so that every case starts from a record with the name
    // set and the hours not yet written.
    SetUp();
    if (c.nameNull) InternalPutField(defs_[0], record_.data(), nullptr);
    if (c.hours == -1000) {
      InternalPutField(defs_[1], record_.data(), nullptr);
    } else {
      PutHours(c.hours);
    }
    EXPECT_EQ(Check(), c.code) << c.nameNull << " " << c.hours;
  }
}

}  // namespace
}  // namespace horvane::engine
