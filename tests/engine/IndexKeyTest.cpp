// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/IndexKey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/KeyEncoding.h"
#include "engine/storage/Record.h"

namespace horvane::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Builds a field definition. Size is cut to one byte, and 0 leaves it for AssignFieldOffsets or
// UpdateFieldSize to work out.
TFieldDefinition Field(int fieldNo, const std::string& name, std::uint8_t type, int size = 0,
                       std::uint8_t subType = stNone) {
  TFieldDefinition field;
  field.FieldNo = static_cast<std::uint16_t>(fieldNo);
  field.SetName(name);
  field.DataType = type;
  field.SubType = subType;
  field.Size = static_cast<std::uint8_t>(size);
  return field;
}

// KeyFieldCount takes the full length of keyFields, but at most kMaxKeyFields field numbers are
// copied. A test can set a count above the limit through this path or by setting KeyFieldCount
// directly.
TIndexDefinition Index(const std::string& name, std::vector<int> keyFields, bool unique,
                       bool caseInsensitive = false) {
  TIndexDefinition definition = EmptyIndexDefinition();
  SetIndexName(definition, name);
  definition.KeyUnique = unique ? 1 : 0;
  definition.KeyCaseInsensitive = caseInsensitive ? 1 : 0;
  definition.KeyFieldCount = static_cast<std::uint8_t>(keyFields.size());
  for (std::size_t i = 0; i < keyFields.size() && i < kMaxKeyFields; ++i) {
    definition.KeyFields[i] = static_cast<std::uint16_t>(keyFields[i]);
  }
  return definition;
}

Bytes Hex(std::initializer_list<int> values) {
  return Bytes(values.begin(), values.end());
}

// The program's time table: autoinc, three strings and a time.
class TimeTableKeyTest : public ::testing::Test {
 protected:
  // AssignFieldOffsets lays the fields out in record order and returns the record length, which
  // Record uses to size its buffers.
  void SetUp() override {
    fields_ = {Field(1, "Record Number", etInteger, 0, stAutoInc),
               Field(2, "Employee ID", etString, 25), Field(3, "Start Time", etString, 10),
               Field(4, "Stop Time", etString, 10), Field(5, "Elapsed", etTime)};
    recordSize_ = AssignFieldOffsets(fields_, "TimeTrx");
  }

  // The key size is worked out from the definition first, so MakeKeyContext is given a consistent
  // definition. A slot other than 0 marks a secondary index.
  TKeyContext Context(int slot, TIndexDefinition definition) {
    definition.KeySize =
        static_cast<std::uint16_t>(CheckIndexKeyDefinition(definition, fields_, slot != 0, "T"));
    return MakeKeyContext(slot, definition, fields_, 0, 0, "TimeTrx");
  }

  // The employee text is padded with zeros to 26 bytes, that is 25 characters and a terminator.
  // When elapsedMs is negative, the time field is left as all zero bytes, which the tests treat as
  // null.
  Bytes Record(std::int32_t id, const std::string& employee, std::int32_t elapsedMs = -1) {
    Bytes record(static_cast<std::size_t>(recordSize_), 0);
    PutRecordID(record.data(), id);
    std::string text = employee;
    text.resize(26, '\0');
    InternalPutField(fields_[1], record.data(), reinterpret_cast<const std::uint8_t*>(text.data()));
    if (elapsedMs >= 0) {
      std::uint8_t value[4];
      StoreI32(value, elapsedMs);
      InternalPutField(fields_[4], record.data(), value);
    }
    return record;
  }

  static Bytes Key(const TKeyContext& context, const Bytes& record) {
    // The buffer is prefilled with 0xEE, so any byte that GetKeyValues fails to write shows up in
    // the expectation.
    Bytes key(context.KeySize, 0xEE);
    context.GetKeyValues(record, key, record);
    return key;
  }

  std::vector<TFieldDefinition> fields_;
  int recordSize_ = 0;
};

TEST_F(TimeTableKeyTest, PrimaryKeyIsPresenceByteAndFlippedRecordNumber) {
  const TKeyContext primary = Context(0, Index("", {1}, true));
  // Five bytes are a presence byte plus the four-byte flipped id. For example, 0x01020304 becomes
  // 81 02 03 04, because only the sign bit changes.
  ASSERT_EQ(primary.KeySize, 5);
  EXPECT_THAT(Key(primary, Record(1, "")), ElementsAre(0x01, 0x80, 0x00, 0x00, 0x01));
  EXPECT_THAT(Key(primary, Record(0x01020304, "")), ElementsAre(0x01, 0x81, 0x02, 0x03, 0x04));
  const Bytes k1 = Key(primary, Record(1, "")), k2 = Key(primary, Record(2, ""));
  EXPECT_EQ(primary.CompareKeys(k1.data(), k2.data(), 5), -1);
  EXPECT_EQ(primary.CompareKeys(k2.data(), k1.data(), 5), 1);
}

TEST_F(TimeTableKeyTest, CaseInsensitiveEmployeeKeyFoldsTextAndAppendsRecordId) {
  const TKeyContext employee = Context(1, Index("Employee", {2}, false, true));
  // 31 bytes are presence (1) + 25 characters and a terminator (26) + the flipped record id (4).
  // The id 7 shows up as 80 00 00 07 in bytes 27..30.
  ASSERT_EQ(employee.KeySize, 31);
  const Bytes lower = Key(employee, Record(7, "smith"));
  Bytes expected(31, 0);
  expected[0] = 1;
  std::memcpy(&expected[1], "SMITH", 5);
  expected[27] = 0x80;
  expected[30] = 0x07;
  EXPECT_EQ(lower, expected);

  // The same ID in upper case: identical segment, told apart by record ID.
  const Bytes upper = Key(employee, Record(3, "SMITH"));
  // The first 27 bytes, presence plus text, are equal for "smith" and "SMITH". The appended id
  // decides the order: 3 sorts before 7.
  EXPECT_TRUE(std::equal(lower.begin(), lower.begin() + 27, upper.begin()));
  EXPECT_EQ(employee.CompareKeys(upper.data(), lower.data(), 31), -1);
  // A partial key of the segment alone matches both.
  EXPECT_EQ(employee.CompareKeys(upper.data(), lower.data(), 27), 0);
}

TEST_F(TimeTableKeyTest, NullAndEmptyStringGiveTheSameZeroSegmentSortingFirst) {
  const TKeyContext employee = Context(1, Index("Employee", {2}, false, true));
  const Bytes empty = Key(employee, Record(5, ""));
  // A text of only blanks gives the same key as empty text, and that key is all zero in its
  // segment.
  const Bytes blanks = Key(employee, Record(5, "   "));
  EXPECT_TRUE(std::all_of(empty.begin(), empty.begin() + 27, [](auto b) { return b == 0; }));
  EXPECT_EQ(empty, blanks);
  const Bytes a = Key(employee, Record(1, "A"));
  EXPECT_EQ(employee.CompareKeys(empty.data(), a.data(), 31), -1);
  // Shorter text before longer text with the same beginning.
  const Bytes ab = Key(employee, Record(1, "AB"));
  EXPECT_EQ(employee.CompareKeys(a.data(), ab.data(), 31), -1);
}

TEST_F(TimeTableKeyTest, UniqueIndexGivesEqualKeysForEqualValues) {
  const TKeyContext unique = Context(1, Index("ByName", {2}, true, true));
  // A unique index appends no record id, so the key is 27 bytes and equal values give equal keys.
  ASSERT_EQ(unique.KeySize, 27);
  const Bytes a = Key(unique, Record(1, "Jones"));
  const Bytes b = Key(unique, Record(2, "JONES"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(unique.CompareKeys(a.data(), b.data(), 27), 0);
}

TEST_F(TimeTableKeyTest, DescendingFieldInvertsItsSegmentOnly) {
  TIndexDefinition definition = Index("ByTime", {5, 2}, false);
  definition.KeyFieldDescending[0] = 1;
  const TKeyContext context = Context(2, definition);
  // The time segment is 1 + 4 bytes, the string segment 27, and the record id 4.
  ASSERT_EQ(context.KeySize, 5 + 27 + 4);
  // 1000 ms is 0x3E8. With presence 01 and the sign bit flipped it reads 01 80 00 03 E8, and the
  // descending flag inverts all five bytes.
  const Bytes key = Key(context, Record(9, "X", 1000));
  // Presence and value of the time inverted; the string and ID are not.
  EXPECT_THAT(Bytes(key.begin(), key.begin() + 5),
              ElementsAre(0xFE, 0x7F, 0xFF, 0xFC, 0x17));  // ~(01 80 00 03 E8)
  EXPECT_EQ(key[5], 1);
  EXPECT_EQ(key[6], 'X');
  EXPECT_THAT(Bytes(key.end() - 4, key.end()), ElementsAre(0x80, 0, 0, 9));

  // 2000 ms inverts to a smaller byte string than 1000 ms, so the larger time sorts first even
  // though its record id (1) is smaller.
  const Bytes longer = Key(context, Record(1, "X", 2000));
  EXPECT_EQ(context.CompareKeys(longer.data(), key.data(), context.KeySize), -1)
      << "the larger time comes first";

  // A null time is inverted with its segment, so nulls come last here as
  // they do in a descending index.
  const Bytes null = Key(context, Record(2, "X"));
  EXPECT_THAT(Bytes(null.begin(), null.begin() + 5), ElementsAre(0xFF, 0xFF, 0xFF, 0xFF, 0xFF));
  EXPECT_EQ(context.CompareKeys(key.data(), null.data(), context.KeySize), -1);
}

TEST_F(TimeTableKeyTest, DescendingStringSegmentKeepsItsFinalByteZero) {
  TIndexDefinition definition = Index("ByStart", {3}, true);
  definition.KeyFieldDescending[0] = 1;
  const TKeyContext context = Context(2, definition);
  // 12 bytes are presence + 10 characters + terminator. The index is unique, so no record id
  // follows.
  ASSERT_EQ(context.KeySize, 12);
  Bytes record = Record(1, "");
  InternalPutField(fields_[2], record.data(),
                   reinterpret_cast<const std::uint8_t*>("08:00AM\0\0\0\0"));
  const Bytes key = Key(context, record);
  EXPECT_EQ(key[0], 0xFE);
  EXPECT_EQ(key[1], static_cast<std::uint8_t>(~'0'));
  EXPECT_EQ(key[8], 0xFF) << "the terminator is inverted like any other byte";
  EXPECT_EQ(key[11], 0x00) << "the last byte of a string segment stays zero";
}

TEST_F(TimeTableKeyTest, DescendingIndexComparesInReverseIncludingTheRecordId) {
  TIndexDefinition definition = Index("Desc", {2}, false, true);
  definition.KeyDescending = 1;
  // Both the index-wide descending flag and every per-field flag are set.
  std::fill(std::begin(definition.KeyFieldDescending), std::end(definition.KeyFieldDescending), 1);
  const TKeyContext context = Context(3, definition);
  const Bytes first = Key(context, Record(1, "SAME"));
  const Bytes second = Key(context, Record(2, "SAME"));
  EXPECT_EQ(first[0], 1) << "a descending index stores its keys unflipped";
  EXPECT_EQ(context.CompareKeys(second.data(), first.data(), context.KeySize), -1)
      << "equal values come in reverse insertion order";
  const Bytes b = Key(context, Record(1, "B"));
  const Bytes a = Key(context, Record(2, "A"));
  EXPECT_EQ(context.CompareKeys(b.data(), a.data(), context.KeySize), -1);
}

TEST_F(TimeTableKeyTest, DamagedRecordOrShortKeyBufferIsRefused) {
  const TKeyContext employee = Context(1, Index("Employee", {2}, false, true));
  // The record is shorter than the employee field's slot, so GetKeyValues must refuse it with
  // kRecordBuffersCorrupt. A 30-byte key buffer, one short of 31, must also raise an engine error.
  const Bytes shortRecord(20, 0);  // the employee slot runs to byte 36
  Bytes key(31, 0);
  try {
    employee.GetKeyValues(shortRecord, key, shortRecord);
    FAIL() << "expected an error";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kRecordBuffersCorrupt);
  }
  Bytes smallKey(30, 0);
  const Bytes record = Record(1, "A");
  EXPECT_THROW(employee.GetKeyValues(record, smallKey, record), EEngineError);

  // An unterminated text (damaged file) is cut before the segment's end.
  Bytes damaged = Record(1, "");
  // Sets the byte at the field's offset to 1, then fills all 26 text bytes with 'Q' and leaves no
  // terminator. The key keeps 25 characters (key bytes 1..25) and writes a zero at byte 26.
  damaged[fields_[1].Offset] = 1;
  std::fill_n(damaged.begin() + fields_[1].Offset + 1, 26, 'Q');
  const Bytes cut = Key(employee, damaged);
  EXPECT_EQ(cut[25], 'Q');
  EXPECT_EQ(cut[26], 0);
}

TEST_F(TimeTableKeyTest, DescriptorThatDisagreesWithTheFieldsIsCorrupt) {
  struct TCase {
    const char* what;
    TIndexDefinition definition;
  };
  // Each definition disagrees with the fields in one way. A case-insensitive, non-unique employee
  // key needs 31 bytes, not 27. Field 9 does not exist. Seventeen key fields are one over the
  // limit of sixteen.
  TIndexDefinition wrongSize = Index("Employee", {2}, false, true);
  wrongSize.KeySize = 27;
  TIndexDefinition noField = Index("Employee", {9}, false);
  noField.KeySize = 31;
  TIndexDefinition tooMany = Index("Employee", {2}, false);
  tooMany.KeyFieldCount = 17;
  // Sixteen copies of a 251-byte text: a self-consistent but oversized key.
  std::vector<TFieldDefinition> wide = {Field(1, "Text", etString, 250)};
  AssignFieldOffsets(wide, "T");
  // Each segment of the 250-character text takes 1 + 250 + 1 = 252 bytes, so sixteen of them make
  // 4032. That size matches the fields but is still refused as corrupt.
  TIndexDefinition oversized = Index("Wide", std::vector<int>(16, 1), true);
  oversized.KeySize = 16 * 252;
  try {
    MakeKeyContext(1, oversized, wide, 0, 0, "T");
    ADD_FAILURE() << "oversized key: expected an error";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kHeaderCorrupt);
  }
  for (const TCase& c : {TCase{"key size", wrongSize}, TCase{"field number", noField},
                         TCase{"field count", tooMany}}) {
    try {
      MakeKeyContext(1, c.definition, fields_, 0, 0, "TimeTrx");
      ADD_FAILURE() << c.what << ": expected an error";
    } catch (const EEngineError& e) {
      EXPECT_EQ(e.Code(), kHeaderCorrupt) << c.what;
    }
  }
}

TEST(KeyEncodingTest, IntegersAreBigEndianWithTheSignBitInverted) {
  struct TCase {
    std::int32_t value;
    Bytes bytes;
  };
  // The encoding is big-endian with the sign bit inverted, so byte order follows numeric order.
  // For example, min becomes 00 00 00 00, -1 becomes 7F FF FF FF, 0 becomes 80 00 00 00 and max
  // becomes FF FF FF FF. Each case must also decode back to its value.
  const TCase cases[] = {
      {1, Hex({0x80, 0, 0, 1})},
      {-1, Hex({0x7F, 0xFF, 0xFF, 0xFF})},
      {0, Hex({0x80, 0, 0, 0})},
      {std::numeric_limits<std::int32_t>::min(), Hex({0, 0, 0, 0})},
      {std::numeric_limits<std::int32_t>::max(), Hex({0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const TCase& c : cases) {
    Bytes out(4);
    FlipIntegerBits(c.value, out.data());
    EXPECT_EQ(out, c.bytes) << c.value;
    EXPECT_EQ(UnflipIntegerBits(out.data()), c.value);
  }
  Bytes small(2), word(2), large(8);
  // The 16-bit -2 gives 7F FE and the 64-bit -1 gives 7F followed by seven FF bytes. The unsigned
  // word 0x1234 only changes to big-endian, with no bit inverted.
  FlipSmallIntBits(-2, small.data());
  EXPECT_THAT(small, ElementsAre(0x7F, 0xFE));
  FlipWordBits(0x1234, word.data());
  EXPECT_THAT(word, ElementsAre(0x12, 0x34));
  FlipLargeIntBits(-1, large.data());
  EXPECT_THAT(large, ElementsAre(0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF));
}

TEST(KeyEncodingTest, DoublesSortAsTheirBytesAndBothZerosAreEqual) {
  Bytes plus(8), minus(8);
  // Both signed zeros must encode to 80 followed by zeros, so they compare equal as keys.
  FlipFloatBits(0.0, plus.data());
  FlipFloatBits(-0.0, minus.data());
  EXPECT_THAT(plus, ElementsAre(0x80, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(plus, minus);

  const double inf = std::numeric_limits<double>::infinity();
  // The values are in strictly ascending order, from minus infinity through tiny magnitudes to
  // plus infinity. Each encoding must compare above the one before it by plain byte order.
  const double ordered[] = {-inf, -1e300, -1.0, -0.5, -1e-300, 0.0, 1e-300, 0.5, 1.0, 1e300, inf};
  Bytes previous;
  for (double value : ordered) {
    Bytes key(8);
    FlipFloatBits(value, key.data());
    if (!previous.empty()) {
      EXPECT_LT(previous, key) << value;
    }
    previous = key;
  }
}

TEST(PrepareDataForIndexTest, EncodesEachTypeInOrderPreservingForm) {
  struct TCase {
    const char* what;
    TFieldDefinition field;
    Bytes value;
    Bytes segmentAfterPresence;
  };
  // UpdateFieldSize fills in the stored size for types whose size Field leaves as 0.
  auto withSize = [](TFieldDefinition f) {
    UpdateFieldSize(f);
    return f;
  };
  Bytes bcd(kBcdSize);
  ASSERT_TRUE(DoubleToBcd(-12.5, 2, bcd.data()));
  Bytes money(8);
  StoreDouble(money.data(), 2.25);
  // Each case gives the stored value and the segment bytes after the presence byte. The date
  // 0x000A955A, stored little-endian, becomes 80 0A 95 5A. Smallint -1 becomes 7F FF, and the
  // boolean and word bytes are put in big-endian order. The double 2.25 is 0x4002000000000000, and
  // setting its sign bit gives C0 02. The BCD value -12.5 becomes -125000, which is
  // FFFFFFFFFFFE17B8 in 64-bit two's complement and 7FFF...FE17B8 with the sign bit inverted. The
  // largeint 2 becomes 80 00..02, and bytes are copied unchanged.
  const TCase cases[] = {
      {"date", withSize(Field(1, "D", etDate)), Hex({0x5A, 0x95, 0x0A, 0x00}),
       Hex({0x80, 0x0A, 0x95, 0x5A})},
      {"smallint", withSize(Field(1, "S", etSmallInt)), Hex({0xFF, 0xFF}), Hex({0x7F, 0xFF})},
      {"boolean", withSize(Field(1, "B", etBoolean)), Hex({1, 0}), Hex({0x00, 0x01})},
      {"word", withSize(Field(1, "W", etWord)), Hex({0x34, 0x12}), Hex({0x12, 0x34})},
      {"currency", withSize(Field(1, "M", etFloat, 0, stMoney)), money,
       Hex({0xC0, 0x02, 0, 0, 0, 0, 0, 0})},
      {"bcd", withSize(Field(1, "P", etBcd)), bcd,  // -125000 as currency
       Hex({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFe, 0x17, 0xB8})},
      {"largeint", withSize(Field(1, "L", etLargeInt)), Hex({2, 0, 0, 0, 0, 0, 0, 0}),
       Hex({0x80, 0, 0, 0, 0, 0, 0, 2})},
      {"bytes", withSize(Field(1, "Y", etBytes, 3)), Hex({3, 1, 2}), Hex({3, 1, 2})},
  };
  for (const TCase& c : cases) {
    const int indexedSize = GetIndexedSize(c.field);
    ASSERT_EQ(static_cast<std::size_t>(indexedSize), c.segmentAfterPresence.size()) << c.what;
    // The segment is one presence byte, already set to 1, followed by GetIndexedSize bytes of
    // value.
    Bytes segment(static_cast<std::size_t>(indexedSize) + 1, 0);
    segment[0] = 1;
    PrepareDataForIndex(c.field, c.value, segment, false, false, 0, 0);
    EXPECT_EQ(Bytes(segment.begin() + 1, segment.end()), c.segmentAfterPresence) << c.what;

    // Descending: the whole segment, presence byte included, is inverted.
    Bytes descending(segment.size(), 0);
    descending[0] = 1;
    PrepareDataForIndex(c.field, c.value, descending, false, true, 0, 0);
    for (std::size_t i = 0; i < segment.size(); ++i) {
      EXPECT_EQ(descending[i], static_cast<std::uint8_t>(~segment[i])) << c.what << " byte " << i;
    }
  }
}

TEST(PrepareDataForIndexTest, NullLeavesTheValueZeroAndTooSmallSegmentIsRefused) {
  TFieldDefinition field = Field(1, "I", etInteger);
  UpdateFieldSize(field);
  Bytes segment(5, 0);
  // An empty value is a null: the five-byte segment, which starts at zero, must stay all zero,
  // presence byte included. The four-byte segment below has no room for presence plus a four-byte
  // integer and must be refused.
  PrepareDataForIndex(field, {}, segment, false, false, 0, 0);
  EXPECT_THAT(segment, ElementsAre(0, 0, 0, 0, 0));
  Bytes tooSmall(4, 0);
  const Bytes value = Hex({1, 0, 0, 0});
  EXPECT_THROW(PrepareDataForIndex(field, value, tooSmall, false, false, 0, 0), EEngineError);
}

TEST(SystemKeyTest, DeletedKeyIsStatusAndRecordId) {
  Bytes record(9, 0);
  record[0] = 1;
  PutRecordID(record.data(), 258);
  Bytes key(5, 0xEE);
  GetDeletedKeyValues(record, key, record);
  // The status byte 1 comes first, then the flipped id: 258 is 0x102, so 80 00 01 02. A four-byte
  // third buffer is refused with an engine error.
  EXPECT_THAT(key, ElementsAre(0x01, 0x80, 0x00, 0x01, 0x02));
  EXPECT_THROW(GetDeletedKeyValues(record, key, Bytes(4, 0)), EEngineError);
}

TEST(SystemKeyTest, TextKeyLayoutAndComparison) {
  Bytes key(kSysTextKeySize, 0xEE);
  // The layout is presence 1, then the bytes 00 02 for the first argument, then the word
  // upper-cased into Latin-1 capitals. The area after the word, up to byte 63, is zero, and bytes
  // 64..67 hold the flipped 3.
  GetTextKeyValues(2, "caf\xE9", 3, 0, 0, key);
  EXPECT_THAT(Bytes(key.begin(), key.begin() + 7), ElementsAre(1, 0, 2, 'C', 'A', 'F', 0xC9));
  EXPECT_TRUE(std::all_of(key.begin() + 7, key.begin() + 64, [](auto b) { return b == 0; }));
  EXPECT_THAT(Bytes(key.begin() + 64, key.end()), ElementsAre(0x80, 0, 0, 3));

  // A word longer than 61 bytes is cut.
  Bytes longKey(kSysTextKeySize, 0);
  // The word area runs from byte 3 to byte 63, which is 61 bytes. An 80-letter word fills it up to
  // byte 63, and the flipped 1 is still intact after it.
  GetTextKeyValues(1, std::string(80, 'w'), 1, 0, 0, longKey);
  EXPECT_EQ(longKey[63], 'W');
  EXPECT_THAT(Bytes(longKey.begin() + 64, longKey.end()), ElementsAre(0x80, 0, 0, 1));

  TKeyContext text = MakeKeyContext(kSysTextSlot, Index(kSysTextName, {}, false), {}, 0, 0, "T");
  ASSERT_EQ(text.KeySize, kSysTextKeySize);
  Bytes other(kSysTextKeySize, 0);
  GetTextKeyValues(2, "CAFE", 1, 0, 0, other);
  EXPECT_EQ(text.CompareKeys(other.data(), key.data(), kSysTextKeySize), -1) << "E before É";
  // The first 6 bytes, up to and including "F", are equal, so a partial compare gives 0.
  EXPECT_EQ(text.CompareKeys(other.data(), key.data(), 6), 0) << "partial key";
}

TEST(KeyDefinitionTest, CheckGivesTheKeySizeOrTheDefinitionError) {
  // There is no field 5, so Gap names a missing field number. Notes is a memo blob and cannot be
  // indexed.
  std::vector<TFieldDefinition> fields = {
      Field(1, "Id", etInteger, 0, stAutoInc), Field(2, "Name", etString, 250),
      Field(3, "Other", etString, 250),        Field(4, "Third", etString, 16),
      Field(6, "Notes", etBlob, 0, stMemo),    Field(7, "Amount", etBcd)};
  AssignFieldOffsets(fields, "T");
  struct TCase {
    const char* what;
    TIndexDefinition definition;
    bool secondary;
    int expected;  // key size, or the error code
  };
  TIndexDefinition seventeen = Index("Many", {2}, false);
  seventeen.KeyFieldCount = 17;
  // For "bcd keys take 8 bytes", the BCD segment is 1 + 8, the integer 1 + 4, and the record id 4,
  // which gives 18. For the largest key, the segments 252 + 252 + 18 make 522 and the record id
  // brings the key to 526. Adding field 1's 5 bytes in Huge goes past the limit. Without a primary
  // field the size is 0.
  const TCase cases[] = {
      {"primary", Index("", {1}, true), false, 5},
      {"bcd keys take 8 bytes", Index("Amt", {7, 1}, false), true, 9 + 5 + 4},
      {"largest key", Index("Big", {2, 3, 4}, false), true, 252 + 252 + 18 + 4},
      {"no primary", Index("", {}, true), false, 0},
      {"more than 16 fields", seventeen, true, kIndexLimits},
      {"field 5 is missing", Index("Gap", {5}, false), true, kInvalidIndexFieldNumber},
      {"memo field", Index("Memo", {6}, false), true, kInvalidIndexField},
      {"over 522 bytes", Index("Huge", {2, 3, 4, 1}, false), true, kInvalidKeySize},
      {"empty secondary", Index("Empty", {}, false), true, kInvalidKeySize},
  };
  for (const TCase& c : cases) {
    // A case passes either by returning its size or by raising its error code. Both paths compare
    // against the same expected number.
    try {
      EXPECT_EQ(CheckIndexKeyDefinition(c.definition, fields, c.secondary, "T"), c.expected)
          << c.what;
    } catch (const EEngineError& e) {
      EXPECT_EQ(e.Code(), c.expected) << c.what << ": " << e.what();
    }
  }
  // Only the text of the message is checked here. If no error is raised, nothing is checked.
  try {
    CheckIndexKeyDefinition(Index("Memo", {6}, false), fields, true, "Orders");
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(),
                 "Engine Error # 12292 Invalid field 'Notes' specified for the index 'Memo' in "
                 "the table 'Orders'");
  }
}

TEST(LocaleKeyTest, NonZeroLanguageComparesSegmentsByCollation) {
  std::vector<TFieldDefinition> fields = {Field(1, "Name", etString, 10), Field(2, "N", etInteger)};
  AssignFieldOffsets(fields, "T");
  TIndexDefinition definition = Index("ByName", {1, 2}, false);
  // The language value 9 passed to MakeKeyContext makes segments compare by collation instead of
  // by raw bytes.
  definition.KeySize =
      static_cast<std::uint16_t>(CheckIndexKeyDefinition(definition, fields, true, "T"));
  const TKeyContext context = MakeKeyContext(1, definition, fields, 9, 0, "T");
  auto key = [&](const char* name, std::int32_t n, std::int32_t id) {
    // The record reaches up to the integer field's offset plus 5 bytes, enough for a presence byte
    // and the four-byte value.
    Bytes record(static_cast<std::size_t>(fields[1].Offset) + 5, 0);
    PutRecordID(record.data(), id);
    std::string text(name);
    text.resize(11, '\0');
    InternalPutField(fields[0], record.data(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::uint8_t value[4];
    StoreI32(value, n);
    InternalPutField(fields[1], record.data(), value);
    Bytes k(context.KeySize, 0);
    context.GetKeyValues(record, k, record);
    return k;
  };
  const Bytes accented = key("\xC9t\xE9", 5, 1);
  const Bytes plain = key("Ete", 5, 2);
  const Bytes plainLater = key("Ete", 6, 1);
  // "Été" and "Ete" with equal integers tie under the locale, so record id 1 sorts before 2. A
  // larger integer (6) then orders plain before plainLater.
  EXPECT_EQ(context.CompareKeys(accented.data(), plain.data(), context.KeySize), -1)
      << "texts equal under the locale, record ID decides";
  EXPECT_EQ(context.CompareKeys(plain.data(), plainLater.data(), context.KeySize), -1);
  // Twelve bytes cover only the name segment (1 + 10 + 1), which the locale treats as equal.
  EXPECT_EQ(context.CompareKeys(accented.data(), plainLater.data(), 12), 0) << "partial key";
}

}  // namespace
}  // namespace horvane::engine
