// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/BlobBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/BlobFile.h"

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
  ResizeLargeBuffer(data_, static_cast<std::size_t>(grown), static_cast<std::size_t>(size_));
  capacity_ = grown;
}

std::int64_t TBlobBuffer::GetData(std::int64_t offset, std::int64_t count,
                                  std::uint8_t* target) const {
  if (spent_) RaiseEngineError(kBlobBuffersCorrupt, {file_.TableName()});
  if (offset < 0 || count <= 0 || offset >= size_) return 0;
  const std::int64_t n = std::min(count, size_ - offset);
  std::memcpy(target, data_.get() + offset, static_cast<std::size_t>(n));
  return n;
}

void TBlobBuffer::PutData(std::int64_t offset, std::int64_t count, const std::uint8_t* source) {
  if (spent_) RaiseEngineError(kBlobBuffersCorrupt, {file_.TableName()});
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
  if (spent_) RaiseEngineError(kBlobBuffersCorrupt, {file_.TableName()});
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

template <typename Begin, typename Take>
void TBlobBuffer::Walk(Begin&& begin, Take&& deliver) {
  if (!file_.IsBlockNumber(firstBlock_)) file_.RaiseCorrupt();
  const int dataSize = file_.GetBlockBufferSize();
  TBlockRef block = file_.GetBlock(firstBlock_, file_.ReadAheadCount());
  if (block->Signature != chainSignature_) {
    RaiseEngineError(kRecordChanged, {file_.TableName()});
  }
  // A length the file could not hold is damage, not a blob to allocate
  // memory for.
  const std::int64_t length = block->BlobLength;
  if (length < 0 || length > static_cast<std::int64_t>(file_.GetPhysicalBlocksUsed()) * dataSize) {
    file_.RaiseCorrupt();
  }
  begin(length);
  std::int64_t got = 0;
  // Takes a block's share of the contents; false when the blob ends with it.
  const auto take = [&](std::uint16_t usedCount, std::int32_t nextBlock, const std::uint8_t* data) {
    const int want = static_cast<int>(std::min<std::int64_t>(dataSize, length - got));
    // A damaged used count must not reach past the data area.
    const int n = std::clamp(std::min<int>(usedCount, dataSize), 0, want);
    deliver(got, data, n, want);
    got += n;
    // Every pass delivers a full block or ends, so a cyclic chain cannot
    // keep the loop going past the blob's length.
    return !(n < want || got == length || nextBlock == 0);
  };
  const auto checkNext = [&](std::int32_t next) {
    if (!file_.IsBlockNumber(next)) file_.RaiseCorrupt();
  };
  // A long chain of consecutive blocks is read past the cache, in large
  // runs, when that reads exactly what fetching block by block would.
  const std::int64_t blocks = (length + dataSize - 1) / dataSize;
  const bool uncached =
      blocks > 2 * std::int64_t{file_.ReadAheadCount()} && file_.CanReadUncached();
  std::vector<std::uint8_t> run;
  for (;;) {
    if (block->Signature != chainSignature_) {
      RaiseEngineError(kRecordChanged, {file_.TableName()});
    }
    if (block->UseCount > 1) file_.RaiseCorrupt();
    if (!take(block->UsedCount, block->NextBlock, block->Data())) break;
    std::int32_t next = block->NextBlock;
    checkNext(next);
    bool ended = false;
    while (uncached && !ended) {
      const std::int64_t missing = (length - got + dataSize - 1) / dataSize;
      const std::int64_t count =
          file_.ReadUncached(next, std::min<std::int64_t>(missing, 16384), run);
      if (count == 0) break;
      const int blockSize = file_.GetBlockSize();
      std::int64_t i = 0;
      for (; i < count; ++i) {
        const std::uint8_t* raw = run.data() + i * blockSize;
        if (LoadI32(raw + 10) != chainSignature_) {
          RaiseEngineError(kRecordChanged, {file_.TableName()});
        }
        const std::int32_t after = LoadI32(raw + 4);
        if (!take(LoadU16(raw + 8), after, raw + TBlock::kHeaderSize)) {
          ended = true;
          break;
        }
        checkNext(after);
        const bool consecutive = after == next + 1;
        next = after;
        if (!consecutive) break;
      }
      if (!ended && i == count) continue;  // the run was used up
      if (!ended) break;                   // the chain leaves the run: fetch as usual
    }
    if (ended) break;
    const std::int64_t missing = (length - got + dataSize - 1) / dataSize;
    block = file_.GetBlock(next, static_cast<int>(std::min<std::int64_t>(missing, 1 << 20)));
  }
  if (got < length) RaiseEngineError(kEndOfBlob, {file_.TableName()});
}

void TBlobBuffer::Read() {
  size_ = 0;
  if (firstBlock_ == 0) return;
  std::int64_t length = 0;
  try {
    Walk(
        [&](std::int64_t blobLength) {
          length = blobLength;
          // Blocks not yet flushed count, but past the bytes the file really
          // has the buffer grows only with the data that arrives.
          const std::int64_t stored =
              (file_.GetSize() - TBlobHeader::kSize) / file_.GetBlockSize();
          Reserve(std::min(length, std::max<std::int64_t>(stored, 1) * file_.GetBlockBufferSize()));
        },
        [&](std::int64_t at, const std::uint8_t* data, int n, int want) {
          Reserve(at + want);
          if (n > 0) std::memcpy(data_.get() + at, data, static_cast<std::size_t>(n));
          size_ = at + n;  // what Reserve carries over when it grows the buffer
        });
  } catch (...) {
    size_ = 0;
    throw;
  }
  size_ = length;
}

void TBlobBuffer::Send(
    const std::function<void(std::int64_t length)>& begin,
    const std::function<void(std::int64_t at, const std::uint8_t* bytes, int count)>& put) {
  if (firstBlock_ == 0) {
    begin(0);
    return;
  }
  Walk(begin, [&](std::int64_t at, const std::uint8_t* data, int n, int) {
    if (n > 0) put(at, data, n);
  });
}

void TBlobBuffer::Write() {
  if (spent_) RaiseEngineError(kBlobBuffersCorrupt, {file_.TableName()});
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
  // A long run of new blocks at the end of the file is formatted straight
  // into the file instead of passing through the block cache one by one.
  const bool direct = file_.CanAppendDirectly(needed - reused);
  const std::int64_t oneByOne = direct ? reused : needed;
  for (std::int64_t i = 0; i < oneByOne; ++i) {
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
  if (direct) {
    const std::int32_t previous = current ? current->BlockNumber() : 0;
    // The block before the run links to it before it is flushed with the
    // rest of the cache.
    if (current) {
      current->NextBlock = file_.GetPhysicalBlocksUsed() + 1;
      current->Dirty = true;
      current.Release();
    }
    // Contents that go whole into one run of new blocks can be given back
    // as the run reaches the file; from the first page given back they
    // are spent, whatever happens to the rest of the write.
    std::function<void(std::int64_t, std::int64_t)> givenBack;
    if (giveBack_ && written == 0) {
      givenBack = [this](std::int64_t from, std::int64_t to) {
        spent_ = true;
        GiveBackPages(data_.get(), static_cast<std::size_t>(from), static_cast<std::size_t>(to));
      };
    }
    const std::int32_t run =
        file_.AppendChain(previous, signature_, static_cast<std::int32_t>(size_),
                          data_.get() + written, size_ - written, needed - reused, givenBack);
    if (previous == 0) first = run;
    written = size_;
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
  if (spent_) {
    data_.reset();
    size_ = capacity_ = 0;
  }
}

void TBlobBuffer::Remove() {
  file_.FreeBlobBlocks(firstBlock_, false, chainSignature_);
  chainSignature_ = signature_;
}

}  // namespace horvane::engine
