// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/FieldDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/FieldValue.h"

namespace horvane::engine {
namespace {

// Builds a definition the way a declared column would look: the name is cut to 30 characters
// before it is stored, and the declared size is kept only for types where KeepsDeclaredSize holds,
// so an integer built with a size still gets Size 0.
TFieldDefinition MakeField(int fieldNo, const std::string& name, TFieldType type, int size = 0) {
  TFieldDefinition d;
  d.FieldNo = static_cast<std::uint16_t>(fieldNo);
  d.SetName(name.substr(0, 30));
  d.DataType = EngineTypeOf(type).DataType;
  d.SubType = EngineTypeOf(type).SubType;
  if (KeepsDeclaredSize(type)) d.Size = static_cast<std::uint8_t>(size);
  return d;
}

// Takes the list by value because AssignFieldOffsets rewrites names, sizes and offsets in place;
// returns the engine error code, or 0 when the list is accepted.
int ErrorOf(std::vector<TFieldDefinition> definitions) {
  try {
    AssignFieldOffsets(definitions, "t");
  } catch (const EEngineError& e) {
    return e.Code();
  }
  return 0;
}

TEST(FieldDefinitionTest, ByteImageMatchesTheStoredLayout) {
  TFieldDefinition d = MakeField(0x0102, "Employee ID", ftString, 25);
  d.SetDefaultValue("X");
  d.Offset = 0x0309;
  std::uint8_t bytes[768];
  // Copies the first 768 bytes of the object, so the checks below read the definition as raw
  // bytes.
  std::memcpy(bytes, &d, sizeof bytes);
  // FieldNo 0x0102 is stored low byte first, then a length byte (11 for "Employee ID") and the
  // name characters from byte 3.
  EXPECT_EQ(bytes[0], 0x02);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[2], 11);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 3), 11), "Employee ID");
  EXPECT_EQ(bytes[84], etString);
  EXPECT_EQ(bytes[86], 25);
  // The offset 0x0309 is read back as a 16-bit value starting at byte 90.
  EXPECT_EQ(LoadU16(bytes + 90), 0x0309);
  // The default value is length-prefixed like the name: length 1 at byte 196, then 'X'.
  EXPECT_EQ(bytes[196], 1);
  EXPECT_EQ(bytes[197], 'X');
  // Every byte from 247 to the end must be zero, so no field spills into the tail.
  for (int i = 247; i < 768; ++i) ASSERT_EQ(bytes[i], 0) << i;

  // A damaged length byte never reads past its slot.
  bytes[2] = 200;
  TFieldDefinition damaged;
  std::memcpy(&damaged, bytes, sizeof bytes);
  // A length byte of 200 yields a 30-character name: GetName clamps the length to the size of the
  // name slot.
  EXPECT_EQ(damaged.GetName().size(), 30u);
}

TEST(FieldDefinitionTest, PhysicalSizesByType) {
  struct Case {
    std::uint8_t type;
    std::uint8_t size;
    int physical;
  };
  // Strings take their declared size plus one (25 gives 26, 0 gives 1); etBytes and etVarBytes
  // take exactly their size; etCursor and etDataSet take nothing.
  const Case cases[] = {
      {etString, 25, 26},  {etString, 250, 251}, {etString, 0, 1},   {etDate, 0, 4},
      {etBlob, 0, 8},      {etBoolean, 0, 2},    {etSmallInt, 0, 2}, {etInteger, 0, 4},
      {etFloat, 0, 8},     {etBcd, 0, 34},       {etBytes, 16, 16},  {etTime, 0, 4},
      {etTimeStamp, 0, 8}, {etWord, 0, 2},       {etLongWord, 0, 4}, {etExtended, 0, 10},
      {etVarBytes, 9, 9},  {etCursor, 0, 0},     {etLargeInt, 0, 8}, {etDataSet, 0, 0},
  };
  for (const auto& c : cases) {
    TFieldDefinition d;
    d.DataType = c.type;
    d.Size = c.size;
    UpdateFieldSize(d);
    EXPECT_EQ(d.PhysicalSize, c.physical) << int(c.type);
  }
  TFieldDefinition bcd;
  bcd.DataType = etBcd;
  UpdateFieldSize(bcd);
  // A BCD field is stored in 34 bytes but indexed in 8.
  EXPECT_EQ(GetIndexedSize(bcd), 8);
}

TEST(FieldDefinitionTest, OffsetsOfTheProgramsTables) {
  std::vector<TFieldDefinition> timeTrx = {
      MakeField(1, "Record Number", ftAutoInc), MakeField(2, "Employee ID", ftString, 25),
      MakeField(3, "Start Time", ftString, 10), MakeField(4, "Stop Time", ftString, 10),
      MakeField(5, "Elapsed", ftTime)};
  // Each field after the first starts at the previous offset plus its physical size plus one, e.g.
  // 9 + 26 + 1 = 36. The auto-increment field at 5 takes no extra byte, so Employee ID starts at 5
  // + 4 = 9. The record size is 60 + 4 + 1 = 65.
  EXPECT_EQ(AssignFieldOffsets(timeTrx, "TimeTrx"), 65);
  const int timeOffsets[] = {5, 9, 36, 48, 60};
  const int timeSizes[] = {4, 26, 11, 11, 4};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(+timeTrx[i].Offset, timeOffsets[i]);
    EXPECT_EQ(timeTrx[i].PhysicalSize, timeSizes[i]);
  }
  // ftAutoInc becomes an integer-sized field marked by its subtype.
  EXPECT_EQ(timeTrx[0].SubType, stAutoInc);

  std::vector<TFieldDefinition> stream = {MakeField(1, "Record Number", ftInteger),
                                          MakeField(2, "Pay Period Beginning Date", ftDate),
                                          MakeField(3, "Pay Period Ending Date", ftDate),
                                          MakeField(4, "Trx Stream Blob", ftBlob),
                                          MakeField(5, "Empl Stream Blob", ftBlob),
                                          MakeField(6, "Desc Stream Blob", ftBlob),
                                          MakeField(7, "Settings Stream Blob", ftBlob)};
  // Without an auto-increment field the first field starts at 9. Blobs take 8 bytes plus one, e.g.
  // 24 + 9 = 33, and the record ends at 51 + 8 + 1 = 60.
  EXPECT_EQ(AssignFieldOffsets(stream, "StreamTab"), 60);
  const int streamOffsets[] = {9, 14, 19, 24, 33, 42, 51};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(+stream[i].Offset, streamOffsets[i]);
  // The offsets just assigned must pass the check made on definitions read back from storage.
  EXPECT_TRUE(StoredDefinitionsValid(stream, 60));
}

TEST(FieldDefinitionTest, ValidationErrors) {
  // 31 characters; MakeField cuts it to the same 30 as the first name of that case.
  const std::string name31 = "Abcdefghijklmnopqrstuvwxyz01234";
  struct Case {
    const char* what;
    std::vector<TFieldDefinition> definitions;
    int code;
  };
  auto withDefault = [](TFieldDefinition d, const char* text) {
    d.SetDefaultValue(text);
    return d;
  };
  std::vector<TFieldDefinition> tooWide;
  // 261 strings of 250 each take 251 + 1 bytes, 65772 in all, which must be refused as too large a
  // record.
  for (int i = 1; i <= 261; ++i) {
    tooWide.push_back(MakeField(i, "F" + std::to_string(i), ftString, 250));
  }
  // Names are compared trimmed and without regard to case. Number clashes and bad types or sizes
  // give kInvalidFieldDefinition, and defaults that do not parse as their type (12x, or 30
  // February) give kInvalidValidityCheck.
  const Case cases[] = {
      {"names differing in case",
       {MakeField(1, "Name", ftInteger), MakeField(2, "NAME", ftInteger)},
       kInvalidFieldName},
      {"names differing in surrounding blanks",
       {MakeField(1, "Name", ftInteger), MakeField(2, " Name ", ftInteger)},
       kInvalidFieldName},
      {"leading digit", {MakeField(1, "1st", ftInteger)}, kInvalidFieldName},
      {"empty name", {MakeField(1, "   ", ftInteger)}, kInvalidFieldName},
      {"31 characters cut to 30 then equal",
       {MakeField(1, name31.substr(0, 30), ftInteger), MakeField(2, name31, ftInteger)},
       kInvalidFieldName},
      {"duplicate number",
       {MakeField(1, "A", ftInteger), MakeField(1, "B", ftInteger)},
       kInvalidFieldDefinition},
      {"type 0", {MakeField(1, "A", ftVariant)}, kInvalidFieldDefinition},
      {"string of 251", {MakeField(1, "A", ftString, 251)}, kInvalidFieldDefinition},
      {"bad integer default",
       {withDefault(MakeField(1, "A", ftInteger), "12x")},
       kInvalidValidityCheck},
      {"bad date default",
       {withDefault(MakeField(1, "A", ftDate), "2008-02-30")},
       kInvalidValidityCheck},
      {"record too large", tooWide, kMaxRecordSize},
      {"valid",
       {MakeField(1, "A", ftString, 250), withDefault(MakeField(2, "B", ftDate), "current_date")},
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.definitions), c.code) << c.what;
}

TEST(FieldDefinitionTest, NormalisesNamesSizesAndDecimals) {
  std::vector<TFieldDefinition> defs = {MakeField(1, "  Amount  ", ftInteger)};
  defs[0].Size = 9;
  defs[0].Decimals = 2;
  // Assigning offsets trims the name and clears the Size and Decimals that an integer does not
  // use.
  AssignFieldOffsets(defs, "t");
  EXPECT_EQ(defs[0].GetName(), "Amount");
  EXPECT_EQ(defs[0].Size, 0);
  EXPECT_EQ(defs[0].Decimals, 0);
  // The lookup trims and ignores case, returns the index in the list, and returns -1 when no name
  // matches.
  EXPECT_EQ(FindFieldByName(defs, " aMOUNT"), 0);
  EXPECT_EQ(FindFieldByName(defs, "Other"), -1);
}

TEST(FieldDefinitionTest, StoredDefinitionChecksCatchDamage) {
  auto valid = [] {
    std::vector<TFieldDefinition> defs = {MakeField(1, "Record Number", ftAutoInc),
                                          MakeField(2, "Employee ID", ftString, 25),
                                          MakeField(3, "Elapsed", ftTime)};
    // Offsets 5, 9 and 36 with sizes 4, 26 and 4 give a record of 41 bytes.
    AssignFieldOffsets(defs, "t");
    return defs;
  };
  struct Case {
    const char* what;
    void (*damage)(std::vector<TFieldDefinition>&);
  };
  // Each case breaks one rule that AssignFieldOffsets keeps; the stored check must refuse the list
  // even though the record size still matches.
  const Case cases[] = {
      {"offset moved", [](auto& d) { d[2].Offset = 40; }},
      {"autoinc offset", [](auto& d) { d[0].Offset = 9; }},
      {"number out of position", [](auto& d) { d[1].FieldNo = 7; }},
      {"type 0", [](auto& d) { d[2].DataType = 0; }},
      {"size on an integer", [](auto& d) { d[2].Size = 3; }},
      {"decimals on a string", [](auto& d) { d[1].Decimals = 1; }},
      {"duplicate name", [](auto& d) { d[2].SetName("employee id"); }},
      {"bad default", [](auto& d) { d[2].SetDefaultValue("25:00"); }},
  };
  auto good = valid();
  EXPECT_TRUE(StoredDefinitionsValid(good, 9 + 27 + 5));
  // One byte more than the computed record size is refused, so the size must match exactly.
  EXPECT_FALSE(StoredDefinitionsValid(good, 9 + 27 + 6));
  for (const auto& c : cases) {
    auto defs = valid();
    c.damage(defs);
    EXPECT_FALSE(StoredDefinitionsValid(defs, 41)) << c.what;
  }
  // A wrong stored PhysicalSize is recomputed, not refused.
  auto recomputed = valid();
  recomputed[1].PhysicalSize = 3;
  // The check accepts the list and writes the computed size, 26 for a 25-character string, back
  // into the definition.
  EXPECT_TRUE(StoredDefinitionsValid(recomputed, 41));
  EXPECT_EQ(recomputed[1].PhysicalSize, 26);
}

}  // namespace
}  // namespace horvane::engine
