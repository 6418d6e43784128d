#include "engine/BlobBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/BlobFile.h"
#include "engine/EngineError.h"

namespace horvane::engine {

TBlobBuffer::TBlobBuffer(TBlobFile& file, int fieldNo, std::int32_t recordNumber,
                         std::int32_t firstBlock, std::int32_t signature, int mode)
    : file_(file),
      fieldNo_(fieldNo),
      recordNumber_(recordNumber),
      openedFirstBlock_(firstBlock),
      firstBlock_(firstBlock),
      openedSignature_(signature),
      chainSignature_(signature),
      signature_(signature),
      mode_(mode) {}

// ---------------------------------------------------------------------------
// Contents

void TBlobBuffer::Reserve(std::int64_t capacity) {
  if (capacity <= capacity_) return;
  // Doubling keeps a blob written piece by piece linear in its size.
  const std::int64_t grown = std::max(capacity, std::min(capacity_ * 2, kMaxBlobSize));
  auto data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(grown));
  if (size_ > 0) std::memcpy(data.get(), data_.get(), static_cast<std::size_t>(size_));
  data_ = std::move(data);
  capacity_ = grown;
}

std::int64_t TBlobBuffer::GetData(std::int64_t offset, std::int64_t count,
                                  std::uint8_t* target) const {
  if (offset < 0 || count <= 0 || offset >= size_) return 0;
  const std::int64_t n = std::min(count, size_ - offset);
  std::memcpy(target, data_.get() + offset, static_cast<std::size_t>(n));
  return n;
}

void TBlobBuffer::PutData(std::int64_t offset, std::int64_t count, const std::uint8_t* source) {
  if (count <= 0 || offset < 0) return;
  const std::int64_t end = offset + count;
  if (end > size_) {
    Reserve(end);
    if (offset > size_)
      std::memset(data_.get() + size_, 0, static_cast<std::size_t>(offset - size_));
    size_ = end;
  }
  std::memcpy(data_.get() + offset, source, static_cast<std::size_t>(count));
}

bool TBlobBuffer::SetSize(std::int64_t length) {
  length = std::max<std::int64_t>(length, 0);
  if (length == size_) return false;
  if (length > size_) {
    Reserve(length);
    std::memset(data_.get() + size_, 0, static_cast<std::size_t>(length - size_));
  }
  size_ = length;
  return true;
}

// ---------------------------------------------------------------------------
// Storage

void TBlobBuffer::Read() {
  size_ = 0;
  if (firstBlock_ == 0) return;
  if (!file_.IsBlockNumber(firstBlock_)) file_.RaiseCorrupt();
  const int dataSize = file_.GetBlockBufferSize();
  TBlockRef block = file_.GetBlock(firstBlock_, file_.ReadAheadCount());
  if (block->Signature != chainSignature_) {
    RaiseEngineError(kRecordChanged, {file_.TableName()});
  }
  // A length the file could not hold is damage, not a blob to allocate
  // memory for. Blocks not yet flushed count, but past the bytes the file
  // really has the buffer grows only with the data that arrives.
  const std::int64_t length = block->BlobLength;
  if (length < 0 || length > static_cast<std::int64_t>(file_.GetPhysicalBlocksUsed()) * dataSize) {
    file_.RaiseCorrupt();
  }
  const std::int64_t stored = (file_.GetSize() - TBlobHeader::kSize) / file_.GetBlockSize();
  Reserve(std::min(length, std::max<std::int64_t>(stored, 1) * dataSize));
  std::int64_t got = 0;
  try {
    for (;;) {
      if (block->Signature != chainSignature_) {
        RaiseEngineError(kRecordChanged, {file_.TableName()});
      }
      if (block->UseCount > 1) file_.RaiseCorrupt();
      const int want = static_cast<int>(std::min<std::int64_t>(dataSize, length - got));
      Reserve(got + want);
      const int n = block->GetBlockData(0, want, data_.get() + got);
      got += n;
      size_ = got;  // what Reserve carries over when it grows the buffer
      // Every pass delivers a full block or ends, so a cyclic chain cannot
      // keep the loop going past the blob's length.
      if (n < want || got == length || block->NextBlock == 0) break;
      const std::int32_t next = block->NextBlock;
      if (!file_.IsBlockNumber(next)) file_.RaiseCorrupt();
      const std::int64_t missing = (length - got + dataSize - 1) / dataSize;
      block = file_.GetBlock(next, static_cast<int>(std::min<std::int64_t>(missing, 1 << 20)));
    }
    if (got < length) RaiseEngineError(kEndOfBlob, {file_.TableName()});
  } catch (...) {
    size_ = 0;
    throw;
  }
  size_ = length;
}

void TBlobBuffer::Write() {
  if (size_ == 0) {
    Remove();
    modified_ = false;
    return;
  }
  if (size_ > kMaxBlobSize) RaiseEngineError(kInvalidBlobLength, {file_.TableName()});
  const int dataSize = file_.GetBlockBufferSize();
  const std::int64_t needed = (size_ + dataSize - 1) / dataSize;
  // Checks first: the old chain must be whole, and the blocks that the new
  // contents need beyond it must be there to take.
  const std::vector<std::int32_t> oldChain = file_.CollectChain(firstBlock_, chainSignature_);
  const std::int64_t reused = std::min<std::int64_t>(needed, std::ssize(oldChain));
  file_.CheckFreeBlocks(needed - reused);

  TBlockRef current;
  std::int32_t first = 0;
  std::int64_t written = 0;
  for (std::int64_t i = 0; i < needed; ++i) {
    TBlockRef block;
    if (i < reused) {
      const std::int64_t left = needed - i;
      block = file_.GetBlock(oldChain[static_cast<std::size_t>(i)],
                             static_cast<int>(std::min<std::int64_t>(left, 1 << 20)));
    } else {
      block = file_.GetNextFreeBlock();
    }
    if (i == 0) {
      first = block->BlockNumber();
      block->BlobLength = static_cast<std::int32_t>(size_);
    } else {
      current->NextBlock = block->BlockNumber();
      current->Dirty = true;
      block->PrevBlock = current->BlockNumber();
      block->BlobLength = 0;
    }
    block->Signature = signature_;
    const int n = static_cast<int>(std::min<std::int64_t>(dataSize, size_ - written));
    block->PutBlockData(0, n, data_.get() + written);
    // A reused block may still hold bytes of the old contents past the new
    // end; stored blocks keep the unused part zero.
    if (n < dataSize) block->TruncateBlockData(n);
    block->Dirty = true;
    written += n;
    current = std::move(block);
  }
  if (written < size_) RaiseEngineError(kEndOfBlob, {file_.TableName()});
  if (reused < std::ssize(oldChain)) {
    current->NextBlock = 0;
    current->Dirty = true;
    current.Release();
    file_.FreeBlocks(std::span(oldChain).subspan(static_cast<std::size_t>(reused)));
  }
  firstBlock_ = first;
  chainSignature_ = signature_;
  modified_ = false;
}

void TBlobBuffer::Remove() {
  file_.FreeBlobBlocks(firstBlock_, false, chainSignature_);
  chainSignature_ = signature_;
}

}  // namespace horvane::engine
