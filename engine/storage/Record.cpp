// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/Record.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Bytes.h"
#include "engine/public/Collation.h"
#include "engine/public/EngineError.h"
#include "engine/storage/FieldValue.h"

namespace horvane::engine {
namespace {

// A blob slot holds the null flag at byte 0 and the 4-byte block number at bytes 1..4, so the
// signature starts at byte 5 of the slot. A null write clears only bytes 1..4, so it leaves the
// signature alone.
constexpr int kBlobSignatureOffset = 5;  // from the field's slot

// Single-byte lower case matching the upper-case mapping of the keys.
std::uint8_t LowerChar1252(std::uint8_t c) {
  // ASCII capitals move up by 32, so 'Q' (0x51) becomes 'q' (0x71); any byte outside the listed
  // cases comes back unchanged.
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<std::uint8_t>(c + 32);
  switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
      return static_cast<std::uint8_t>(c + 16);
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

// The bytes a string slot may hold before its terminator.
std::size_t StringLimit(const TFieldDefinition& definition) {
  // The slot holds PhysicalSize bytes, the terminator included.
  return std::min<std::size_t>(definition.Size,
                               definition.PhysicalSize > 0 ? definition.PhysicalSize - 1u : 0u);
}

// Stores the first `length` bytes of `text` (no terminator among them) in a
// string slot.
void PutStringBytes(const TFieldDefinition& definition, std::uint8_t* slot,
                    const std::uint8_t* text, std::size_t length, TCollationIds collation) {
  // Trailing blanks are dropped before anything is stored: "ab  " gives end 2, and an all-blank
  // value gives end 0.
  std::size_t end = length;
  while (end > 0 && text[end - 1] == ' ') --end;
  // memmove tolerates a source that overlaps the slot. A value that is empty after trimming gets
  // flag 0 and a lone terminator, so it reads back as null.
  if (definition.CharCase != fcUpperCase && definition.CharCase != fcLowerCase) {
    // Copied with its terminator; bytes after it stay as they were.
    std::memmove(slot + 1, text, end);
    slot[1 + end] = 0;
    slot[0] = end != 0 ? 1 : 0;
    return;
  }
  std::uint8_t scratch[256];
  // Case conversion works on a 256-byte copy, so at most 255 bytes are kept and one byte stays
  // free for the terminator. The span handed to OSUpperString includes that terminator.
  end = std::min(end, sizeof scratch - 1);
  std::memcpy(scratch, text, end);
  scratch[end] = 0;
  if (definition.CharCase == fcUpperCase) {
    OSUpperString(collation.LanguageID, collation.SortID, std::span(scratch, end + 1));
  } else {
    for (std::size_t i = 0; i < end; ++i) scratch[i] = LowerChar1252(scratch[i]);
  }
  std::memcpy(slot + 1, scratch, end + 1);
  // The null flag is taken from the converted first byte, so an empty value is stored as null here
  // too. end + 1 bytes are copied so the terminator lands in the slot.
  slot[0] = scratch[0] != 0 ? 1 : 0;
}

void PutString(const TFieldDefinition& definition, std::uint8_t* slot, const std::uint8_t* value,
               TCollationIds collation) {
  // Only the bytes up to the terminator count; reading no further keeps a
  // short caller buffer safe.
  const std::size_t length = strnlen(reinterpret_cast<const char*>(value), StringLimit(definition));
  // StringLimit bounds the scan: with Size 10 and PhysicalSize 11, at most 10 bytes are read and
  // kept, even when the caller's text is longer.
  PutStringBytes(definition, slot, value, length, collation);
}

}  // namespace

void PutRecordStatus(std::uint8_t* record, std::uint8_t status) {
  record[0] = status;
}
std::int32_t GetRecordNo(const std::uint8_t* record) {
  return LoadI32(record + kRecordNoOffset);
}
std::int32_t GetRecordID(const std::uint8_t* record) {
  return LoadI32(record + kRecordIdOffset);
}
void PutRecordID(std::uint8_t* record, std::int32_t recordId) {
  StoreI32(record + kRecordIdOffset, recordId);
}

std::int32_t GetBlobSignature(const TFieldDefinition& definition, const std::uint8_t* record) {
  return LoadI32(record + definition.Offset + kBlobSignatureOffset);
}

void PutBlobSignature(const TFieldDefinition& definition, std::uint8_t* record,
                      std::int32_t signature) {
  StoreI32(record + definition.Offset + kBlobSignatureOffset, signature);
}

void InternalPutField(const TFieldDefinition& definition, std::uint8_t* record,
                      const std::uint8_t* value, bool blobHasData, TCollationIds collation) {
  // The autoinc field has no slot of its own: its four value bytes become the record ID, and a
  // null value leaves the current ID in place.
  if (definition.IsAutoInc()) {
    if (value != nullptr) std::memcpy(record + kRecordIdOffset, value, 4);
    return;
  }
  std::uint8_t* slot = record + definition.Offset;
  if (value == nullptr) {
    slot[0] = 0;
    // Clearing covers 4 bytes for a blob, so the blob signature after the block number survives a
    // null write; other types clear PhysicalSize bytes.
    std::memset(slot + 1, 0, definition.DataType == etBlob ? 4 : definition.PhysicalSize);
    return;
  }
  switch (definition.DataType) {
    case etString:
      PutString(definition, slot, value, collation);
      break;
    case etBlob: {
      const std::int32_t block = LoadI32(value);
      // Example: block 7 gives flag 1 and block 0 gives flag 0. Block -3 gives flag 1 only when
      // blobHasData is true. The 4 bytes are stored unchanged in every case.
      slot[0] = block > 0 ? 1 : (block < 0 && blobHasData ? 1 : 0);
      std::memcpy(slot + 1, value, 4);
      break;
    }
    case etBoolean:
      slot[0] = 1;
      // Any 16-bit value above 1 is stored as 1, so 0xFFFF becomes 1. The flag is set, so a
      // boolean written with a value never reads as null.
      StoreU16(slot + 1, LoadU16(value) > 1 ? 1 : LoadU16(value));
      break;
    default:
      slot[0] = 1;
      std::memcpy(slot + 1, value, definition.PhysicalSize);
      break;
  }
}

void InternalPutText(const TFieldDefinition& definition, std::uint8_t* record,
                     std::string_view text, TCollationIds collation) {
  // Non-string and autoinc fields go through a zeroed 256-byte buffer: text shorter than the
  // field's bytes is padded with zeros, and text beyond 256 bytes is dropped.
  if (definition.DataType != etString || definition.IsAutoInc()) {
    std::uint8_t value[256] = {};
    std::memcpy(value, text.data(), std::min(text.size(), sizeof value));
    InternalPutField(definition, record, value, false, collation);
    return;
  }
  // The value bytes stop at the text's end or at a zero within it.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // The bound is the smaller of the text size and StringLimit, so a view without a terminator is
  // never read past its end. "abc" into a field with Size 2 and PhysicalSize 3 keeps "ab".
  const std::size_t length =
      strnlen(text.data(), std::min(text.size(), StringLimit(definition)));
  PutStringBytes(definition, record + definition.Offset, bytes, length, collation);
}

bool InternalGetField(const TFieldDefinition& definition, const std::uint8_t* record,
                      std::uint8_t* value) {
  if (definition.IsAutoInc()) {
    std::memcpy(value, record + kRecordIdOffset, 4);
    return false;
  }
  const std::uint8_t* slot = record + definition.Offset;
  const int count = definition.DataType == etBlob ? 4 : definition.PhysicalSize;
  std::memcpy(value, slot + 1, static_cast<std::size_t>(count));
  // Any flag other than exactly 1 reads as null. The value bytes are copied whether or not the
  // field is null.
  return (slot[0] ^ 1) != 0;
}

void InitRecord(std::span<const TFieldDefinition> definitions, std::uint8_t* record, int recordSize,
                TCollationIds collation) {
  std::memset(record, 0, static_cast<std::size_t>(recordSize));
  for (const auto& definition : definitions) {
    // The autoinc value is the record ID, handed out by the table's counter.
    if (definition.DefaultValue[0] == 0 || definition.IsAutoInc()) continue;
    std::uint8_t value[256];
    // A default that TextToFieldValue rejects leaves the field null, with no error raised here.
    if (TextToFieldValue(definition, definition.GetDefaultValue(), value)) {
      InternalPutField(definition, record, value, false, collation);
    }
  }
}

void CheckRecordValidity(std::span<const TFieldDefinition> definitions, const std::uint8_t* record,
                         const std::string& tableName) {
  const bool any = std::any_of(definitions.begin(), definitions.end(),
                               [](const TFieldDefinition& d) { return d.HasValidity(); });
  if (!any) return;
  for (const auto& definition : definitions) {
    if (!definition.HasValidity()) continue;
    std::uint8_t value[256];
    const bool isNull = InternalGetField(definition, record, value);
    if (isNull) {
      // A null field fails only when Required is set; minimum and maximum are never compared for a
      // null value.
      if (definition.Required != 0) {
        RaiseEngineError(kRequiredValue, {definition.GetName(), tableName});
      }
      continue;
    }
    std::uint8_t limit[256];
    // A limit whose text TextToFieldValue rejects is skipped. A value equal to the minimum or
    // maximum compares as 0 and passes.
    if (definition.MinValue[0] != 0 &&
        TextToFieldValue(definition, definition.GetMinValue(), limit) &&
        CompareFieldValues(definition, value, limit) < 0) {
      RaiseEngineError(kBelowMinimum, {definition.GetName(), tableName});
    }
    if (definition.MaxValue[0] != 0 &&
        TextToFieldValue(definition, definition.GetMaxValue(), limit) &&
        CompareFieldValues(definition, value, limit) > 0) {
      RaiseEngineError(kAboveMaximum, {definition.GetName(), tableName});
    }
  }
}

}  // namespace horvane::engine
