// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/MemoryLatency.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>

namespace horvane::bench {

namespace {

// One cache line per slot, so that every read lands on a line of its own.
constexpr std::size_t kSlotWords = 64 / sizeof(std::uint64_t);

}  // namespace

double DependentReadNanoseconds(std::size_t megabytes) {
  const std::size_t bytes = megabytes << 20;
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return 0;
  ::madvise(mapped, bytes, MADV_HUGEPAGE);
  auto* words = static_cast<std::uint64_t*>(mapped);
  const std::size_t slots = bytes / 64;

  // A single cycle through every slot in random order: no read can be
  // started before the one before it has answered.
  std::vector<std::uint32_t> order(slots);
  std::iota(order.begin(), order.end(), 0u);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  for (std::size_t i = 0; i < slots; ++i) {
    words[order[i] * kSlotWords] = order[(i + 1) % slots] * kSlotWords;
  }

  constexpr int kReads = 1 << 21;
  double best = 0;
  std::uint64_t at = 0;
  for (int round = 0; round < 3; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i) at = words[at];
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        kReads;
    best = round == 0 ? ns : std::min(best, ns);
  }
  // The chase's end keeps the loop from being optimised away.
  if (at == ~std::uint64_t{0}) std::puts("");
  ::munmap(mapped, bytes);
  return best;
}

void PrintMemoryLatency(std::ostream& out) {
  constexpr std::size_t kInCache = 1, kBeyondCache = 256;
  char line[200];
  std::snprintf(line, sizeof line,
                "\nOne read that needs the one before: %.0f ns in %zu MB, %.0f ns in %zu MB\n",
                DependentReadNanoseconds(kInCache), kInCache,
                DependentReadNanoseconds(kBeyondCache), kBeyondCache);
  out << line;
}

}  // namespace horvane::bench
