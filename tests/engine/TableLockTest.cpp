// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/TableLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace horvane::engine {
namespace {

using TDepths = std::pair<int, int>;  // read, write

// One thread alone: nesting in any order, depths past what the lock's word
// holds, and unlocking what is not held, which changes nothing.
TEST(TableLockTest, OneThreadNestsAndIgnoresStrayUnlocks) {
  TTableLock lock;
  lock.ReadUnlock();
  lock.WriteUnlock();
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(0, 0));

  lock.ReadLock();
  lock.WriteLock();  // the only reader may write
  lock.ReadLock();
  lock.WriteLock();
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(2, 2));
  lock.WriteUnlock();
  lock.WriteUnlock();
  lock.WriteUnlock();  // not held any more
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(2, 0));
  lock.ReadUnlock();
  lock.ReadUnlock();
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(0, 0));

  constexpr int kDeep = 70000;  // past 16 bits
  for (int i = 0; i < kDeep; ++i) lock.ReadLock();
  lock.WriteLock();
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(kDeep, 1));
  lock.WriteUnlock();
  for (int i = 0; i < kDeep; ++i) lock.ReadUnlock();
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(0, 0));
  lock.WriteLock();
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(0, 1));
  lock.WriteUnlock();
}

// A second thread arriving while one holds the lock alone: the holder keeps
// exactly its depths, both threads read at once, and the lock is free
// again for anyone once both are done.
TEST(TableLockTest, SecondReaderKeepsTheFirstOnesDepths) {
  TTableLock lock;
  lock.ReadLock();
  lock.ReadLock();
  TDepths seen{-1, -1};
  std::thread second([&] {
    lock.ReadLock();
    seen = lock.HeldByThisThread();
    lock.ReadUnlock();
  });
  second.join();
  EXPECT_EQ(seen, TDepths(1, 0));
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(2, 0));
  lock.WriteLock();  // no other reader left
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(2, 1));
  lock.WriteUnlock();
  lock.ReadUnlock();
  lock.ReadUnlock();

  std::thread writer([&] {
    lock.WriteLock();
    seen = lock.HeldByThisThread();
    lock.WriteUnlock();
  });
  writer.join();
  EXPECT_EQ(seen, TDepths(0, 1));
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(0, 0));
}

// Threads taking the lock nested in several ways (not a reader going on to
// write: two such would wait for each other, by design): a writer is never
// inside together with another thread, and nobody waits for ever.
TEST(TableLockTest, WritersAreAloneAmongThreads) {
  TTableLock lock;
  std::atomic<int> readersInside{0};
  std::atomic<int> writersInside{0};
  std::atomic<int> faults{0};
  auto worker = [&](std::uint32_t seed) {
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int i = 0; i < 4000; ++i) {
      const std::uint32_t kind = next() % 4;
      if (kind == 0) {
        lock.ReadLock();
        readersInside.fetch_add(1);
        if (writersInside.load() != 0) faults.fetch_add(1);
        readersInside.fetch_sub(1);
        lock.ReadUnlock();
      } else if (kind == 1) {
        lock.WriteLock();
        lock.ReadLock();
        if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) faults.fetch_add(1);
        writersInside.fetch_sub(1);
        lock.ReadUnlock();
        lock.WriteUnlock();
      } else if (kind == 2) {
        lock.WriteLock();
        lock.WriteLock();
        if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) faults.fetch_add(1);
        writersInside.fetch_sub(1);
        lock.WriteUnlock();
        lock.WriteUnlock();
      } else {
        lock.ReadLock();
        lock.ReadLock();
        readersInside.fetch_add(1);
        if (writersInside.load() != 0) faults.fetch_add(1);
        readersInside.fetch_sub(1);
        lock.ReadUnlock();
        lock.ReadUnlock();
      }
    }
  };
  std::vector<std::thread> threads;
  for (std::uint32_t t = 1; t <= 4; ++t) threads.emplace_back(worker, t);
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(lock.HeldByThisThread(), TDepths(0, 0));
  lock.WriteLock();
  lock.WriteUnlock();
}

}  // namespace
}  // namespace horvane::engine
