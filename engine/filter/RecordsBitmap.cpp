// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/RecordsBitmap.h"

#include <bit>

namespace horvane::engine {

namespace {

// Record 1 maps to word 0 bit 0, record 32 to word 0 bit 31, and record 33 to word 1 bit 0.
// Callers must pass recordNo >= 1.
std::size_t WordOf(std::int32_t recordNo) {
  return static_cast<std::size_t>(recordNo - 1) / 32;
}
std::uint32_t MaskOf(std::int32_t recordNo) {
  return 1u << ((recordNo - 1) % 32);
}

// Without a population-count instruction in the target, std::popcount is a
// call into the runtime library per word; filter bitmaps are counted whole
// on every evaluation, and most of their words are zero.
int CountBits(std::uint32_t word) {
  if (word == 0) return 0;
  // The word is summed first in 2-bit fields, then in 4-bit fields, then per byte. Multiplying by
  // 0x01010101 adds the four byte counts into the top byte, which the shift returns.
  word = word - ((word >> 1) & 0x55555555u);
  word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
  return static_cast<int>((((word + (word >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// Calls `visit(index, word)` for every word with a bit set. A filter that
// lets few records pass leaves long runs of zero words, skipped a block at
// a time.
template <typename Visit>
void ForEachNonZeroWord(const std::vector<std::uint32_t>& words, Visit&& visit) {
  // Eight words are ORed together to test a whole block at once. Words after the last full block
  // are tested one by one. For example, 20 words give blocks 0–7 and 8–15, then words 16–19
  // singly.
  constexpr std::size_t kBlock = 8;
  const std::size_t size = words.size();
  std::size_t i = 0;
  for (; i + kBlock <= size; i += kBlock) {
    std::uint32_t any = 0;
    for (std::size_t k = 0; k < kBlock; ++k) any |= words[i + k];
    if (any == 0) continue;
    for (std::size_t k = 0; k < kBlock; ++k) {
      if (words[i + k] != 0) visit(i + k, words[i + k]);
    }
  }
  for (; i < size; ++i) {
    if (words[i] != 0) visit(i, words[i]);
  }
}

}  // namespace

// A negative size becomes 0. resize keeps the existing words and fills new ones with zero.
// TrimTail then clears bits that fall beyond a smaller size: shrinking from 40 to 35 keeps only
// records 33–35 in word 1.
void TRecordsBitmap::SetSize(std::int32_t bitCount) {
  if (bitCount < 0) bitCount = 0;
  size_ = bitCount;
  words_.resize((static_cast<std::size_t>(bitCount) + 31) / 32, 0);
  TrimTail();
}

void TRecordsBitmap::TrimTail() {
  // When the size is a multiple of 32, the last word is fully used and nothing is cleared, so the
  // shift count here always stays in 1..31.
  if (size_ % 32 != 0 && !words_.empty()) words_.back() &= (1u << (size_ % 32)) - 1;
}

void TRecordsBitmap::Set(std::int32_t recordNo) {
  if (recordNo >= 1 && recordNo <= size_) words_[WordOf(recordNo)] |= MaskOf(recordNo);
}

void TRecordsBitmap::Clear(std::int32_t recordNo) {
  if (recordNo >= 1 && recordNo <= size_) words_[WordOf(recordNo)] &= ~MaskOf(recordNo);
}

bool TRecordsBitmap::Test(std::int32_t recordNo) const {
  return recordNo >= 1 && recordNo <= size_ && (words_[WordOf(recordNo)] & MaskOf(recordNo)) != 0;
}


// Counts whole words; this is exact only because TrimTail keeps the bits past size_ clear.
std::int32_t TRecordsBitmap::CountSet() const {
  std::int32_t count = 0;
  ForEachNonZeroWord(words_, [&](std::size_t, std::uint32_t word) { count += CountBits(word); });
  return count;
}

// For record 35 this counts all of word 0 plus the bits of records 33 and 34 in word 1, selected
// by MaskOf(35) - 1.
std::int32_t TRecordsBitmap::CountSetBefore(std::int32_t recordNo) const {
  if (recordNo <= 1) return 0;
  if (recordNo > size_) return CountSet();
  const std::size_t word = WordOf(recordNo);
  std::int32_t count = 0;
  for (std::size_t i = 0; i < word; ++i) count += CountBits(words_[i]);
  return count + CountBits(words_[word] & (MaskOf(recordNo) - 1));
}

// `n` counts down once per set bit found, so an n of 1 or less returns the first one. With records
// 3 and 40 set, FindNext(0, 2) counts 3 in word 0, jumps to record 33, and returns 40. A negative
// start counts as 0.
std::int32_t TRecordsBitmap::FindNext(std::int32_t recordNo, std::int32_t n) const {
  if (recordNo < 0) recordNo = 0;
  std::int32_t next = recordNo + 1;
  while (next <= size_) {
    const std::size_t word = WordOf(next);
    // The bits of this word from `next` on.
    std::uint32_t bits = words_[word] & ~(MaskOf(next) - 1);
    while (bits != 0) {
      // countr_zero gives the lowest remaining bit, and bits &= bits - 1 removes it for the next
      // round.
      const std::int32_t found = static_cast<std::int32_t>(word * 32) + std::countr_zero(bits) + 1;
      if (--n <= 0) return found;
      bits &= bits - 1;
    }
    next = static_cast<std::int32_t>((word + 1) * 32) + 1;
  }
  return 0;
}

// The start is clamped to Size() + 1, so the search begins no later than the last record. Within a
// word, bits at or below `prior` are kept (for prior 35, records 33–35) and taken from the highest
// down. `prior` then moves to the last record of the previous word.
std::int32_t TRecordsBitmap::FindPrior(std::int32_t recordNo, std::int32_t n) const {
  if (recordNo > size_ + 1) recordNo = size_ + 1;
  std::int32_t prior = recordNo - 1;
  while (prior >= 1) {
    const std::size_t word = WordOf(prior);
    // The bits of this word up to and including `prior`.
    const std::uint32_t upTo = MaskOf(prior);
    std::uint32_t bits = words_[word] & (upTo | (upTo - 1));
    while (bits != 0) {
      const int top = 31 - std::countl_zero(bits);
      if (--n <= 0) return static_cast<std::int32_t>(word * 32) + top + 1;
      bits &= ~(1u << top);
    }
    prior = static_cast<std::int32_t>(word * 32);
  }
  return 0;
}

// Appends without clearing `out` first.
void TRecordsBitmap::ListSet(std::vector<std::int32_t>& out) const {
  ForEachNonZeroWord(words_, [&](std::size_t index, std::uint32_t word) {
    for (std::uint32_t bits = word; bits != 0; bits &= bits - 1) {
      out.push_back(static_cast<std::int32_t>(index * 32) + std::countr_zero(bits) + 1);
    }
  });
}

// Other's missing words clear this bitmap's words. AND cannot set a bit, so no trim is needed.
void TRecordsBitmap::And(const TRecordsBitmap& other) {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    words_[i] &= i < other.words_.size() ? other.words_[i] : 0;
  }
}

// Words beyond other's length stay unchanged. A longer other may set bits past size_ in the last
// word, which TrimTail clears.
void TRecordsBitmap::Or(const TRecordsBitmap& other) {
  for (std::size_t i = 0; i < words_.size() && i < other.words_.size(); ++i) {
    words_[i] |= other.words_[i];
  }
  TrimTail();
}

void TRecordsBitmap::Xor(const TRecordsBitmap& other) {
  for (std::size_t i = 0; i < words_.size() && i < other.words_.size(); ++i) {
    words_[i] ^= other.words_[i];
  }
  TrimTail();
}

// Negation sets the padding bits, so the tail must be trimmed.
void TRecordsBitmap::Not() {
  for (std::uint32_t& word : words_) word = ~word;
  TrimTail();
}

void TRecordsBitmap::SetAll() {
  for (std::uint32_t& word : words_) word = ~0u;
  TrimTail();
}

void TRecordsBitmap::ClearAll() {
  for (std::uint32_t& word : words_) word = 0;
}

// The size is taken together with the words, so the tail rule still holds afterwards.
void TRecordsBitmap::Assign(const TRecordsBitmap& other) {
  words_ = other.words_;
  size_ = other.size_;
}

}  // namespace horvane::engine
