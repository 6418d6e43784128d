// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The engine's data type codes, subtypes, the dataset field types and the
// mapping between them, and the physical size each type takes in a record.
//
// The codes are stored in field definitions (DataType at byte 84, SubType
// at byte 85), so their values are part of the file format.

#include <cstdint>

namespace horvane::engine {

// Engine data types. Physical size = value bytes in the record; each stored
// field also has a null-flag byte in front of its value.
inline constexpr std::uint8_t etNone = 0;        // not a valid type
inline constexpr std::uint8_t etString = 1;      // declared size + 1, zero-terminated
inline constexpr std::uint8_t etDate = 2;        // int32 day number, 0001-01-01 = day 1
inline constexpr std::uint8_t etBlob = 3;        // int32 first block, int32 signature
inline constexpr std::uint8_t etBoolean = 4;     // uint16, 0 or 1
inline constexpr std::uint8_t etSmallInt = 5;    // int16
inline constexpr std::uint8_t etInteger = 6;     // int32 (autoinc with stAutoInc)
inline constexpr std::uint8_t etFloat = 7;       // double (currency with stMoney)
inline constexpr std::uint8_t etBcd = 8;         // 34-byte packed decimal
inline constexpr std::uint8_t etBytes = 9;       // declared size, raw
inline constexpr std::uint8_t etTime = 10;       // int32 ms since midnight
inline constexpr std::uint8_t etTimeStamp = 11;  // double: day number * 86,400,000 + ms
inline constexpr std::uint8_t etWord = 12;       // uint16
inline constexpr std::uint8_t etLongWord = 13;   // uint32
inline constexpr std::uint8_t etExtended = 14;   // 80-bit float
inline constexpr std::uint8_t etVarBytes = 15;   // declared size, raw
// Types with no value bytes: only the null flag is stored.
inline constexpr std::uint8_t etCursor = 17;
inline constexpr std::uint8_t etLargeInt = 18;  // int64
inline constexpr std::uint8_t etAdt = 20;
inline constexpr std::uint8_t etArray = 21;
inline constexpr std::uint8_t etReference = 22;
inline constexpr std::uint8_t etDataSet = 23;

// Subtypes (0 = none).
inline constexpr std::uint8_t stNone = 0;
inline constexpr std::uint8_t stMoney = 21;        // with etFloat
inline constexpr std::uint8_t stMemo = 22;         // with etBlob
inline constexpr std::uint8_t stFmtMemo = 24;      // with etBlob
inline constexpr std::uint8_t stGraphic = 26;      // with etBlob
inline constexpr std::uint8_t stTypedBinary = 28;  // with etBlob
inline constexpr std::uint8_t stAutoInc = 29;      // with etInteger
inline constexpr std::uint8_t stFixedChar = 31;    // with etString
inline constexpr std::uint8_t stWideString = 32;   // with etString

// Largest declared size of string, bytes and varbytes fields.
inline constexpr int kMaxDeclaredSize = 250;

// Dataset field types, by ordinal.
enum TFieldType : std::uint8_t {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
};
inline constexpr int kFieldTypeCount = ftFMTBcd + 1;

// Case conversion applied to string values (CharCase, byte 93).
enum TFieldCharCase : std::uint8_t { fcNoChange = 0, fcLowerCase = 1, fcUpperCase = 2 };

struct TEngineType {
  std::uint8_t DataType;
  std::uint8_t SubType;
};

// Engine type and subtype of each dataset type; DataType 0 means the type
// cannot be stored.
inline constexpr TEngineType kFieldTypeMap[kFieldTypeCount] = {
    {0, 0},                    // ftUnknown
    {etString, 0},             // ftString
    {etSmallInt, 0},           // ftSmallint
    {etInteger, 0},            // ftInteger
    {etWord, 0},               // ftWord
    {etBoolean, 0},            // ftBoolean
    {etFloat, 0},              // ftFloat
    {etFloat, stMoney},        // ftCurrency
    {etBcd, 0},                // ftBCD
    {etDate, 0},               // ftDate
    {etTime, 0},               // ftTime
    {etTimeStamp, 0},          // ftDateTime
    {etBytes, 0},              // ftBytes
    {etVarBytes, 0},           // ftVarBytes
    {etInteger, stAutoInc},    // ftAutoInc
    {etBlob, 0},               // ftBlob
    {etBlob, stMemo},          // ftMemo
    {etBlob, stGraphic},       // ftGraphic
    {etBlob, stFmtMemo},       // ftFmtMemo
    {etBlob, 0},               // ftParadoxOle
    {etBlob, 0},               // ftDBaseOle
    {etBlob, stTypedBinary},   // ftTypedBinary
    {etCursor, 0},             // ftCursor
    {etString, stFixedChar},   // ftFixedChar
    {etString, stWideString},  // ftWideString
    {etLargeInt, 0},           // ftLargeint
    {etAdt, 0},                // ftADT
    {etArray, 0},              // ftArray
    {etReference, 0},          // ftReference
    {etDataSet, 0},            // ftDataSet
    {etBlob, 0},               // ftOraBlob
    {etBlob, 0},               // ftOraClob
    {0, 0},                    // ftVariant
    {0, 0},                    // ftInterface
    {0, 0},                    // ftIDispatch
    {etString, 0},             // ftGuid
    {0, 0},                    // ftTimeStamp
    {0, 0},                    // ftFMTBcd
};

inline constexpr TEngineType EngineTypeOf(TFieldType type) {
  return static_cast<int>(type) < kFieldTypeCount ? kFieldTypeMap[type] : TEngineType{0, 0};
}

// Whether the dataset type's declared size goes into the definition's Size
// (ftBCD puts it into Decimals instead; all other types store 0).
inline constexpr bool KeepsDeclaredSize(TFieldType type) {
  return type == ftString || type == ftBytes || type == ftVarBytes || type == ftFixedChar;
}

// Value bytes a field of this engine type takes for a declared size.
inline constexpr int PhysicalSizeOf(std::uint8_t dataType, int size) {
  switch (dataType) {
    case etString:
      return size + 1;
    case etDate:
    case etInteger:
    case etTime:
    case etLongWord:
      return 4;
    case etBlob:
    case etFloat:
    case etTimeStamp:
    case etLargeInt:
      return 8;
    case etBoolean:
    case etSmallInt:
    case etWord:
      return 2;
    case etBcd:
      return 34;
    case etExtended:
      return 10;
    default:
      return size;
  }
}

// Types whose declared size is kept; every other type has Size 0.
inline constexpr bool HasDeclaredSize(std::uint8_t dataType) {
  return dataType == etString || dataType == etBytes || dataType == etVarBytes;
}

inline constexpr bool IsAutoInc(std::uint8_t dataType, std::uint8_t subType) {
  return dataType == etInteger && subType == stAutoInc;
}

// Date arithmetic shared by records, keys and filters.
inline constexpr std::int32_t kDayNumberOf18991230 = 693594;  // day number of the dataset epoch
inline constexpr std::int32_t kMsPerDay = 86400000;

}  // namespace horvane::engine
