// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Record buffers: the 9-byte record header and the field slots.
//
//   byte 0      status: 0 active, 1 deleted
//   bytes 1..4  active: its own slot number; deleted: next deleted slot
//   bytes 5..8  record ID, also the value of the autoinc field
//   byte 9...   per stored field: null flag (1 = has a value) and
//               PhysicalSize value bytes, at the definition's Offset
//
// The functions trust the definitions: callers pass definitions that
// passed AssignFieldOffsets or the stored-definition check, and record
// buffers of the table's RecordSize, so every slot lies inside the buffer.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/Bytes.h"
#include "engine/storage/FieldDefinition.h"

namespace horvane::engine {

inline constexpr std::uint8_t kRecordActive = 0;
inline constexpr std::uint8_t kRecordDeleted = 1;
inline constexpr int kRecordNoOffset = 1;
inline constexpr int kRecordIdOffset = 5;

// Inline: a walk reads the status, and a read ahead sets the slot number,
// of every record it passes.
inline std::uint8_t GetRecordStatus(const std::uint8_t* record) {
  return record[0];
}
void PutRecordStatus(std::uint8_t* record, std::uint8_t status);
std::int32_t GetRecordNo(const std::uint8_t* record);
inline void PutRecordNo(std::uint8_t* record, std::int32_t recordNo) {
  StoreI32(record + kRecordNoOffset, recordNo);
}
std::int32_t GetRecordID(const std::uint8_t* record);
void PutRecordID(std::uint8_t* record, std::int32_t recordId);
// The blob signature sits after a blob slot's block number (slot + 5).
std::int32_t GetBlobSignature(const TFieldDefinition& definition, const std::uint8_t* record);
void PutBlobSignature(const TFieldDefinition& definition, std::uint8_t* record,
                      std::int32_t signature);

// Case conversion context of a table (its language and sort IDs).
struct TCollationIds {
  std::uint16_t LanguageID = 0;
  std::uint16_t SortID = 0;
};

// Writes one field. `value` holds the value bytes as the dataset hands
// them (a zero-terminated string of at least Size + 1 bytes for strings,
// the block number for blobs, PhysicalSize bytes otherwise); null makes the
// field null. Strings are cut to Size, lose trailing blanks, are case
// converted, and stored as null when empty. Booleans are normalised to
// 0/1. A negative blob block number is an open blob's handle, whose null
// flag follows `blobHasData`. The autoinc field writes bytes 5..8 and
// ignores null.
void InternalPutField(const TFieldDefinition& definition, std::uint8_t* record,
                      const std::uint8_t* value, bool blobHasData = false,
                      TCollationIds collation = {});

// InternalPutField with the value bytes `text` followed by zeros (at most
// 256 bytes in all). A string field takes the bytes from `text` itself, up
// to its end or a zero byte, whichever comes first.
void InternalPutText(const TFieldDefinition& definition, std::uint8_t* record,
                     std::string_view text, TCollationIds collation = {});

// Reads one field into `value` (PhysicalSize bytes, 4 for a blob, zero for
// null); answers whether it is null. The autoinc field is never null.
bool InternalGetField(const TFieldDefinition& definition, const std::uint8_t* record,
                      std::uint8_t* value);
// The bytes InternalGetField copies, where they lie in `record`; `isNull`
// is its answer. For readers that need no copy; inline, as every field
// read of a walk comes through here.
inline const std::uint8_t* InternalFieldValue(const TFieldDefinition& definition,
                                              const std::uint8_t* record, bool& isNull) {
  if (definition.IsAutoInc()) {
    isNull = false;
    return record + kRecordIdOffset;
  }
  const std::uint8_t* slot = record + definition.Offset;
  isNull = (slot[0] ^ 1) != 0;
  return slot + 1;
}

// Zeroes the record and writes every non-empty DefaultValue through
// InternalPutField (CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP take the
// local clock). The header bytes are left zero for the caller.
void InitRecord(std::span<const TFieldDefinition> definitions, std::uint8_t* record, int recordSize,
                TCollationIds collation = {});

// Checks Required, MinValue and MaxValue in field order; the first failure
// raises 9732 (required field null), 9730 (below minimum) or 9731 (above
// maximum) naming the field and `tableName`. The record is not changed.
void CheckRecordValidity(std::span<const TFieldDefinition> definitions, const std::uint8_t* record,
                         const std::string& tableName);

}  // namespace horvane::engine
