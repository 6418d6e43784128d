// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/TableLock.h"

namespace horvane::engine {

// Each thread starts unnumbered, with owner kFree. The first ThreadOwner or ThreadNumber call
// gives it a number.
constinit thread_local TTableLock::TThread TTableLock::thread_{};

void TTableLock::NumberThread() {
  // Relaxed order is enough because only uniqueness matters. Numbers start at 1: number 3 becomes
  // owner 3 << 32, while a number past 32 bits gets kNoOwner and always takes the mutex path.
  static std::atomic<std::uint64_t> next{1};
  const std::uint64_t number = next.fetch_add(1, std::memory_order_relaxed);
  thread_.number = number;
  thread_.owner = number <= 0xffffffffu ? number << 32 : kNoOwner;
}

void TTableLock::TakeOver() {
  // The loop swaps in kShared and leaves the previous word in word. For example, 0x2_0001_0003
  // means thread 2, write depth 1 and read depth 3, which then move into the lists.
  std::uint64_t word = word_.load(std::memory_order_acquire);
  while (word != kShared &&
         !word_.compare_exchange_weak(word, kShared, std::memory_order_acq_rel)) {
  }
  if (word == kShared || word == kFree) return;
  // A single holder: the lists are empty until now.
  const std::uint64_t number = word >> 32;
  const int reads = static_cast<int>(word & kReadMask);
  const int writes = static_cast<int>((word & kWriteMask) >> 16);
  if (reads > 0) readers_.emplace_back(number, reads);
  if (writes > 0) {
    writer_ = number;
    writeDepth_ = writes;
  }
}

void TTableLock::HandBack() {
  if (writeDepth_ == 0 && readers_.empty()) word_.store(kFree, std::memory_order_release);
}

void TTableLock::SharedReadLock() {
  const std::uint64_t self = ThreadNumber();
  std::unique_lock<std::mutex> guard(mutex_);
  for (;;) {
    TakeOver();
    // A reader waits only for another thread's write lock; this thread's own write lock lets it
    // read.
    if (writeDepth_ == 0 || writer_ == self) break;
    changed_.wait(guard);
  }
  for (auto& reader : readers_) {
    if (reader.first == self) {
      ++reader.second;
      return;
    }
  }
  readers_.emplace_back(self, 1);
}

void TTableLock::SharedReadUnlock() {
  const std::uint64_t self = ThreadNumber();
  std::lock_guard<std::mutex> guard(mutex_);
  TakeOver();
  for (auto it = readers_.begin(); it != readers_.end(); ++it) {
    if (it->first != self) continue;
    if (--it->second == 0) {
      readers_.erase(it);
      // Waiters are woken when a thread drops its last read level, which is the moment a waiting
      // writer may get in.
      changed_.notify_all();
    }
    break;
  }
  HandBack();
}

void TTableLock::SharedWriteLock() {
  const std::uint64_t self = ThreadNumber();
  std::unique_lock<std::mutex> guard(mutex_);
  for (;;) {
    TakeOver();
    // A writer proceeds when it already writes, or when no other thread reads; another thread's
    // write lock makes it wait.
    if (writeDepth_ > 0) {
      if (writer_ == self) break;
    } else {
      // Readers other than this thread keep a writer out.
      bool others = false;
      for (const auto& [thread, depth] : readers_) {
        if (thread != self && depth > 0) others = true;
      }
      if (!others) break;
    }
    changed_.wait(guard);
  }
  writer_ = self;
  ++writeDepth_;
}

void TTableLock::SharedWriteUnlock() {
  const std::uint64_t self = ThreadNumber();
  std::lock_guard<std::mutex> guard(mutex_);
  TakeOver();
  if (writeDepth_ > 0 && writer_ == self && --writeDepth_ == 0) {
    writer_ = 0;
    changed_.notify_all();
  }
  HandBack();
}

std::pair<int, int> TTableLock::HeldByThisThread() {
  const std::uint64_t self = ThreadNumber();
  const std::uint64_t owner = ThreadOwner();
  std::lock_guard<std::mutex> guard(mutex_);
  // Only TakeOver sets kShared, and it runs under the mutex held here, so the word cannot switch
  // to kShared during this read.
  const std::uint64_t word = word_.load(std::memory_order_acquire);
  if (word != kShared) {
    if (word == kFree || OwnerOf(word) != owner) return {0, 0};
    return {static_cast<int>(word & kReadMask), static_cast<int>((word & kWriteMask) >> 16)};
  }
  int reads = 0;
  for (const auto& [thread, depth] : readers_) {
    if (thread == self) reads = depth;
  }
  return {reads, writeDepth_ > 0 && writer_ == self ? writeDepth_ : 0};
}

}  // namespace horvane::engine
