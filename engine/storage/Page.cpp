// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/Page.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/base/Bytes.h"
#include "engine/public/Collation.h"

namespace horvane::engine {

namespace {

// Sums of a branch's lower counts taken without a change between before
// the page keeps running sums.
constexpr std::uint8_t kSumsBeforePrefix = 4;

// Copies one entry of `size` bytes between a page and its unpacked form in
// 8-byte words, which the compiler keeps in line. Before the last entry of
// a page the words may run up to 7 bytes into the next entry, which exists
// and is copied after; the last one, and entries shorter than a word, are
// copied exactly.
void CopyEntryBytes(std::uint8_t* out, const std::uint8_t* in, int size, bool last) {
  if (last || size < 8) {
    std::memcpy(out, in, static_cast<std::size_t>(size));
    return;
  }
  for (int j = 0; j < size; j += 8) std::memcpy(out + j, in + j, 8);
}

}  // namespace

int TByteKeyComparer::Compare(const std::uint8_t* a, const std::uint8_t* b, int length) const {
  return CompareBytes(a, b, static_cast<std::size_t>(std::max(length, 0)), descending_);
}

void TPage::Bind(std::int32_t number, int slot, const TIndexDefinition& definition) {
  pageNumber_ = number;
  slot_ = slot;
  keySize_ = std::min<int>(definition.KeySize, kMaxKeySize);
  stride_ = keySize_ + 8;
  descending_ = definition.KeyDescending != 0;
  // "Sys Deleted" is unique by nature although its byte says otherwise.
  unique_ = definition.KeyUnique != 0 || slot == kSysDeletedSlot;
  noKeyCounts_ = definition.NoKeyCounts != 0 || slot == kSysTextSlot;
  compression_ = definition.KeyCompression <= icFull ? definition.KeyCompression
                                                     : static_cast<std::uint8_t>(icNone);
  free_ = false;
  modified_ = false;
  useCount_ = 0;
  Initialize(ptRootBranch);
  modified_ = false;
}

void TPage::Initialize(std::uint8_t type) {
  type_ = type;
  stride_ = StrideFor(type);
  count_ = 0;
  lowerSum_ = 0;
  left_ = 0;
  right_ = 0;
  compressedSize_ = 0;
  sizeStale_ = false;
  free_ = false;
  if (type_ == ptData) {
    data_.assign(kPageDataSize, 0);
  }
  MarkModified();
}

void TPage::SetType(std::uint8_t type) {
  if (type == type_) return;
  const int stride = StrideFor(type);
  if (stride != stride_) {
    // Between leaf and branch the entries take their new width; a branch
    // entry made from a leaf entry counts no keys below it.
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(count_ + 1) *
                                      static_cast<std::size_t>(stride));
    const int kept = std::min(stride, stride_);
    for (int i = 1; i <= count_; ++i) {
      std::memcpy(entries.data() + (i - 1) * stride, EntryAt(i), static_cast<std::size_t>(kept));
    }
    entries_ = std::move(entries);
    stride_ = stride;
    lowerSum_ = 0;
  }
  type_ = type;
  if (type_ == ptData && data_.size() != kPageDataSize) data_.assign(kPageDataSize, 0);
  EntriesChanged();
}

void TPage::SetLeftPageNumber(std::int32_t number) {
  if (left_ == number) return;
  left_ = number;
  MarkModified();
}

void TPage::SetRightPageNumber(std::int32_t number) {
  if (right_ == number) return;
  right_ = number;
  MarkModified();
}

void TPage::MarkFree(std::int32_t nextFree) {
  count_ = 0;
  lowerSum_ = 0;
  left_ = 0;
  right_ = nextFree;
  compressedSize_ = 0;
  sizeStale_ = false;
  free_ = true;
  if (type_ == ptData) std::fill(data_.begin(), data_.end(), 0);
  MarkModified();
}

void TPage::GrowEntries(int count) {
  const std::size_t needed = static_cast<std::size_t>(count) * static_cast<std::size_t>(stride_);
  // Room for a full page (and the entry that makes it split) at once, so
  // that a page filling up key by key is not copied at every doubling.
  const int full = GetMaximumKeyEntries();
  if (full > 0) {
    entries_.reserve(static_cast<std::size_t>(full + 1) * static_cast<std::size_t>(stride_));
  }
  entries_.resize(std::max(needed, std::min(entries_.size() * 2, entries_.capacity())));
}


void TPage::SetRecordNumber(int position, std::int32_t number) {
  std::memcpy(EntryAt(position) + keySize_, &number, sizeof number);
  MarkModified();
}

std::int64_t TPage::GetTotalLowerKeyEntryCount() const {
  if (!IsBranch()) return count_;
  return GetPageKeyCount(count_ + 1);
}

std::int64_t TPage::SumStoredLower(int first, int last) const {
  std::int64_t total = 0;
  const std::uint8_t* slot = EntryAt(first) + keySize_ + 4;
  for (int i = first; i <= last; ++i, slot += stride_) {
    std::int32_t value;
    std::memcpy(&value, slot, sizeof value);
    total += value;
  }
  return total;
}

std::int64_t TPage::GetPageKeyCount(int position) const {
  if (!IsBranch()) return position - 1;
  if (noKeyCounts_) return 0;
  const int end = std::clamp(position - 1, 0, count_);
  if (!prefixValid_ && sumsSinceChange_ < kSumsBeforePrefix) {
    ++sumsSinceChange_;
    if (end <= count_ - end) return SumStoredLower(1, end);
    return lowerSum_ - SumStoredLower(end + 1, count_);
  }
  if (!prefixValid_) BuildLowerPrefix();
  return lowerPrefix_[static_cast<std::size_t>(end)];
}

void TPage::BuildLowerPrefix() const {
  lowerPrefix_.resize(static_cast<std::size_t>(count_) + 1);
  lowerPrefix_[0] = 0;
  const std::uint8_t* slot = EntryAt(1) + keySize_ + 4;
  for (int i = 1; i <= count_; ++i, slot += stride_) {
    std::int32_t value;
    std::memcpy(&value, slot, sizeof value);
    lowerPrefix_[static_cast<std::size_t>(i)] = lowerPrefix_[static_cast<std::size_t>(i) - 1] + value;
  }
  prefixValid_ = true;
}

void TPage::InsertKeyEntry(int position, const std::uint8_t* key, std::int32_t number,
                           std::int32_t lowerCount) {
  EnsureCapacity(count_ + 1);
  std::uint8_t* at = EntryAt(position);
  if (position <= count_) {
    std::memmove(at + stride_, at, static_cast<std::size_t>(count_ - position + 1) * stride_);
  }
  std::memcpy(at, key, static_cast<std::size_t>(keySize_));
  std::memcpy(at + keySize_, &number, 4);
  if (IsBranch()) {
    std::memcpy(at + keySize_ + 4, &lowerCount, 4);
    lowerSum_ += lowerCount;
  }
  ++count_;
  EntriesChanged();
}

void TPage::DeleteKeyEntry(int position) {
  if (IsBranch()) lowerSum_ -= StoredLower(position);
  std::uint8_t* at = EntryAt(position);
  std::memmove(at, at + stride_, static_cast<std::size_t>(count_ - position) * stride_);
  --count_;
  EntriesChanged();
}

void TPage::UpdateKeyEntry(int position, const std::uint8_t* key) {
  std::memcpy(EntryAt(position), key, static_cast<std::size_t>(keySize_));
  EntriesChanged();
}

void TPage::MoveEntriesTo(TPage& target, int from, int count, int to) {
  if (count <= 0 || &target == this || target.stride_ != stride_) return;
  const std::int64_t moved = IsBranch() ? SumStoredLower(from, from + count - 1) : 0;
  target.EnsureCapacity(target.count_ + count);
  std::uint8_t* dest = target.EntryAt(to);
  std::memmove(dest + count * stride_, dest,
               static_cast<std::size_t>(target.count_ - to + 1) * stride_);
  std::memcpy(dest, EntryAt(from), static_cast<std::size_t>(count) * stride_);
  target.count_ += count;
  target.lowerSum_ += moved;
  target.EntriesChanged();

  std::uint8_t* src = EntryAt(from);
  std::memmove(src, src + count * stride_,
               static_cast<std::size_t>(count_ - from - count + 1) * stride_);
  count_ -= count;
  lowerSum_ -= moved;
  EntriesChanged();
}

int TPage::GetMaximumKeyEntries() const {
  if (IsBranch()) return kPageDataSize / BranchEntrySize();
  if (compression_ != icNone) return 0;
  return kPageDataSize / (keySize_ + 4);
}

bool TPage::PageDataOverflowed() const {
  if (IsCompressedLeaf()) return CompressedSize() > kPageDataSize;
  return count_ > GetMaximumKeyEntries();
}

bool TPage::PageDataUnderflowed() const {
  if (IsCompressedLeaf()) return false;
  return count_ < GetMaximumKeyEntries() / 2;
}

int TPage::CompressedSize() const {
  if (sizeStale_) CalculateCompressedSize();
  return compressedSize_;
}

int TPage::KeptTail() const {
  return unique_ ? 0 : std::min(4, keySize_);
}

TPage::TPacked TPage::Measure(const std::uint8_t* key, const std::uint8_t* previous) const {
  const int k = keySize_;
  int d = 0;
  if (previous != nullptr && compression_ != icTrailingByte) {
    const int limit = std::min(k, kMaxCompressionCount);
    while (d < limit && key[d] == previous[d]) ++d;
  }
  if (compression_ == icDuplicateByte) return {d, 0, k - d + 5};

  // Zeros are dropped from the end of [start, k - tail): the record ID of a
  // non-unique key stays whole.
  const int start = compression_ == icFull ? d : 0;
  const int regionEnd = k - KeptTail();
  int t = 0;
  if (regionEnd > start) {
    const int limit = std::min(regionEnd - start, kMaxCompressionCount);
    while (t < limit && key[regionEnd - 1 - t] == 0) ++t;
  }
  if (compression_ == icTrailingByte) return {0, t, k - t + 5};
  return {d, t, k - d - t + 6};
}

int TPage::CalculateCompressedSize() const {
  sizeStale_ = false;
  if (!IsCompressedLeaf()) {
    compressedSize_ = 0;
    return 0;
  }
  int total = 0;
  for (int i = 1; i <= count_; ++i) {
    total += Measure(Key(i), i > 1 ? Key(i - 1) : nullptr).size;
  }
  compressedSize_ = total;
  return total;
}

namespace {

// Pages with fewer entries are searched by halving alone.
constexpr int kInterpolateAbove = 16;
// Probes of an interpolated search placed by value before halving takes
// over.
constexpr int kInterpolatedRounds = 3;

// Searches in plain ascending byte order guess their probes from the keys'
// values.
bool Interpolates(const TKeyComparer& comparer, int length) {
  return comparer.ByteOrder() == 1 && length > 0;
}

// Runs `scan` with a comparison of an entry's key against `key` in the
// comparer's order: in line for byte order, else through the comparer.
template <typename Scan>
int WithComparison(const std::uint8_t* key, int length, const TKeyComparer& comparer, Scan scan) {
  const auto count = static_cast<std::size_t>(std::max(length, 0));
  switch (comparer.ByteOrder()) {
    case 1:
      return scan([key, count](const std::uint8_t* entry) {
        return CompareBytes(entry, key, count, false);
      });
    case -1:
      return scan([key, count](const std::uint8_t* entry) {
        return CompareBytes(entry, key, count, true);
      });
    default:
      return scan([key, length, &comparer](const std::uint8_t* entry) {
        return comparer.Compare(entry, key, length);
      });
  }
}

}  // namespace

int TPage::InsertScan(const std::uint8_t* key, int length, const TKeyComparer& comparer,
                      int hint) const {
  return WithComparison(key, length, comparer, [this, hint](auto compare) {
    // Entry c is the answer when its key is below `key` and the next one
    // (if any) above it: no entry then equals `key`, and the search below
    // would end on c. The first entry above `key` gives 0 the same way.
    // Anything else, equal keys included, is left to the search.
    const auto certain = [&](int c) {
      if (c < 1 || c > count_) return -1;
      if (c < count_ && compare(Key(c + 1)) <= 0) return -1;
      const int result = compare(Key(c));
      if (result < 0) return c;
      return c == 1 && result > 0 ? 0 : -1;
    };
    // Without a hint, a key beyond the last entry (an append) is the case
    // worth one comparison.
    const int answer = certain(hint != 0 ? hint : count_);
    if (answer >= 0) return answer;
    int low = 1;
    int high = count_;
    int found = 0;
    while (low <= high) {
      const int middle = low + (high - low) / 2;
      const int result = compare(Key(middle));
      if (result == 0) return middle;
      if (result < 0) {
        found = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return found;
  });
}

int TPage::SearchScan(const std::uint8_t* key, int length, const TKeyComparer& comparer,
                      int hint) const {
  return std::max(1, InsertScan(key, length, comparer, hint));
}

int TPage::FindScan(const std::uint8_t* key, int length, const TKeyComparer& comparer,
                    const TKeySpan* span) const {
  if (Interpolates(comparer, length) && count_ > kInterpolateAbove) {
    return InterpolatedScan(key, length, span);
  }
  return WithComparison(key, length, comparer, [this](auto compare) {
    int low = 1;
    int high = count_;
    while (low <= high) {
      const int middle = low + (high - low) / 2;
      if (compare(Key(middle)) < 0) {
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    return low;
  });
}

int TPage::InterpolatedScan(const std::uint8_t* key, int length, const TKeySpan* span) const {
  // The lower-bound search of FindScan, with the first few probes placed
  // by where the key's value lies between the bounds' values rather than
  // halfway. Any probe inside the bounds keeps the search correct; the
  // guesses only make it shorter, and halving takes over after them so that
  // a skewed page costs a few probes more at worst. Record numbers and
  // dates, the usual byte-ordered keys, are spread evenly enough that the
  // first guess lands on or next to the answer: a page out of the
  // processor's caches costs one or two trips to memory instead of one per
  // halving.
  const auto count = static_cast<std::size_t>(length);
  const std::uint64_t target = KeyPrefixValue(key, length);
  int low = 1;
  int high = count_;
  std::uint64_t lowValue = span != nullptr && span->first ? *span->first
                                                          : KeyPrefixValue(Key(low), length);
  std::uint64_t highValue = span != nullptr && span->next ? *span->next
                                                          : KeyPrefixValue(Key(high), length);
  for (int round = 0; low <= high; ++round) {
    int middle = low + (high - low) / 2;
    if (round < kInterpolatedRounds) {
      if (target <= lowValue) {
        middle = low;
      } else if (target >= highValue) {
        middle = high;
      } else {
        const double share = static_cast<double>(target - lowValue) /
                             static_cast<double>(highValue - lowValue);
        middle = low + static_cast<int>(share * (high - low));
      }
    }
    if (CompareBytes(Key(middle), key, count, false) < 0) {
      low = middle + 1;
      if (low <= high) lowValue = KeyPrefixValue(Key(low), length);
    } else {
      high = middle - 1;
      if (low <= high) highValue = KeyPrefixValue(Key(high), length);
    }
  }
  return low;
}

TKeySpan TPage::ChildSpan(int position, int length, const TKeyComparer& comparer) const {
  TKeySpan span;
  if (!Interpolates(comparer, length)) return span;
  if (position >= 1 && position <= count_) span.first = KeyPrefixValue(Key(position), length);
  if (position >= 1 && position < count_) span.next = KeyPrefixValue(Key(position + 1), length);
  return span;
}

void TPage::ReadHeaderOnly(const std::uint8_t* buffer) {
  prefixValid_ = false;
  sumsSinceChange_ = 0;
  type_ = buffer[0];
  stride_ = StrideFor(type_);
  count_ = 0;
  lowerSum_ = 0;
  left_ = LoadI32(buffer + 3);
  right_ = LoadI32(buffer + 7);
  compressedSize_ = 0;
  sizeStale_ = false;
  free_ = false;
  if (type_ == ptData) data_.assign(kPageDataSize, 0);
  modified_ = false;
}

bool TPage::Read(const std::uint8_t* buffer) {
  ReadHeaderOnly(buffer);
  const int count = LoadU16(buffer + 1);
  const int storedSize = LoadU16(buffer + 11);
  const std::uint8_t* area = buffer + kPageHeaderSize;
  const auto fail = [this] {
    count_ = 0;
    lowerSum_ = 0;
    compressedSize_ = 0;
    return false;
  };

  if (type_ == ptData) {
    std::memcpy(data_.data(), area, kPageDataSize);
    return true;
  }
  if (type_ > ptRootLeaf) return fail();
  if (count == 0) return true;

  const int k = keySize_;
  if (!IsCompressedLeaf()) {
    if (count > GetMaximumKeyEntries()) return fail();
    EnsureCapacity(count);
    const int entrySize = IsBranch() ? BranchEntrySize() : k + 4;
    if constexpr (std::endian::native == std::endian::little) {
      // Entries are stored as the unpacked stride holds them; only
      // count-less branches lack the count, which reads 0.
      if (entrySize == stride_) {
        std::memcpy(entries_.data(), area, static_cast<std::size_t>(count) * stride_);
        lowerSum_ = IsBranch() ? SumStoredLower(1, count) : 0;
      } else {
        for (int i = 1; i <= count; ++i) {
          std::uint8_t* out = EntryAt(i);
          CopyEntryBytes(out, area + (i - 1) * entrySize, entrySize, i == count);
          std::memset(out + k + 4, 0, 4);
        }
      }
      count_ = count;
      return true;
    }
    for (int i = 1; i <= count; ++i) {
      const std::uint8_t* in = area + (i - 1) * entrySize;
      std::uint8_t* out = EntryAt(i);
      std::memcpy(out, in, static_cast<std::size_t>(k));
      const std::int32_t number = LoadI32(in + k);
      std::memcpy(out + k, &number, 4);
      if (IsBranch()) {
        const std::int32_t lower = noKeyCounts_ ? 0 : LoadI32(in + k + 4);
        std::memcpy(out + k + 4, &lower, 4);
        lowerSum_ += lower;
      }
    }
    count_ = count;
    return true;
  }

  // Every packed entry takes at least 5 bytes, which bounds the count
  // before anything is allocated.
  if (count > kPageDataSize / 5 || storedSize > kPageDataSize) return fail();
  EnsureCapacity(count);
  const int tail = KeptTail();
  int at = 0;
  for (int i = 1; i <= count; ++i) {
    std::uint8_t* out = EntryAt(i);
    const std::uint8_t* previous = i > 1 ? EntryAt(i - 1) : nullptr;
    int d = 0;
    int t = 0;
    if (compression_ != icTrailingByte) {
      if (at >= storedSize) return fail();
      d = area[at++];
    }
    if (compression_ != icDuplicateByte) {
      if (at >= storedSize) return fail();
      t = area[at++];
    }
    if (d > k || (d > 0 && previous == nullptr)) return fail();
    const int start = compression_ == icFull ? d : 0;
    const int regionEnd = k - tail;
    const int zeroRoom = regionEnd > start ? regionEnd - start : 0;
    if (t > zeroRoom) return fail();
    const int stored = k - d - t;
    if (at + stored + 4 > storedSize) return fail();

    if (d > 0) std::memcpy(out, previous, static_cast<std::size_t>(d));
    if (t == 0) {
      std::memcpy(out + d, area + at, static_cast<std::size_t>(k - d));
    } else {
      const int head = regionEnd - t - d;
      std::memcpy(out + d, area + at, static_cast<std::size_t>(head));
      std::memset(out + regionEnd - t, 0, static_cast<std::size_t>(t));
      std::memcpy(out + regionEnd, area + at + head, static_cast<std::size_t>(tail));
    }
    at += stored;
    const std::int32_t number = LoadI32(area + at);
    std::memcpy(out + k, &number, 4);
    at += 4;
  }
  if (at != storedSize) return fail();
  count_ = count;
  compressedSize_ = storedSize;
  return true;
}

bool TPage::Write(std::uint8_t* buffer) {
  const int k = keySize_;
  if constexpr (std::endian::native == std::endian::little) {
    if (type_ != ptData && !free_ && count_ > 0 && !IsCompressedLeaf()) {
      // The common page: the header, the entries as the stride holds them
      // (a branch with key counts in one copy), zeros after.
      const int entrySize = IsBranch() ? BranchEntrySize() : k + 4;
      const int used = count_ * entrySize;
      if (used > kPageDataSize) return false;
      std::memset(buffer, 0, kPageHeaderSize);
      buffer[0] = type_;
      StoreU16(buffer + 1, static_cast<std::uint16_t>(count_));
      StoreI32(buffer + 3, left_);
      StoreI32(buffer + 7, right_);
      std::uint8_t* area = buffer + kPageHeaderSize;
      if (entrySize == stride_) {
        std::memcpy(area, entries_.data(), static_cast<std::size_t>(used));
      } else {
        for (int i = 1; i <= count_; ++i) {
          CopyEntryBytes(area + (i - 1) * entrySize, EntryAt(i), entrySize, i == count_);
        }
      }
      std::memset(area + used, 0, static_cast<std::size_t>(kIndexPageSize - kPageHeaderSize - used));
      return true;
    }
  }
  std::memset(buffer, 0, kIndexPageSize);
  buffer[0] = type_;
  StoreI32(buffer + 3, left_);
  StoreI32(buffer + 7, right_);
  std::uint8_t* area = buffer + kPageHeaderSize;
  if (type_ == ptData) {
    if (!free_) std::memcpy(area, data_.data(), kPageDataSize);
    return true;
  }
  if (free_ || count_ == 0) return true;

  if (!IsCompressedLeaf()) {
    const int entrySize = IsBranch() ? BranchEntrySize() : k + 4;
    if (count_ * entrySize > kPageDataSize) return false;
    StoreU16(buffer + 1, static_cast<std::uint16_t>(count_));
    if constexpr (std::endian::native == std::endian::little) {
      // The unpacked stride is key, number, count in the stored byte order:
      // a branch with key counts is one copy, other pages one per entry.
      if (entrySize == stride_) {
        std::memcpy(area, entries_.data(), static_cast<std::size_t>(count_) * stride_);
      } else {
        for (int i = 1; i <= count_; ++i) {
          std::memcpy(area + (i - 1) * entrySize, EntryAt(i), static_cast<std::size_t>(entrySize));
        }
      }
      return true;
    }
    for (int i = 1; i <= count_; ++i) {
      std::uint8_t* out = area + (i - 1) * entrySize;
      std::memcpy(out, Key(i), static_cast<std::size_t>(k));
      StoreI32(out + k, GetRecordNumber(i));
      if (IsBranch() && !noKeyCounts_) StoreI32(out + k + 4, GetLowerKeyEntryCount(i));
    }
    return true;
  }

  if (CalculateCompressedSize() > kPageDataSize) return false;
  StoreU16(buffer + 1, static_cast<std::uint16_t>(count_));
  StoreU16(buffer + 11, static_cast<std::uint16_t>(compressedSize_));
  const int tail = KeptTail();
  int at = 0;
  for (int i = 1; i <= count_; ++i) {
    const std::uint8_t* key = Key(i);
    const TPacked packed = Measure(key, i > 1 ? Key(i - 1) : nullptr);
    const int d = packed.duplicates;
    const int t = packed.trailing;
    if (compression_ != icTrailingByte) area[at++] = static_cast<std::uint8_t>(d);
    if (compression_ != icDuplicateByte) area[at++] = static_cast<std::uint8_t>(t);
    const int start = compression_ == icTrailingByte ? 0 : d;
    if (t == 0) {
      std::memcpy(area + at, key + start, static_cast<std::size_t>(k - start));
      at += k - start;
    } else {
      const int regionEnd = k - tail;
      const int head = regionEnd - t - start;
      std::memcpy(area + at, key + start, static_cast<std::size_t>(head));
      std::memcpy(area + at + head, key + regionEnd, static_cast<std::size_t>(tail));
      at += head + tail;
    }
    StoreI32(area + at, GetRecordNumber(i));
    at += 4;
  }
  return true;
}

}  // namespace horvane::engine
