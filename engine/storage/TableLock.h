// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TTableLock: the re-entrant reader/writer lock of an open table.
//
// Reads run under the read lock, changes under the write lock. Both are
// re-entrant for the thread that holds them; a thread that holds the write
// lock may also read, and a thread whose read locks are the only ones held
// may also write. Unlocking what the thread does not hold changes nothing.
//
// Nearly always a single thread holds the lock, and taking it is then one
// compare-and-swap on a word that names that thread and its two depths.
// As soon as a second thread turns up, the holder's depths move under the
// mutex (the word becomes kShared) and every thread takes the mutex until
// nobody holds anything again; only then does the word go back to free.
// The holder changes the word by compare-and-swap only, so a move under
// the mutex can never lose one of its steps.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace horvane::engine {

class TTableLock {
 public:
  TTableLock() = default;
  TTableLock(const TTableLock&) = delete;
  TTableLock& operator=(const TTableLock&) = delete;

  void ReadLock() {
    if (!TryTake(kOneRead, kReadMask)) SharedReadLock();
  }
  void ReadUnlock() {
    if (!TryGive(kOneRead, kReadMask)) SharedReadUnlock();
  }
  void WriteLock() {
    if (!TryTake(kOneWrite, kWriteMask)) SharedWriteLock();
  }
  void WriteUnlock() {
    if (!TryGive(kOneWrite, kWriteMask)) SharedWriteUnlock();
  }

  // What the calling thread holds: read and write depth.
  std::pair<int, int> HeldByThisThread();

 private:
  // The fast path of taking one level of a lock (`one` and `mask` name the
  // read or the write depth): a free word becomes this thread's, or this
  // thread's word gains a level, in one compare-and-swap. False when the
  // shared path has to decide.
  bool TryTake(std::uint64_t one, std::uint64_t mask) {
    const std::uint64_t self = ThreadOwner();
    std::uint64_t word = word_.load(std::memory_order_relaxed);
    if (word == kFree) {
      return self != kNoOwner &&
             word_.compare_exchange_strong(word, self | one, std::memory_order_acquire);
    }
    return OwnerOf(word) == self && (word & mask) != mask &&
           word_.compare_exchange_strong(word, word + one, std::memory_order_acquire);
  }
  // Giving one level back the same way.
  bool TryGive(std::uint64_t one, std::uint64_t mask) {
    const std::uint64_t self = ThreadOwner();
    std::uint64_t word = word_.load(std::memory_order_relaxed);
    return OwnerOf(word) == self && (word & mask) != 0 &&
           word_.compare_exchange_strong(word, Settled(word - one), std::memory_order_release);
  }

  // The word: the owner's thread number in the high 32 bits (never 0),
  // write depth in bits 16..31, read depth in bits 0..15. kFree: nobody
  // holds anything; kShared: the holders are listed under the mutex.
  static constexpr std::uint64_t kFree = 0;
  static constexpr std::uint64_t kShared = 1;
  // The owner part of a thread that has no number left to fit the word
  // (after four billion threads); it never matches a word and always takes
  // the mutex.
  static constexpr std::uint64_t kNoOwner = 1;
  static constexpr std::uint64_t kOneRead = 1;
  static constexpr std::uint64_t kOneWrite = std::uint64_t{1} << 16;
  static constexpr std::uint64_t kReadMask = 0xffff;
  static constexpr std::uint64_t kWriteMask = std::uint64_t{0xffff} << 16;
  static constexpr std::uint64_t kDepthMask = kReadMask | kWriteMask;

  static std::uint64_t OwnerOf(std::uint64_t word) { return word & ~kDepthMask; }
  // A word whose depths are both zero is free.
  static std::uint64_t Settled(std::uint64_t word) {
    return (word & kDepthMask) == 0 ? kFree : word;
  }

  // The calling thread's owner part of the word: its number shifted into
  // place, or kNoOwner.
  static std::uint64_t ThreadOwner() {
    if (thread_.owner == kFree) NumberThread();
    return thread_.owner;
  }
  // The calling thread's number, never 0 and never handed out twice.
  static std::uint64_t ThreadNumber() {
    if (thread_.owner == kFree) NumberThread();
    return thread_.number;
  }
  static void NumberThread();
  struct TThread {
    std::uint64_t owner = kFree;
    std::uint64_t number = 0;
  };
  static constinit thread_local TThread thread_;

  void SharedReadLock();
  void SharedReadUnlock();
  void SharedWriteLock();
  void SharedWriteUnlock();
  // With the mutex held: makes the lists below the whole truth (the word
  // kShared), moving a single holder's depths into them.
  void TakeOver();
  // With the mutex held: frees the word again once nobody holds anything.
  void HandBack();

  std::atomic<std::uint64_t> word_{kFree};

  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t writer_ = 0;  // thread numbers
  int writeDepth_ = 0;
  // Threads holding the read lock and their depth; a short list, searched
  // in place.
  std::vector<std::pair<std::uint64_t, int>> readers_;
};

}  // namespace horvane::engine
