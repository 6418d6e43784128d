// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TRecordsBitmap: one bit per physical record number.
//
// Record n is bit (n - 1) mod 32 of 32-bit word (n - 1) div 32. Record
// numbers outside 1..Size() read as clear and are ignored by Set and Clear,
// so a caller holding a stale size can never write past the words. Bits
// beyond Size() in the last word are kept clear, which lets counting and
// the logical operations work on whole words.

#include <cstdint>
#include <vector>

namespace horvane::engine {

class TRecordsBitmap {
 public:
  // Keeps the bits of records that remain; new records start clear.
  void SetSize(std::int32_t bitCount);
  std::int32_t Size() const { return size_; }

  void Set(std::int32_t recordNo);
  void Clear(std::int32_t recordNo);
  bool Test(std::int32_t recordNo) const;

  std::int32_t CountSet() const;
  // Set bits among records 1..recordNo - 1.
  std::int32_t CountSetBefore(std::int32_t recordNo) const;
  // The n-th set record after (before) `recordNo`; 0 when there is none.
  // FindNext(0, 1) is the first set record, FindPrior(Size() + 1, 1) the
  // last.
  std::int32_t FindNext(std::int32_t recordNo, std::int32_t n = 1) const;
  std::int32_t FindPrior(std::int32_t recordNo, std::int32_t n = 1) const;
  // Appends every set record, in ascending order.
  void ListSet(std::vector<std::int32_t>& out) const;

  // Bitwise with another bitmap over this bitmap's size (missing bits of
  // the other count as clear).
  void And(const TRecordsBitmap& other);
  void Or(const TRecordsBitmap& other);
  void Xor(const TRecordsBitmap& other);
  void Not();
  void SetAll();
  void ClearAll();
  void Assign(const TRecordsBitmap& other);

 private:
  void TrimTail();

  std::vector<std::uint32_t> words_;
  std::int32_t size_ = 0;
};

}  // namespace horvane::engine
