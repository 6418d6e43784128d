// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The index file header and the per-index descriptors it holds.
//
// Both records are stored byte for byte as they are laid out here: they are
// part of every saved table image, so every field sits at a fixed offset
// (checked below) and multi-byte integers are kept as little-endian byte
// arrays that any host can read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/Bytes.h"
#include "engine/public/IndexTypes.h"

namespace horvane::engine {

// A little-endian integer stored as raw bytes: alignment 1, no padding,
// the same bytes on every host.
template <typename T>
struct TLittleEndian {
  std::uint8_t Raw[sizeof(T)];

  operator T() const {
    if constexpr (sizeof(T) == 2) {
      return static_cast<T>(LoadU16(Raw));
    } else {
      static_assert(sizeof(T) == 4);
      return static_cast<T>(LoadU32(Raw));
    }
  }
  TLittleEndian& operator=(T value) {
    if constexpr (sizeof(T) == 2) {
      StoreU16(Raw, static_cast<std::uint16_t>(value));
    } else {
      StoreU32(Raw, static_cast<std::uint32_t>(value));
    }
    return *this;
  }
};

// Counters read from a file may hold any value; stepping them wraps
// instead of overflowing.
inline std::int32_t WrappingAdd(std::int32_t value, std::int32_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                   static_cast<std::uint32_t>(step));
}

inline constexpr int kIndexPageSize = 4096;
inline constexpr int kIndexHeaderSize = 4096;
inline constexpr std::uint8_t kIndexFileVersion = 5;

// Descriptor slots of the header.
inline constexpr int kPrimaryIndexSlot = 0;
inline constexpr int kMaxSecondaryIndexes = 30;
inline constexpr int kSysDeletedSlot = 31;
inline constexpr int kSysTextSlot = 32;
inline constexpr int kIndexSlotCount = 33;

inline constexpr int kMaxIndexNameLength = 30;
inline constexpr int kMaxKeyFields = 16;
// The sum of (indexed size + 1) over the key fields may not exceed this;
// a non-unique index adds 4 bytes of record ID on top.
inline constexpr int kMaxKeySegmentBytes = 522;
inline constexpr int kMaxKeySize = kMaxKeySegmentBytes + 4;

inline constexpr int kSysDeletedKeySize = 5;
inline constexpr int kSysTextKeySize = 68;
inline constexpr char kSysDeletedName[] = "Sys Deleted";
inline constexpr char kSysTextName[] = "Sys Text";

// One index descriptor (120 bytes).
struct TIndexDefinition {
  std::uint8_t NameLength;
  char Name[kMaxIndexNameLength];
  TLittleEndian<std::uint16_t> KeySize;
  std::uint8_t KeyDescending;
  std::uint8_t KeyCaseInsensitive;
  std::uint8_t KeyUnique;
  std::uint8_t KeyCompression;
  std::uint8_t KeyFieldCount;
  std::uint8_t KeyFieldDescending[kMaxKeyFields];
  TLittleEndian<std::uint16_t> KeyFields[kMaxKeyFields];
  TLittleEndian<std::int32_t> RootPageNumber;
  TLittleEndian<std::int32_t> NextFreePageNumber;
  std::uint8_t Reserved1[2];
  TLittleEndian<std::int32_t> DataRootPageNumber;
  std::uint8_t NoKeyCounts;
  std::uint8_t Temporary;
  std::uint8_t Reserved2[18];
};

static_assert(sizeof(TIndexDefinition) == 120);
static_assert(offsetof(TIndexDefinition, Name) == 1);
static_assert(offsetof(TIndexDefinition, KeySize) == 31);
static_assert(offsetof(TIndexDefinition, KeyDescending) == 33);
static_assert(offsetof(TIndexDefinition, KeyCaseInsensitive) == 34);
static_assert(offsetof(TIndexDefinition, KeyUnique) == 35);
static_assert(offsetof(TIndexDefinition, KeyCompression) == 36);
static_assert(offsetof(TIndexDefinition, KeyFieldCount) == 37);
static_assert(offsetof(TIndexDefinition, KeyFieldDescending) == 38);
static_assert(offsetof(TIndexDefinition, KeyFields) == 54);
static_assert(offsetof(TIndexDefinition, RootPageNumber) == 86);
static_assert(offsetof(TIndexDefinition, NextFreePageNumber) == 90);
static_assert(offsetof(TIndexDefinition, DataRootPageNumber) == 96);
static_assert(offsetof(TIndexDefinition, NoKeyCounts) == 100);
static_assert(offsetof(TIndexDefinition, Temporary) == 101);

// The index file header (4096 bytes at offset 0).
struct TIndexHeader {
  TLittleEndian<std::int32_t> LastUpdateStamp;
  std::uint8_t Reserved1[4];
  std::uint8_t Version;
  TLittleEndian<std::int32_t> NextEndingPageNumber;
  std::uint8_t IndexCount;
  TIndexDefinition Indexes[kIndexSlotCount];
  TLittleEndian<std::int32_t> ActualRecordCount;
  std::uint8_t NoPrimaryIndex;
  std::uint8_t HeaderChanged;
  std::uint8_t Reserved2[116];
};

static_assert(sizeof(TIndexHeader) == kIndexHeaderSize);
static_assert(offsetof(TIndexHeader, Version) == 8);
static_assert(offsetof(TIndexHeader, NextEndingPageNumber) == 9);
static_assert(offsetof(TIndexHeader, IndexCount) == 13);
static_assert(offsetof(TIndexHeader, Indexes) == 14);
static_assert(offsetof(TIndexHeader, ActualRecordCount) == 3974);
static_assert(offsetof(TIndexHeader, NoPrimaryIndex) == 3978);
static_assert(offsetof(TIndexHeader, HeaderChanged) == 3979);
static_assert(offsetof(TIndexHeader, Reserved2) == 3980);

// A descriptor with every byte zero.
TIndexDefinition EmptyIndexDefinition();

// The descriptor's name; a damaged length byte is clamped to 30.
std::string GetIndexName(const TIndexDefinition& definition);
// Stores up to 30 characters of `name`.
void SetIndexName(TIndexDefinition& definition, std::string_view name);

// The key field numbers actually in use (at most 16 even when the count
// byte says more).
int UsedKeyFieldCount(const TIndexDefinition& definition);

// Names compare trimmed and ignoring case (Windows-1252 upper case).
bool SameIndexName(std::string_view a, std::string_view b);
// A secondary index name must begin, after trimming, with a letter, an
// underscore or a character 128..254.
bool ValidIndexNameStart(std::string_view name);

}  // namespace horvane::engine
