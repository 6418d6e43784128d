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

// An uninitialised block of `size` bytes (at least 1); std::bad_alloc when
// there is no memory.
TLargeBuffer AllocateLargeBuffer(std::size_t size);
// Makes `buffer` (which may be empty) `size` bytes long keeping the bytes
// both sizes share (the rest uninitialised); the block may move.
// std::bad_alloc leaves it as it was.
void ResizeLargeBuffer(TLargeBuffer& buffer, std::size_t size);

}  // namespace horvane::engine
