#include "engine/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace horvane::engine {
namespace {

constexpr std::size_t kLargePagesFrom = std::size_t{4} << 20;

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

}  // namespace horvane::engine
