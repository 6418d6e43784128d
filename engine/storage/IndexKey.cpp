// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/IndexKey.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/FieldValue.h"
#include "engine/storage/KeyEncoding.h"
#include "engine/storage/Record.h"

namespace horvane::engine {
namespace {

// Large enough for any value a definition can describe (PhysicalSize is
// one byte), so a damaged size never reads or writes past it.
constexpr std::size_t kScratchSize = 256;

const TFieldDefinition* FindFieldByNumber(std::span<const TFieldDefinition> fields, int fieldNo) {
  for (const TFieldDefinition& field : fields) {
    if (field.FieldNo == fieldNo) return &field;
  }
  return nullptr;
}

// The currency value of a packed decimal: units of 1/10000, rounded. A
// layout that holds no valid number keys as zero; values beyond the 64-bit
// range are clamped to its ends.
std::int64_t BcdToCurrency(const std::uint8_t* bcd) {
  double value = 0;
  if (!BcdToDouble(bcd, value) || std::isnan(value)) return 0;
  const double scaled = std::round(value * 10000.0);
  if (scaled >= 9.2233720368547758e18) return INT64_MAX;
  if (scaled <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<std::int64_t>(scaled);
}

void EncodeValue(const TFieldDefinition& field, const std::uint8_t* value, std::uint8_t* out,
                 int indexedSize, bool caseInsensitive, std::uint16_t languageId,
                 std::uint16_t sortId) {
  switch (field.DataType) {
    case etString: {
      // Copied up to its terminator; the segment's last byte always stays
      // zero, so an unterminated (damaged) value is cut rather than
      // running on.
      const std::size_t limit = indexedSize > 0 ? static_cast<std::size_t>(indexedSize - 1) : 0;
      const auto* end = static_cast<const std::uint8_t*>(std::memchr(value, 0, limit));
      const std::size_t length = end ? static_cast<std::size_t>(end - value) : limit;
      std::memcpy(out, value, length);
      if (caseInsensitive) OSUpperString(languageId, sortId, std::span(out, length));
      return;
    }
    case etDate:
    case etInteger:
    case etTime:
      FlipIntegerBits(LoadI32(value), out);
      return;
    case etSmallInt:
      FlipSmallIntBits(LoadI16(value), out);
      return;
    case etBoolean:
    case etWord:
      FlipWordBits(LoadU16(value), out);
      return;
    case etFloat:
    case etTimeStamp:
      FlipFloatBits(LoadDouble(value), out);
      return;
    case etBcd:
      FlipCurrencyBits(BcdToCurrency(value), out);
      return;
    case etLargeInt:
      FlipLargeIntBits(LoadI64(value), out);
      return;
    default:
      std::memcpy(out, value, static_cast<std::size_t>(indexedSize));
      return;
  }
}

// The record ID of a record buffer with its header, as a key's last bytes.
void PutRecordIdKey(std::span<const std::uint8_t> recordWithHeader, std::uint8_t* out) {
  if (recordWithHeader.size() < kRecordHeaderSize) RaiseEngineError(kRecordBuffersCorrupt);
  FlipIntegerBits(LoadI32(recordWithHeader.data() + 5), out);
}

int CompareTextKeys(const TKeyContext& context, const std::uint8_t* a, const std::uint8_t* b,
                    std::size_t n) {
  const std::size_t head = std::min<std::size_t>(3, n);
  int result = CompareBytes(a, b, head, false);
  if (result != 0 || n <= 3) return result;
  const std::size_t word = std::min<std::size_t>(kSysTextWordSize, n - 3);
  result = OSCompareStrings(context.LanguageID, context.SortID, std::span(a + 3, word), false, word,
                            std::span(b + 3, word));
  if (result != 0 || n <= 3 + kSysTextWordSize) return result;
  return CompareBytes(a + 64, b + 64, n - 64, false);
}

// Segment by segment, for tables whose language does not collate as bytes.
int CompareLocaleKeys(const TKeyContext& context, const std::uint8_t* a, const std::uint8_t* b,
                      std::size_t n) {
  std::size_t offset = 0;
  for (const TFieldDefinition& field : context.KeyFieldDefinitions) {
    if (offset >= n) break;
    const std::size_t index = static_cast<std::size_t>(&field - &context.KeyFieldDefinitions[0]);
    const bool descending = context.KeyDescending || context.KeyFieldDescending[index];
    const std::size_t indexedSize = static_cast<std::size_t>(GetIndexedSize(field));
    int result = 0;
    if (field.DataType == etString) {
      result = CompareBytes(a + offset, b + offset, 1, descending);
      if (result != 0) return result;
      const std::size_t count = std::min(indexedSize, n - offset - 1);
      if (count > 0) {
        result =
            OSCompareStrings(context.LanguageID, context.SortID, std::span(a + offset + 1, count),
                             false, count, std::span(b + offset + 1, count));
        if (descending) result = -result;
      }
      offset += count + 1;
    } else {
      const std::size_t count = std::min(indexedSize + 1, n - offset);
      result = CompareBytes(a + offset, b + offset, count, descending);
      offset += count;
    }
    if (result != 0) return result;
  }
  if (offset >= n) return 0;
  return CompareBytes(a + offset, b + offset, n - offset, context.KeyDescending);
}

}  // namespace

namespace {

// The most any encoding reads of a value whatever its declared size (a
// packed decimal: two header bytes and 32 digit bytes), so that a value
// zero-padded this far is read the same as one in a cleared scratch.
constexpr std::size_t kLongestFixedRead = 34;

// PrepareDataForIndex once the value lies in a scratch buffer that is zero
// past the value (or `scratch` is null for a missing value).
void EncodeSegment(const TFieldDefinition& field, const std::uint8_t* scratch,
                   std::span<std::uint8_t> segment, bool caseInsensitive, bool fieldDescending,
                   std::uint16_t languageId, std::uint16_t sortId) {
  const int indexedSize = GetIndexedSize(field);
  if (segment.size() < static_cast<std::size_t>(indexedSize) + 1) {
    RaiseEngineError(kIndexPagesCorrupt);
  }
  if (scratch != nullptr) {
    EncodeValue(field, scratch, segment.data() + 1, indexedSize, caseInsensitive, languageId,
                sortId);
  }
  if (languageId == 0 && fieldDescending) {
    const std::size_t flipped =
        static_cast<std::size_t>(indexedSize) + (field.DataType == etString ? 0 : 1);
    FlipBuffer(segment.first(flipped));
  }
}

}  // namespace

void PrepareDataForIndex(const TFieldDefinition& field, std::span<const std::uint8_t> value,
                         std::span<std::uint8_t> segment, bool caseInsensitive,
                         bool fieldDescending, std::uint16_t languageId, std::uint16_t sortId) {
  if (value.empty()) {
    EncodeSegment(field, nullptr, segment, caseInsensitive, fieldDescending, languageId, sortId);
    return;
  }
  std::uint8_t scratch[kScratchSize] = {};
  std::memcpy(scratch, value.data(), std::min(value.size(), kScratchSize));
  EncodeSegment(field, scratch, segment, caseInsensitive, fieldDescending, languageId, sortId);
}

void TKeyContext::GetKeyValues(std::span<const std::uint8_t> record, std::span<std::uint8_t> key,
                               std::span<const std::uint8_t> recordWithHeader) const {
  if (key.size() < KeySize) RaiseEngineError(kIndexPagesCorrupt, {IndexName});
  std::fill_n(key.begin(), KeySize, std::uint8_t{0});
  if (IndexSlot == kSysDeletedSlot) {
    GetDeletedKeyValues(record, key, recordWithHeader);
    return;
  }
  // "Sys Text" holds one key per word, never one per record.
  if (IndexSlot == kSysTextSlot || KeySize == 0) return;

  std::size_t position = 0;
  for (std::size_t i = 0; i < KeyFieldDefinitions.size(); ++i) {
    const TFieldDefinition& field = KeyFieldDefinitions[i];
    const std::size_t segmentSize = static_cast<std::size_t>(GetIndexedSize(field)) + 1;
    // The definitions are the table's own, but the record may come from a
    // damaged file: the slot must lie inside the buffer before it is read.
    const std::size_t end =
        field.IsAutoInc() ? kRecordHeaderSize : std::size_t{field.Offset} + 1 + field.PhysicalSize;
    if (end > record.size()) RaiseEngineError(kRecordBuffersCorrupt);
    // The value, zero past its declared size as far as any encoding reads.
    std::uint8_t value[kScratchSize];
    const bool present = !InternalGetField(field, record.data(), value);
    const std::size_t held = field.IsAutoInc() || field.DataType == etBlob ? 4 : field.PhysicalSize;
    if (held < kLongestFixedRead) std::memset(value + held, 0, kLongestFixedRead - held);
    if (position + segmentSize > KeySize) RaiseEngineError(kIndexPagesCorrupt, {IndexName});
    std::span<std::uint8_t> segment = key.subspan(position, segmentSize);
    segment[0] = present ? 1 : 0;
    EncodeSegment(field, present ? value : nullptr, segment, KeyCaseInsensitive,
                  KeyDescending ? false : KeyFieldDescending[i], LanguageID, SortID);
    position += segmentSize;
  }
  if (!KeyUnique) {
    if (position + kRecordIdKeySize > KeySize) RaiseEngineError(kIndexPagesCorrupt, {IndexName});
    PutRecordIdKey(recordWithHeader, key.data() + position);
  }
}

int TKeyContext::CompareKeys(const std::uint8_t* a, const std::uint8_t* b,
                             std::size_t length) const {
  if (KeySize > 0) length = std::min<std::size_t>(length, KeySize);
  if (IndexSlot == kSysDeletedSlot) return CompareBytes(a, b, length, false);
  if (IndexSlot == kSysTextSlot) return CompareTextKeys(*this, a, b, length);
  if (LanguageID == 0) return CompareBytes(a, b, length, KeyDescending);
  return CompareLocaleKeys(*this, a, b, length);
}

TKeyContext MakePhysicalKeyContext(std::uint16_t languageId, std::uint16_t sortId) {
  TKeyContext context;
  context.LanguageID = languageId;
  context.SortID = sortId;
  context.CharMap = GetLanguageCharMap(languageId, sortId);
  return context;
}

TKeyContext MakeKeyContext(int slot, const TIndexDefinition& definition,
                           std::span<const TFieldDefinition> fields, std::uint16_t languageId,
                           std::uint16_t sortId, const std::string& tableName) {
  TKeyContext context = MakePhysicalKeyContext(languageId, sortId);
  context.IndexSlot = slot;
  context.IndexName = GetIndexName(definition);
  context.KeyDescending = definition.KeyDescending != 0;
  context.KeyCaseInsensitive = definition.KeyCaseInsensitive != 0;
  context.KeyUnique = definition.KeyUnique != 0;
  if (slot == kSysDeletedSlot) {
    context.KeySize = kSysDeletedKeySize;
    return context;
  }
  if (slot == kSysTextSlot) {
    context.KeySize = kSysTextKeySize;
    return context;
  }
  if (definition.KeyFieldCount > kMaxKeyFields) RaiseEngineError(kHeaderCorrupt, {tableName});
  context.KeyFieldCount = definition.KeyFieldCount;
  int keySize = 0;
  for (int i = 0; i < definition.KeyFieldCount; ++i) {
    const TFieldDefinition* field = FindFieldByNumber(fields, definition.KeyFields[i]);
    if (field == nullptr || field->DataType == etBlob) {
      RaiseEngineError(kHeaderCorrupt, {tableName});
    }
    context.KeyFieldDefinitions.push_back(*field);
    context.KeyFieldDescending[static_cast<std::size_t>(i)] = definition.KeyFieldDescending[i] != 0;
    keySize += GetIndexedSize(*field) + 1;
  }
  // Keys longer than the format allows would overrun every key buffer.
  if (keySize > kMaxKeySegmentBytes) RaiseEngineError(kHeaderCorrupt, {tableName});
  if (keySize > 0 && !context.KeyUnique) keySize += kRecordIdKeySize;
  // The stored key size is what the pages were packed with; a descriptor
  // that disagrees with its own fields cannot be trusted with either.
  if (keySize != definition.KeySize) RaiseEngineError(kHeaderCorrupt, {tableName});
  context.KeySize = static_cast<std::uint16_t>(keySize);
  return context;
}

void GetDeletedKeyValues(std::span<const std::uint8_t> record, std::span<std::uint8_t> key,
                         std::span<const std::uint8_t> recordWithHeader) {
  if (record.empty()) RaiseEngineError(kRecordBuffersCorrupt);
  if (key.size() < kSysDeletedKeySize) RaiseEngineError(kIndexPagesCorrupt);
  key[0] = record[0];
  PutRecordIdKey(recordWithHeader, key.data() + 1);
}

void GetTextKeyValues(std::uint16_t fieldNo, std::string_view word, std::int32_t recordId,
                      std::uint16_t languageId, std::uint16_t sortId, std::span<std::uint8_t> key) {
  if (key.size() < kSysTextKeySize) RaiseEngineError(kIndexPagesCorrupt);
  std::fill_n(key.begin(), kSysTextKeySize, std::uint8_t{0});
  key[0] = 1;
  FlipWordBits(fieldNo, key.data() + 1);
  const std::size_t length = std::min<std::size_t>(word.size(), kSysTextWordSize);
  std::memcpy(key.data() + 3, word.data(), length);
  OSUpperString(languageId, sortId, key.subspan(3, length));
  FlipIntegerBits(recordId, key.data() + 3 + kSysTextWordSize);
}

int CheckIndexKeyDefinition(const TIndexDefinition& definition,
                            std::span<const TFieldDefinition> fields, bool secondary,
                            const std::string& tableName) {
  const std::string indexName = GetIndexName(definition);
  if (definition.KeyFieldCount > kMaxKeyFields) RaiseEngineError(kIndexLimits, {tableName});
  int segments = 0;
  for (int i = 0; i < definition.KeyFieldCount; ++i) {
    const int fieldNo = definition.KeyFields[i];
    const TFieldDefinition* field = FindFieldByNumber(fields, fieldNo);
    if (field == nullptr) {
      RaiseEngineError(kInvalidIndexFieldNumber, {std::to_string(fieldNo), indexName, tableName});
    }
    if (field->DataType == etBlob) {
      RaiseEngineError(kInvalidIndexField, {field->GetName(), indexName, tableName});
    }
    segments += GetIndexedSize(*field) + 1;
  }
  if (segments > kMaxKeySegmentBytes || (secondary && segments == 0)) {
    RaiseEngineError(kInvalidKeySize, {indexName, tableName});
  }
  if (segments == 0) return 0;
  return segments + (definition.KeyUnique ? 0 : kRecordIdKeySize);
}

}  // namespace horvane::engine
