// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace horvane::engine {
namespace {

constexpr std::size_t kLargePagesFrom = std::size_t{4} << 20;

std::atomic<std::size_t> mappedPageBytes{0};

// Asks for large pages over the whole pages of the block. Only advice: where
// the system has none to give, the block works the same with small pages.
void AdviseLargePages(std::uint8_t* block, std::size_t size) {
  if (size < kLargePagesFrom) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) / page * page;
  if (end > start) {
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
}

}  // namespace

void* AllocateLargeBlock(std::size_t size) {
  auto* block = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (block == nullptr) throw std::bad_alloc();
  AdviseLargePages(block, size);
  return block;
}

void GiveBackPages(std::uint8_t* block, std::size_t from, std::size_t to) {
  if (block == nullptr || to <= from) return;
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + from + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(block) + to) / page * page;
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

TLargeBuffer AllocateLargeBuffer(std::size_t size) {
  return TLargeBuffer(static_cast<std::uint8_t*>(AllocateLargeBlock(size)));
}

void ResizeLargeBuffer(TLargeBuffer& buffer, std::size_t size, std::size_t keep) {
  // A fresh block rather than realloc, which would copy into memory that
  // was not given the large-page advice.
  TLargeBuffer fresh = AllocateLargeBuffer(size);
  if (keep > 0 && buffer) std::memcpy(fresh.get(), buffer.get(), std::min(keep, size));
  buffer = std::move(fresh);
}

std::uint8_t* MapZeroPages(std::size_t size) {
  size = (size + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
  if (size == 0) size = kLargePageSize;
  // Asks for one large page more and cuts the ends off, so that the block
  // starts on a large-page boundary.
  const std::size_t span = size + kLargePageSize;
  void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const auto aligned = (start + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
  if (aligned > start) ::munmap(mapped, aligned - start);
  const std::uintptr_t tail = start + span - (aligned + size);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  mappedPageBytes.fetch_add(size, std::memory_order_relaxed);
  return reinterpret_cast<std::uint8_t*>(aligned);
}

void UnmapPages(std::uint8_t* block, std::size_t size) {
  if (block == nullptr) return;
  size = (size + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
  if (size == 0) size = kLargePageSize;
  ::munmap(block, size);
  mappedPageBytes.fetch_sub(size, std::memory_order_relaxed);
}

std::size_t MappedPageBytes() {
  return mappedPageBytes.load(std::memory_order_relaxed);
}

}  // namespace horvane::engine
