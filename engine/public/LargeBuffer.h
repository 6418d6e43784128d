// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Heap blocks for buffers of many megabytes: table images and the contents
// of large blobs. They are asked for whole and filled at once, so the
// memory they get is left uncleared, and blocks from a few megabytes up ask
// the system for large pages: a document of a hundred megabytes would
// otherwise take tens of thousands of page faults on its way through.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace horvane::engine {

struct TLargeBufferFree {
  void operator()(std::uint8_t* block) const { std::free(block); }
};
using TLargeBuffer = std::unique_ptr<std::uint8_t[], TLargeBufferFree>;

// malloc for a block that may be large: the same block, with large pages
// asked for when it is; std::bad_alloc when there is no memory. Released
// with free.
void* AllocateLargeBlock(std::size_t size);

// The same for standard containers of bytes that grow large.
template <typename T>
struct TLargePageAllocator {
  using value_type = T;
  TLargePageAllocator() = default;
  template <typename U>
  TLargePageAllocator(const TLargePageAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateLargeBlock(n * sizeof(T))); }
  void deallocate(T* block, std::size_t) { std::free(block); }
  template <typename U>
  bool operator==(const TLargePageAllocator<U>&) const {
    return true;
  }
};

// Gives the whole pages inside bytes [from, to) of `block` (from
// AllocateLargeBlock) back to the system: the block stays its owner's and
// is freed as before, but those bytes read as zero from then on. For a
// large block whose bytes have gone elsewhere and will not be read again.
void GiveBackPages(std::uint8_t* block, std::size_t from, std::size_t to);

// An uninitialised block of `size` bytes (at least 1); std::bad_alloc when
// there is no memory.
TLargeBuffer AllocateLargeBuffer(std::size_t size);
// Makes `buffer` (which may be empty) `size` bytes long keeping its first
// `keep` bytes (the rest uninitialised); the block moves. std::bad_alloc
// leaves it as it was.
void ResizeLargeBuffer(TLargeBuffer& buffer, std::size_t size, std::size_t keep);

// Blocks of whole large pages (kLargePageSize bytes each, aligned to it),
// mapped straight from the system: they come zero, and a block filled bit by
// bit over a long time (a memory file growing) is mapped one large page at
// a time instead of page fault by page fault. Where the system gives no
// large pages they work the same with small ones. nullptr when there is no
// memory.
inline constexpr std::size_t kLargePageSize = std::size_t{2} << 20;
std::uint8_t* MapZeroPages(std::size_t size);
// Gives back a block from MapZeroPages with its size.
void UnmapPages(std::uint8_t* block, std::size_t size);
// Bytes held in such blocks by the whole process (they are not on the
// heap, so heap statistics miss them).
std::size_t MappedPageBytes();

}  // namespace horvane::engine
