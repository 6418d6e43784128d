// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TFieldDefinition: the 768-byte description of one field, stored in the
// data file after the header (one per field, in field order) and passed
// between the table component and the engine.
//
// The struct is the byte image itself: packed, little-endian host, every
// offset checked below. Texts are length-prefixed (one length byte, then
// the characters); use the Get/Set helpers, which never read past the slot
// whatever length byte a damaged file holds.
//
// Bytes 247 onwards are zero in stored definitions and are not used.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/public/FieldTypes.h"

namespace horvane::engine {

static_assert(std::endian::native == std::endian::little,
              "stored structs are little-endian byte images");

// Reads a length-prefixed text of `slotSize` bytes (length byte included);
// the length is capped at slotSize - 1.
std::string GetShortString(const std::uint8_t* slot, std::size_t slotSize);
// Stores text cut to slotSize - 1 characters; unused bytes become zero.
void SetShortString(std::uint8_t* slot, std::size_t slotSize, std::string_view text);

#pragma pack(push, 1)
struct TFieldDefinition {
  std::uint16_t FieldNo = 0;               // 0: 1-based, unique in the table
  std::uint8_t FieldName[31] = {};         // 2: at most 30 characters
  std::uint8_t FieldDescription[51] = {};  // 33
  std::uint8_t DataType = 0;               // 84: engine type code
  std::uint8_t SubType = 0;                // 85
  std::uint8_t Size = 0;                   // 86: declared size (types 1, 9, 15)
  std::uint8_t Decimals = 0;               // 87: type 8 only
  std::uint8_t PhysicalSize = 0;           // 88: value bytes in the record
  std::uint8_t PhysicalDecimals = 0;       // 89
  std::uint16_t Offset = 0;                // 90: slot offset in the record
  std::uint8_t Required = 0;               // 92
  std::uint8_t CharCase = fcNoChange;      // 93: TFieldCharCase
  std::uint8_t MinValue[51] = {};          // 94: text, empty = none
  std::uint8_t MaxValue[51] = {};          // 145
  std::uint8_t DefaultValue[51] = {};      // 196
  std::uint8_t Reserved[521] = {};         // 247: zero when stored

  std::string GetName() const { return GetShortString(FieldName, sizeof FieldName); }
  void SetName(std::string_view name) { SetShortString(FieldName, sizeof FieldName, name); }
  std::string GetDescription() const {
    return GetShortString(FieldDescription, sizeof FieldDescription);
  }
  void SetDescription(std::string_view text) {
    SetShortString(FieldDescription, sizeof FieldDescription, text);
  }
  std::string GetMinValue() const { return GetShortString(MinValue, sizeof MinValue); }
  void SetMinValue(std::string_view text) { SetShortString(MinValue, sizeof MinValue, text); }
  std::string GetMaxValue() const { return GetShortString(MaxValue, sizeof MaxValue); }
  void SetMaxValue(std::string_view text) { SetShortString(MaxValue, sizeof MaxValue, text); }
  std::string GetDefaultValue() const { return GetShortString(DefaultValue, sizeof DefaultValue); }
  void SetDefaultValue(std::string_view text) {
    SetShortString(DefaultValue, sizeof DefaultValue, text);
  }

  // The autoinc field has no slot of its own: its value is the record ID.
  bool IsAutoInc() const { return engine::IsAutoInc(DataType, SubType); }
  bool HasValidity() const { return Required != 0 || MinValue[0] != 0 || MaxValue[0] != 0; }
};
#pragma pack(pop)

static_assert(sizeof(TFieldDefinition) == 768);
static_assert(offsetof(TFieldDefinition, FieldNo) == 0);
static_assert(offsetof(TFieldDefinition, FieldName) == 2);
static_assert(offsetof(TFieldDefinition, FieldDescription) == 33);
static_assert(offsetof(TFieldDefinition, DataType) == 84);
static_assert(offsetof(TFieldDefinition, SubType) == 85);
static_assert(offsetof(TFieldDefinition, Size) == 86);
static_assert(offsetof(TFieldDefinition, Decimals) == 87);
static_assert(offsetof(TFieldDefinition, PhysicalSize) == 88);
static_assert(offsetof(TFieldDefinition, PhysicalDecimals) == 89);
static_assert(offsetof(TFieldDefinition, Offset) == 90);
static_assert(offsetof(TFieldDefinition, Required) == 92);
static_assert(offsetof(TFieldDefinition, CharCase) == 93);
static_assert(offsetof(TFieldDefinition, MinValue) == 94);
static_assert(offsetof(TFieldDefinition, MaxValue) == 145);
static_assert(offsetof(TFieldDefinition, DefaultValue) == 196);
static_assert(offsetof(TFieldDefinition, Reserved) == 247);

inline constexpr int kFieldDefinitionSize = 768;
inline constexpr int kMaxFieldNameLength = 30;
inline constexpr int kRecordHeaderSize = 9;
inline constexpr int kRecordSizeLimit = 65535;

// Sets PhysicalSize from DataType and Size.
void UpdateFieldSize(TFieldDefinition& definition);
// Sets PhysicalDecimals = Decimals.
void UpdateFieldDecimals(TFieldDefinition& definition);
// Bytes the field takes in an index key: 8 for etBcd, else PhysicalSize.
int GetIndexedSize(const TFieldDefinition& definition);

// Validates and normalises the definitions of a table being created or
// restructured, then assigns their offsets; answers the record size.
// Names are trimmed and cut to 30 characters. Raises 10038 (empty name,
// not beginning with a letter, or equal ignoring case to another), 10000
// (duplicate field number, type 0, declared size above 250), 10006 (a
// default, minimum or maximum text not valid for the type) and 9477
// (record size above 65,535). `tableName` goes into the messages.
int AssignFieldOffsets(std::span<TFieldDefinition> definitions, const std::string& tableName);

// The checks a data file's stored definitions must pass when a table is
// first opened, in field order: PhysicalSize and PhysicalDecimals are
// recomputed first, then name, number (== position), type, size, texts,
// decimals and offsets are checked and the record size must equal
// `recordSize`. Answers false at the first failure; never raises.
bool StoredDefinitionsValid(std::span<TFieldDefinition> definitions, int recordSize);

// Index of the first definition (0-based) whose name equals `name` trimmed
// and ignoring case, or -1.
int FindFieldByName(std::span<const TFieldDefinition> definitions, std::string_view name);

// Names are compared trimmed of blanks and with ASCII letters folded.
bool SameFieldName(std::string_view a, std::string_view b);

}  // namespace horvane::engine
