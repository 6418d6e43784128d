// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Index keys: how the key of a record is built for one index and how two
// keys of that index are compared.
//
// A key is a fixed-length byte string, zero-filled, made of one segment per
// key field in the order of the index descriptor, followed for a non-unique
// index by 4 bytes of record ID. A segment is a presence byte (1 = value,
// 0 = null) and the field's value in an order-preserving encoding (see
// KeyEncoding.h), indexed-size bytes long. Under language ID 0 two keys then
// compare as plain unsigned bytes, which is what the stored pages rely on.
//
// The two system indexes have fixed layouts of their own:
//   "Sys Deleted" (5 bytes)  status byte, record ID
//   "Sys Text" (68 bytes)    1, field number (2, big-endian), the word upper-
//                            cased and zero-padded to 61 bytes, record ID

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/public/Collation.h"
#include "engine/storage/FieldDefinition.h"
#include "engine/storage/IndexDefinition.h"
#include "engine/storage/Page.h"

namespace horvane::engine {

inline constexpr int kRecordIdKeySize = 4;
// Bytes of the word inside a "Sys Text" key.
inline constexpr int kSysTextWordSize = 61;
// The index slot of a cursor walking in physical record order.
inline constexpr int kNoIndexKeySlot = 255;

// What key building and comparison need to know about the active index of
// a cursor; rebuilt whenever the cursor changes its index.
struct TKeyContext {
  int IndexSlot = kNoIndexKeySlot;
  std::string IndexName;
  std::uint16_t KeySize = 0;
  std::uint8_t KeyFieldCount = 0;
  bool KeyDescending = false;
  bool KeyCaseInsensitive = false;
  bool KeyUnique = false;
  std::array<bool, kMaxKeyFields> KeyFieldDescending{};
  // The definitions of the key fields, in key order.
  std::vector<TFieldDefinition> KeyFieldDefinitions;
  std::uint16_t LanguageID = 0;
  std::uint16_t SortID = 0;
  TCharMap CharMap{};

  // Builds the key of `record` into the first KeySize bytes of `key`
  // (zero-filled first). Field values come from `record`; the record ID of
  // a non-unique index from bytes 5..8 of `recordWithHeader` (in practice
  // the same buffer). Raises 8962 when a key field lies outside the record
  // and 8965 when `key` is shorter than KeySize.
  void GetKeyValues(std::span<const std::uint8_t> record, std::span<std::uint8_t> key,
                    std::span<const std::uint8_t> recordWithHeader) const;

  // -1, 0 or 1 as key `a` sorts before, equal to or after key `b` over
  // their first `length` bytes (fewer than KeySize for partial search keys).
  int CompareKeys(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) const;
};

// Lets the index file order the keys of a slot by a key context (tables
// whose language does not collate as plain bytes). The context must outlive
// the comparer.
class TKeyContextComparer final : public TKeyComparer {
 public:
  explicit TKeyContextComparer(const TKeyContext& context) : context_(context) {}
  int Compare(const std::uint8_t* a, const std::uint8_t* b, int length) const override {
    return context_.CompareKeys(a, b, length > 0 ? static_cast<std::size_t>(length) : 0);
  }

 private:
  const TKeyContext& context_;
};

// The key context of index `slot` of a table: the descriptor's flags, the
// definitions of its key fields looked up by field number in `fields`, and
// the table's language. The system slots get their fixed layouts. A
// descriptor whose fields or key size do not fit the table raises 8961 with
// `tableName`.
TKeyContext MakeKeyContext(int slot, const TIndexDefinition& definition,
                           std::span<const TFieldDefinition> fields, std::uint16_t languageId,
                           std::uint16_t sortId, const std::string& tableName);

// The context of a cursor walking in physical order (no index).
TKeyContext MakePhysicalKeyContext(std::uint16_t languageId, std::uint16_t sortId);

// Encodes one field value into a key segment. `segment` starts at the
// presence byte, which the caller has written, and is indexed size + 1
// bytes long; `value` holds the field's value bytes as the record stores
// them (physical size). A null value is passed as none (empty span) and
// leaves the value bytes zero. Under language ID 0 a descending field's
// segment is bit-inverted from the presence byte on (for strings all but
// the final byte, which holds the terminating zero and stays 0).
void PrepareDataForIndex(const TFieldDefinition& field, std::span<const std::uint8_t> value,
                         std::span<std::uint8_t> segment, bool caseInsensitive,
                         bool fieldDescending, std::uint16_t languageId, std::uint16_t sortId);

// The 5-byte "Sys Deleted" key: status byte of `record`, record ID of
// `recordWithHeader`.
void GetDeletedKeyValues(std::span<const std::uint8_t> record, std::span<std::uint8_t> key,
                         std::span<const std::uint8_t> recordWithHeader);

// The 68-byte "Sys Text" key of one word of field `fieldNo`; the word is
// cut to 61 bytes and upper-cased.
void GetTextKeyValues(std::uint16_t fieldNo, std::string_view word, std::int32_t recordId,
                      std::uint16_t languageId, std::uint16_t sortId, std::span<std::uint8_t> key);

// Checks the key fields of an index being defined against the table's
// fields and answers its key size (sum of indexed size + 1, plus 4 for a
// non-unique index). Raises 9487 (more than 16 key fields), 10023 (a field
// number that names no field), 12292 (a blob or memo key field) and 10026
// (a sum above 522, or no key field in a secondary index).
int CheckIndexKeyDefinition(const TIndexDefinition& definition,
                            std::span<const TFieldDefinition> fields, bool secondary,
                            const std::string& tableName);

}  // namespace horvane::engine
