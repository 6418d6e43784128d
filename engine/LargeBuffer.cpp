#include "engine/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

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

TLargeBuffer AllocateLargeBuffer(std::size_t size) {
  auto* block = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (block == nullptr) throw std::bad_alloc();
  AdviseLargePages(block, size);
  return TLargeBuffer(block);
}

void ResizeLargeBuffer(TLargeBuffer& buffer, std::size_t size) {
  // Large blocks are mapped: growing one moves its pages instead of
  // copying them.
  auto* block = static_cast<std::uint8_t*>(std::realloc(buffer.get(), size == 0 ? 1 : size));
  if (block == nullptr) throw std::bad_alloc();
  (void)buffer.release();
  buffer.reset(block);
  AdviseLargePages(block, size);
}

}  // namespace horvane::engine
