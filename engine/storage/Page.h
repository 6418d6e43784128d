// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One 4096-byte page of an index file, unpacked.
//
// On disk a page is a 13-byte header followed by a 4083-byte data area that
// holds the entries packed back to back:
//
//   offset 0   page type (TPageType)
//   offset 1   entry count, uint16 (0 for free and data pages)
//   offset 3   left sibling page number, int32 (0 = none)
//   offset 7   right sibling page number, int32; next free page of the same
//              index for a free page, next data page for a data page
//   offset 11  compressed size, uint16: bytes of the data area used by a
//              compressed leaf, 0 for every other page
//   offset 13  data area
//
// Entry layouts (k = key size):
//   branch with key counts     key(k) child(4) keys-below(4)
//   branch without key counts  key(k) child(4)
//   leaf, icNone               key(k) record(4)
//   leaf, icDuplicateByte      d(1) key[d..k) record(4)
//   leaf, icTrailingByte       t(1) key without t trailing zeros, record(4)
//   leaf, icFull               d(1) t(1) key[d..) without t trailing zeros, record(4)
// d counts the leading bytes shared with the previous entry of the page
// (0 for the first entry), t the zero bytes dropped from the end of the
// key. In a non-unique index the last 4 key bytes (the record ID) are
// always stored, so t counts zeros just before them.
//
// In memory the entries are kept unpacked at a fixed stride so that
// searches and moves are plain array operations. Positions are 1-based.

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/storage/IndexDefinition.h"

namespace horvane::engine {

inline constexpr int kPageHeaderSize = 13;
inline constexpr int kPageDataSize = kIndexPageSize - kPageHeaderSize;  // 4083
// d and t never exceed this.
inline constexpr int kMaxCompressionCount = 254;

enum TPageType : std::uint8_t {
  ptRootBranch = 0,
  ptBranch = 1,
  ptLeaf = 2,
  ptRootLeaf = 3,
  ptData = 4,
};

// The order of keys in one index. The tree only ever asks this object;
// the default is unsigned byte order, inverted for a descending index.
class TKeyComparer {
 public:
  virtual ~TKeyComparer() = default;
  // -1, 0 or 1 as key `a` sorts before, equal to or after key `b`, over the
  // first `length` bytes.
  virtual int Compare(const std::uint8_t* a, const std::uint8_t* b, int length) const = 0;
  // 1 (-1) when the order is plain unsigned byte order (inverted), so that
  // page searches can compare in line; 0 for any other order.
  int ByteOrder() const { return byteOrder_; }

 protected:
  int byteOrder_ = 0;
};

class TByteKeyComparer final : public TKeyComparer {
 public:
  explicit TByteKeyComparer(bool descending) : descending_(descending) {
    byteOrder_ = descending ? -1 : 1;
  }
  int Compare(const std::uint8_t* a, const std::uint8_t* b, int length) const override;

 private:
  bool descending_;
};

// The values (KeyPrefixValue) of the keys around one page's keys: the
// page's first key and the first key after the page, when known.
struct TKeySpan {
  std::optional<std::uint64_t> first;
  std::optional<std::uint64_t> next;
};

// The first up to 8 of a key's `length` bytes as a big-endian number,
// zero-filled: in plain byte order keys sort as these numbers do, ties
// aside.
inline std::uint64_t KeyPrefixValue(const std::uint8_t* key, int length) {
  if (length >= 8) return LoadBigU64(key);
  if (length >= 4) {
    // Two overlapping words; the bytes both hold land in the same place.
    const auto tail = static_cast<std::uint64_t>(LoadBigU32(key + length - 4));
    return static_cast<std::uint64_t>(LoadBigU32(key)) << 32 | tail << (8 * (8 - length));
  }
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | (i < length ? key[i] : 0);
  return value;
}

class alignas(64) TPage {
 public:
  TPage() = default;
  TPage(const TPage&) = delete;
  TPage& operator=(const TPage&) = delete;

  // Binds the object to page `number` of index `slot`, copying the key
  // properties of the index, and empties it (type ptRootBranch, no
  // siblings). Buffers already allocated are kept for reuse.
  void Bind(std::int32_t number, int slot, const TIndexDefinition& definition);
  // Empties the page: no entries, no siblings, the given type.
  void Initialize(std::uint8_t type = ptRootBranch);

  // --- header fields -------------------------------------------------------
  std::int32_t PageNumber() const { return pageNumber_; }
  int Slot() const { return slot_; }
  int KeySize() const { return keySize_; }
  std::uint8_t Type() const { return type_; }
  void SetType(std::uint8_t type);
  std::int32_t LeftPageNumber() const { return left_; }
  void SetLeftPageNumber(std::int32_t number);
  std::int32_t RightPageNumber() const { return right_; }
  void SetRightPageNumber(std::int32_t number);
  int EntryCount() const { return count_; }
  // Bytes the entries of a compressed leaf take packed; 0 for other pages.
  int CompressedSize() const;

  bool IsBranch() const { return type_ == ptRootBranch || type_ == ptBranch; }
  bool IsLeaf() const { return type_ == ptLeaf || type_ == ptRootLeaf; }
  bool IsRoot() const { return type_ == ptRootBranch || type_ == ptRootLeaf; }
  // A leaf whose entries are packed with duplicate or trailing counts.
  bool IsCompressedLeaf() const { return IsLeaf() && compression_ != icNone; }
  bool HasKeyCounts() const { return !noKeyCounts_; }

  // A free page keeps its type but is written with no entries.
  bool IsFree() const { return free_; }
  // Puts the page on a free chain whose head was `nextFree`.
  void MarkFree(std::int32_t nextFree);

  bool Modified() const { return modified_; }
  void SetModified(bool modified) {
    if (modified) {
      MarkModified();
    } else {
      modified_ = false;
    }
  }
  // The owner's list of pages that may need writing: a page adds itself the
  // first time it is modified and stays listed until the owner clears the
  // mark, so that a flush visits only pages that changed.
  void SetDirtyList(std::vector<TPage*>* list) { dirtyList_ = list; }
  void ClearListed() { listed_ = false; }

  // Heap bytes the page's buffers hold.
  std::size_t BufferBytes() const {
    return entries_.capacity() + lowerPrefix_.capacity() * sizeof(std::int64_t) +
           data_.capacity();
  }
  // Gives the buffers back to the heap; the next Bind and Read allocate
  // them again.
  void ReleaseBuffers() {
    std::vector<std::uint8_t>().swap(entries_);
    std::vector<std::int64_t>().swap(lowerPrefix_);
    std::vector<std::uint8_t>().swap(data_);
    prefixValid_ = false;
  }

  // Pinned pages are never written out or recycled by the cache.
  int UseCount() const { return useCount_; }
  void Pin() { ++useCount_; }
  void Unpin() {
    if (useCount_ > 0) --useCount_;
  }
  std::uint64_t LastUse() const { return lastUse_; }
  void SetLastUse(std::uint64_t tick) { lastUse_ = tick; }

  // --- entries -------------------------------------------------------------
  const std::uint8_t* Key(int position) const { return EntryAt(position); }
  std::int32_t GetRecordNumber(int position) const {
    std::int32_t number;
    std::memcpy(&number, EntryAt(position) + keySize_, sizeof number);
    return number;
  }
  void SetRecordNumber(int position, std::int32_t number);
  // The keys below a branch entry (0 for leaves and count-less branches).
  std::int32_t GetLowerKeyEntryCount(int position) const {
    if (!IsBranch() || noKeyCounts_) return 0;
    return StoredLower(position);
  }
  void SetLowerKeyEntryCount(int position, std::int32_t count) {
    if (!IsBranch()) return;  // a leaf has no counts to keep
    lowerSum_ += std::int64_t{count} - StoredLower(position);
    std::memcpy(EntryAt(position) + keySize_ + 4, &count, sizeof count);
    MarkModified();
  }
  // The keys below the whole page: the sum of the entries' counts for a
  // branch, the entry count for a leaf.
  std::int64_t GetTotalLowerKeyEntryCount() const;
  // The keys of the subtree before `position` (1-based).
  std::int64_t GetPageKeyCount(int position) const;

  // Inserts at `position` (1..count+1); `lowerCount` is stored for
  // branches only.
  void InsertKeyEntry(int position, const std::uint8_t* key, std::int32_t number,
                      std::int32_t lowerCount);
  void DeleteKeyEntry(int position);
  void UpdateKeyEntry(int position, const std::uint8_t* key);

  // Moves `count` entries starting at `from` to position `to` of `target`
  // (which may not be this page).
  void MoveEntriesTo(TPage& target, int from, int count, int to);

  // --- capacity ------------------------------------------------------------
  // Entries a branch or an icNone leaf may hold; 0 for a compressed leaf,
  // whose limit is its compressed size.
  int GetMaximumKeyEntries() const;
  bool PageDataOverflowed() const;
  // Fewer entries than half the capacity (branches and icNone leaves).
  bool PageDataUnderflowed() const;
  // Recomputes and returns the bytes a compressed leaf's entries take.
  int CalculateCompressedSize() const;

  // --- searches (comparisons over `length` bytes of `key`) -----------------
  // The last entry whose key is <= `key`; 0 when every key is greater.
  // `hint`, when not 0, is an entry this page gave for a key near this one
  // (the last insertion, say): when `key` lies strictly between it and the
  // next entry, or beyond the last entry, the answer is certain without a
  // search. The answer is the same with or without a hint.
  int InsertScan(const std::uint8_t* key, int length, const TKeyComparer& comparer,
                 int hint = 0) const;
  // The last entry whose key is <= `key`, or 1.
  int SearchScan(const std::uint8_t* key, int length, const TKeyComparer& comparer,
                 int hint = 0) const;
  // The first entry whose key is >= `key`; count + 1 when none is. In
  // plain ascending byte order the probes are placed by interpolating
  // `key` between the values of the bounds' keys, which `span` (from the
  // parent branch) may give so that the page's ends need not be read;
  // the answer never depends on them.
  int FindScan(const std::uint8_t* key, int length, const TKeyComparer& comparer,
               const TKeySpan* span = nullptr) const;
  // What this branch tells of the keys of child `position`, for FindScan
  // on the child: its first key and the next child's, over `length` bytes.
  // Empty in an order FindScan does not interpolate in.
  TKeySpan ChildSpan(int position, int length, const TKeyComparer& comparer) const;

  // --- data pages ----------------------------------------------------------
  std::uint8_t* Data() { return data_.data(); }
  const std::uint8_t* Data() const { return data_.data(); }

  // --- packing -------------------------------------------------------------
  // Unpacks 4096 bytes. Returns false, leaving the page empty, when the
  // bytes cannot be a page of this index (a count beyond capacity, entries
  // running past the data area, a duplicate count with nothing before it).
  bool Read(const std::uint8_t* buffer);
  // Reads only the header; the entries start empty.
  void ReadHeaderOnly(const std::uint8_t* buffer);
  // Packs into 4096 bytes. Returns false when a compressed leaf does not fit
  // (the tree never leaves one in that state).
  bool Write(std::uint8_t* buffer);

 private:
  // FindScan in ascending byte order.
  int InterpolatedScan(const std::uint8_t* key, int length, const TKeySpan* span) const;
  std::uint8_t* EntryAt(int position) { return entries_.data() + (position - 1) * stride_; }
  const std::uint8_t* EntryAt(int position) const {
    return entries_.data() + (position - 1) * stride_;
  }
  void MarkModified() {
    // Every change of a page comes through here (reads of a stored page
    // through ReadHeaderOnly): the running sums go with it.
    prefixValid_ = false;
    sumsSinceChange_ = 0;
    modified_ = true;
    if (!listed_ && dirtyList_ != nullptr) {
      listed_ = true;
      dirtyList_->push_back(this);
    }
  }
  void EnsureCapacity(int count) {
    if (entries_.size() < static_cast<std::size_t>(count) * static_cast<std::size_t>(stride_)) {
      GrowEntries(count);
    }
  }
  void GrowEntries(int count);
  void EntriesChanged() {
    MarkModified();
    if (IsCompressedLeaf()) {
      sizeStale_ = true;
    } else {
      compressedSize_ = 0;
      sizeStale_ = false;
    }
  }
  // Bytes of the key tail that compression never drops (the record ID of a
  // non-unique key).
  int KeptTail() const;
  // Packed size and counts of the entry at `position` following `previous`
  // (nullptr for the first entry).
  struct TPacked {
    int duplicates;
    int trailing;
    int size;
  };
  TPacked Measure(const std::uint8_t* key, const std::uint8_t* previous) const;
  int BranchEntrySize() const { return keySize_ + (noKeyCounts_ ? 4 : 8); }
  // The unpacked entry size for a page of `type`.
  int StrideFor(std::uint8_t type) const {
    return keySize_ + (type == ptRootBranch || type == ptBranch ? 8 : 4);
  }
  // The lower-count slots of entries as stored, whatever the page type, and
  // their sum over entries first..last.
  std::int32_t StoredLower(int position) const {
    std::int32_t value;
    std::memcpy(&value, EntryAt(position) + keySize_ + 4, sizeof value);
    return value;
  }
  std::int64_t SumStoredLower(int first, int last) const;
  void BuildLowerPrefix() const;

  // What a lookup reads of a page comes first: with the object aligned to
  // a cache line, a page out of the processor's caches costs one trip to
  // memory for these, not two.
  //
  // Entry i (1-based) at (i - 1) * stride_: key, then the record or child
  // number and, on branches only, the lower key count, as host integers. A
  // leaf's entries are thus laid out as a stored page holds them, and are
  // read and written in one copy.
  std::vector<std::uint8_t> entries_;
  std::uint64_t lastUse_ = 0;
  int useCount_ = 0;
  int count_ = 0;
  int stride_ = 8;
  int keySize_ = 0;
  std::uint8_t type_ = ptRootBranch;
  bool noKeyCounts_ = false;
  std::uint8_t compression_ = icNone;
  bool descending_ = false;
  bool unique_ = false;

  std::int32_t pageNumber_ = 0;
  int slot_ = 0;
  std::int32_t left_ = 0;
  std::int32_t right_ = 0;
  // The sum of the stored lower-count slots of all entries, kept with every
  // change, so that the keys before an entry near the end of a branch are
  // the total less the few after it.
  std::int64_t lowerSum_ = 0;
  // Running sums of a branch's lower counts, lowerPrefix_[i] over entries
  // 1..i, built once the counts before an entry are asked for a few times
  // with no change between (lookups), dropped at any change (so a page
  // being filled never pays for them).
  mutable std::vector<std::int64_t> lowerPrefix_;
  mutable bool prefixValid_ = false;
  mutable std::uint8_t sumsSinceChange_ = 0;
  // Recomputed lazily after entry changes of a compressed leaf.
  mutable int compressedSize_ = 0;
  mutable bool sizeStale_ = false;

  bool free_ = false;
  bool modified_ = false;
  bool listed_ = false;
  std::vector<TPage*>* dirtyList_ = nullptr;
  // The raw data area of a type-4 page.
  std::vector<std::uint8_t> data_;
};

}  // namespace horvane::engine
