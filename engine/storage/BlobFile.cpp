// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/BlobFile.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"

namespace horvane::engine {

// ---------------------------------------------------------------------------
// TBlobHeader

void TBlobHeader::Encode(std::uint8_t* bytes) const {
  // Bytes 4 to 7 and everything from 18 up to kSize stay zero from this memset, so the full
  // 512-byte image is always defined.
  std::memset(bytes, 0, kSize);
  StoreI32(bytes + 0, LastUpdateStamp);
  bytes[8] = VersionNum;
  StoreI32(bytes + 9, NextFreeBlockNumber);
  StoreI32(bytes + 13, NextBlockNumber);
  bytes[17] = HeaderChanged;
}

TBlobHeader TBlobHeader::Decode(const std::uint8_t* bytes) {
  TBlobHeader header;
  header.LastUpdateStamp = LoadI32(bytes + 0);
  header.VersionNum = bytes[8];
  header.NextFreeBlockNumber = LoadI32(bytes + 9);
  header.NextBlockNumber = LoadI32(bytes + 13);
  header.HeaderChanged = bytes[17];
  return header;
}

// ---------------------------------------------------------------------------
// TBlock

TBlock::TBlock(TBlobFile& file, int dataSize)
    : file_(file), data_(static_cast<std::size_t>(dataSize)) {}

// Offsets match the 18-byte block header in BlobFile.h. The data area is copied in full, used or
// not, so data_ must already be DataSize() bytes long.
void TBlock::Read(const std::uint8_t* source) {
  PrevBlock = LoadI32(source + 0);
  NextBlock = LoadI32(source + 4);
  UsedCount = LoadU16(source + 8);
  Signature = LoadI32(source + 10);
  BlobLength = LoadI32(source + 14);
  std::memcpy(data_.data(), source + kHeaderSize, data_.size());
}

void TBlock::Write(std::uint8_t* target) const {
  StoreI32(target + 0, PrevBlock);
  StoreI32(target + 4, NextBlock);
  StoreU16(target + 8, UsedCount);
  StoreI32(target + 10, Signature);
  StoreI32(target + 14, BlobLength);
  std::memcpy(target + kHeaderSize, data_.data(), data_.size());
}

// A block taken from the free chain or appended starts from this state. Zeroing the data keeps the
// rule that bytes past the used count are zero.
void TBlock::Initialize() {
  PrevBlock = NextBlock = Signature = BlobLength = 0;
  UsedCount = 0;
  std::fill(data_.begin(), data_.end(), std::uint8_t{0});
}

// Returns fewer bytes than asked when the used count ends first. With UsedCount 100, offset 90 and
// count 20, n is clamp(10, 0, 20) = 10. An offset at or past the used count gives 0 and copies
// nothing.
int TBlock::GetBlockData(int offset, int count, std::uint8_t* target) const {
  if (offset < 0 || count < 0 || offset + count > DataSize()) {
    RaiseEngineError(kInvalidBlobLength, {file_.TableName()});
  }
  // A damaged used count must not reach past the data area.
  const int used = std::min<int>(UsedCount, DataSize());
  const int n = std::clamp(used - offset, 0, count);
  if (n > 0) std::memcpy(target, data_.data() + offset, static_cast<std::size_t>(n));
  return n;
}

// The used count becomes offset + count even when that is smaller than before. Writing 10 bytes at
// offset 0 into a block using 100 leaves UsedCount 10, though bytes 10 to 99 are not zeroed here.
void TBlock::PutBlockData(int offset, int count, const std::uint8_t* source) {
  if (offset < 0 || count < 0 || offset + count > DataSize()) {
    RaiseEngineError(kInvalidBlobLength, {file_.TableName()});
  }
  if (count > 0) std::memcpy(data_.data() + offset, source, static_cast<std::size_t>(count));
  UsedCount = static_cast<std::uint16_t>(offset + count);
}

// Zeroing from length to the end keeps bytes past the used count zero, as the file layout
// requires.
void TBlock::TruncateBlockData(int length) {
  if (length < 0 || length > DataSize()) {
    RaiseEngineError(kInvalidBlobLength, {file_.TableName()});
  }
  UsedCount = static_cast<std::uint16_t>(length);
  std::fill(data_.begin() + length, data_.end(), std::uint8_t{0});
}

// ---------------------------------------------------------------------------
// TBlockRef

TBlockRef& TBlockRef::operator=(TBlockRef&& other) noexcept {
  // Release comes first, so the block this reference held gets its use count lowered before the
  // other block is taken over; the source is emptied so its destructor releases nothing.
  if (this != &other) {
    Release();
    file_ = other.file_;
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

// Safe to call twice: the second call finds block_ null and does nothing.
void TBlockRef::Release() {
  if (block_ != nullptr) file_->PutBlock(block_);
  block_ = nullptr;
}

// ---------------------------------------------------------------------------
// TBlobFile: header

TBlobFile::TBlobFile(std::string fileName, bool inMemory, bool exclusive, bool readOnly,
                     bool deleteOnClose)
    : TFileHandler(std::move(fileName), inMemory, exclusive, readOnly, deleteOnClose) {
  // Sizes the cache for the default block size until SetBlockSize or OpenFile sizes it again.
  SizeCache();
}

TBlobFile::~TBlobFile() = default;

void TBlobFile::RaiseCorrupt() const {
  RaiseEngineError(kBlobBuffersCorrupt, {TableName()});
}

// A change of size drops the cache, because every cached block's data area was sized for the old
// block size.
void TBlobFile::SetBlockSize(std::int32_t stored) {
  if (!IsValidBlockSize(stored)) RaiseEngineError(kHeaderCorrupt, {TableName()});
  const int size = EffectiveBlockSize(stored);
  if (size != blockSize_) FreeBlockBuffers();
  blockSize_ = size;
  SizeCache();
}

void TBlobFile::SizeCache() {
  // With 512-byte blocks this gives capacity 64 and read-ahead 32. With 64-byte blocks it gives
  // 512 and 256. At the largest size, 32768 / 65553 is 0, so both are raised to 1.
  cacheCapacity_ = std::max(1, std::min(32768 / blockSize_, 8192));
  readAhead_ = std::max(1, 16384 / blockSize_);
}

void TBlobFile::ResetHeader() {
  header_ = TBlobHeader{};
  headerChanged_ = true;
}

void TBlobFile::CreateFile() {
  // Cached blocks of the previous file are dropped before creating, so none of them can be flushed
  // into the new file.
  FreeBlockBuffers();
  TFileHandler::CreateFile();
  ResetHeader();
  SizeCache();
}

void TBlobFile::OpenFile() {
  TFileHandler::OpenFile();
  // If the header cannot be read, the file is closed again before the error goes on, so a failed
  // open leaves no open handle.
  try {
    ReadHeader();
  } catch (...) {
    TFileHandler::CloseFile();
    throw;
  }
  SizeCache();
}

void TBlobFile::CloseFile() {
  FreeBlockBuffers();
  TFileHandler::CloseFile();
}

void TBlobFile::ReadHeader() {
  std::uint8_t bytes[TBlobHeader::kSize];
  ReadAt(0, bytes, TBlobHeader::kSize);
  header_ = TBlobHeader::Decode(bytes);
  headerChanged_ = false;
}

// The stamp rises before encoding, so any other reader's CheckForChanges sees a different stamp.
// When forced with no change, HeaderChanged is stored as 0.
bool TBlobFile::WriteHeader(bool force) {
  if (!force && !headerChanged_) return false;
  ++header_.LastUpdateStamp;
  header_.HeaderChanged = headerChanged_ ? 1 : 0;
  std::uint8_t bytes[TBlobHeader::kSize];
  header_.Encode(bytes);
  WriteAt(0, bytes, TBlobHeader::kSize);
  headerChanged_ = false;
  return true;
}

void TBlobFile::UpdateHeaderStamp() {
  ++header_.LastUpdateStamp;
  headerChanged_ = true;
}

void TBlobFile::ClearHeader() {
  // The cached blocks refer to blocks that the truncation removes, so they are dropped without
  // being written.
  FreeBlockBuffers();
  {
    TFileHandlerLock lock(*this);
    Seek(TBlobHeader::kSize);
    Write(nullptr, 0);
  }
  // NextBlockNumber 1 means no blocks, and free head 0 means an empty free chain; VersionNum is
  // kept.
  header_.LastUpdateStamp = 0;
  header_.NextFreeBlockNumber = 0;
  header_.NextBlockNumber = 1;
  headerChanged_ = true;
}

void TBlobFile::CheckHeaderVersion() const {
  if (header_.VersionNum != TBlobHeader::kVersion) RaiseEngineError(kWrongVersion, {TableName()});
}

void TBlobFile::CheckHeader() const {
  CheckHeaderOf(header_, TableName());
}

void TBlobFile::CheckHeaderOf(const TBlobHeader& header, const std::string& tableName) {
  if (header.VersionNum != TBlobHeader::kVersion) RaiseEngineError(kWrongVersion, {tableName});
  // Every block computation assumes at least the empty file's count.
  if (header.NextBlockNumber < 1 || header.NextBlockNumber > kMaxBlockNumber + 1) {
    RaiseEngineError(kHeaderCorrupt, {tableName});
  }
  // The head must be 0 or a block already in the file. NextBlockNumber 1 allows only head 0.
  const std::int32_t head = header.NextFreeBlockNumber;
  if (head < 0 || head >= header.NextBlockNumber) RaiseEngineError(kHeaderCorrupt, {tableName});
}

bool TBlobFile::CheckForChanges() {
  std::uint8_t bytes[TBlobHeader::kSize];
  ReadAt(0, bytes, TBlobHeader::kSize);
  const TBlobHeader stored = TBlobHeader::Decode(bytes);
  // Equal stamps mean nobody else wrote the header since it was last read or written here.
  if (stored.LastUpdateStamp == header_.LastUpdateStamp) return false;
  header_ = stored;
  headerChanged_ = false;
  // Only clean blocks nobody holds are dropped; held or dirty blocks stay cached, since dropping
  // them would leave dangling TBlockRefs or lose unwritten changes.
  for (auto it = cache_.begin(); it != cache_.end();) {
    TBlock* block = it->second.get();
    if (block->UseCount == 0 && !block->Dirty) {
      lru_.erase(block->lru_);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

std::int64_t TBlobFile::GetFileSize() const {
  // With NextBlockNumber 4 and 512-byte blocks: 512 + 512 * 3 = 2048.
  return TBlobHeader::kSize + static_cast<std::int64_t>(blockSize_) * GetPhysicalBlocksUsed();
}

void TBlobFile::SetNextFreeBlockNumber(std::int32_t blockNumber) {
  if (header_.NextFreeBlockNumber == blockNumber) return;
  header_.NextFreeBlockNumber = blockNumber;
  headerChanged_ = true;
}

// ---------------------------------------------------------------------------
// TBlobFile: block cache

TBlock* TBlobFile::FindCached(std::int32_t blockNumber) {
  // The block just used is asked for again most of the time.
  if (!lru_.empty() && lru_.front()->blockNumber_ == blockNumber) return lru_.front();
  auto it = cache_.find(blockNumber);
  return it == cache_.end() ? nullptr : it->second.get();
}

void TBlobFile::Touch(TBlock* block) {
  // std::list::splice keeps every iterator valid, so each block's stored lru_ position stays
  // correct after the move.
  if (block->lru_ != lru_.begin()) lru_.splice(lru_.begin(), lru_, block->lru_);
}

// The victim is the least recently used block that is clean and unheld. If none exists, one flush
// may make dirty blocks clean; failing that, the capacity grows by 64 rather than evicting a held
// or dirty block.
TBlock* TBlobFile::TakeBuffer(std::int32_t blockNumber) {
  if (static_cast<int>(cache_.size()) >= cacheCapacity_) {
    auto findVictim = [this]() -> TBlock* {
      for (auto it = lru_.rbegin(); it != lru_.rend(); ++it) {
        if ((*it)->UseCount == 0 && !(*it)->Dirty) return *it;
      }
      return nullptr;
    };
    TBlock* victim = findVictim();
    if (victim == nullptr && FlushBlockBuffers()) victim = findVictim();
    if (victim != nullptr) {
      // The map node and the TBlock are reused under the new key. The block's old contents remain,
      // so every caller fills it through Read or Initialize.
      auto node = cache_.extract(victim->blockNumber_);
      node.key() = blockNumber;
      victim->blockNumber_ = blockNumber;
      Touch(victim);
      cache_.insert(std::move(node));
      return victim;
    }
    cacheCapacity_ += 64;
  }
  auto block = std::make_unique<TBlock>(*this, GetBlockBufferSize());
  TBlock* raw = block.get();
  raw->blockNumber_ = blockNumber;
  lru_.push_front(raw);
  raw->lru_ = lru_.begin();
  cache_.emplace(blockNumber, std::move(block));
  return raw;
}

// Blocks first to first + count - 1 must all exist in the file, which GetBlock ensures through its
// limit.
void TBlobFile::ReadRun(std::int32_t first, int count) {
  const std::int64_t bytes = static_cast<std::int64_t>(count) * blockSize_;
  ResizeBuffer(bytes, 4096, readBuffer_);
  ReadAt(BlockOffset(first), readBuffer_.data(), bytes);
  // The block asked for is entered first and held by the caller at once, so
  // that the blocks read ahead cannot push it out of a small cache.
  for (int i = 0; i < count; ++i) {
    const std::int32_t number = first + i;
    // A cached copy may be dirty and newer than the file, so it is not overwritten with the disk
    // image.
    if (i > 0 && FindCached(number) != nullptr) continue;  // the cache is newer
    TBlock* block = TakeBuffer(number);
    block->Read(readBuffer_.data() + static_cast<std::int64_t>(i) * blockSize_);
    block->Dirty = false;
    if (i == 0) ++block->UseCount;
  }
}

TBlockRef TBlobFile::GetBlock(std::int32_t blockNumber, int readAhead) {
  // NextBlockNumber itself is accepted as the append case; 0, negatives and numbers past it are
  // corrupt.
  if (blockNumber <= 0 || blockNumber > header_.NextBlockNumber) RaiseCorrupt();
  if (blockNumber == header_.NextBlockNumber) {
    if (blockNumber > kMaxBlockNumber ||
        TBlobHeader::kSize + static_cast<std::int64_t>(blockNumber) * blockSize_ > kMaxFileSize) {
      RaiseEngineError(kTableFull, {TableName()});
    }
    // A block object for this number can still sit in the cache, so it is reused instead of
    // entering a second one under the same key.
    TBlock* block = FindCached(blockNumber);
    if (block == nullptr) block = TakeBuffer(blockNumber);
    Touch(block);
    block->Initialize();
    block->Dirty = true;
    ++block->UseCount;
    ++header_.NextBlockNumber;
    headerChanged_ = true;
    return TBlockRef(this, block);
  }
  if (TBlock* block = FindCached(blockNumber)) {
    Touch(block);
    ++block->UseCount;
    return TBlockRef(this, block);
  }
  TFileHandlerLock lock(*this);
  const int limit = header_.NextBlockNumber - blockNumber;
  // limit is at least 1 here because blockNumber < NextBlockNumber. With read-ahead 32, a request
  // for 100, and 5 blocks left in the file, count is clamp(32, 1, 5) = 5.
  const int count = std::clamp(std::min(readAhead, readAhead_), 1, std::min(limit, cacheCapacity_));
  ReadRun(blockNumber, count);
  // ReadRun already raised this block's use count, and the returned reference takes over that
  // hold.
  return TBlockRef(this, FindCached(blockNumber));
}

void TBlobFile::PutBlock(TBlock* block) {
  // A release without a matching hold cannot drive the count below zero.
  if (block != nullptr && block->UseCount > 0) --block->UseCount;
}

bool TBlobFile::FlushBlockBuffers() {
  bool wrote = false;
  TFileHandlerLock lock(*this);
  auto it = cache_.begin();
  while (it != cache_.end()) {
    TBlock* block = it->second.get();
    // Held dirty blocks are skipped because their holder may still change them; they are written
    // by a later flush.
    if (!block->Dirty || block->UseCount > 0) {
      ++it;
      continue;
    }
    // Gather a run of consecutive dirty block numbers for one write.
    const std::int32_t first = block->blockNumber_;
    std::int32_t next = first;
    auto runEnd = it;
    // cache_ is ordered by block number, so a run is a stretch of adjacent map entries whose keys
    // rise by one. Cached blocks 4, 5, 6 and 9 give one write for 4 to 6 and another for 9.
    while (runEnd != cache_.end() && runEnd->first == next && runEnd->second->Dirty &&
           runEnd->second->UseCount == 0) {
      ++next;
      ++runEnd;
    }
    const std::int64_t count = next - first;
    ResizeBuffer(count * blockSize_, 4096, writeBuffer_);
    std::uint8_t* target = writeBuffer_.data();
    for (auto at = it; at != runEnd; ++at, target += blockSize_) {
      at->second->Write(target);
      at->second->Dirty = false;
    }
    WriteAt(BlockOffset(first), writeBuffer_.data(), count * blockSize_);
    wrote = true;
    it = runEnd;
  }
  return wrote;
}

bool TBlobFile::CanAppendDirectly(std::int64_t count) const {
  // Past the cache's capacity, taking the blocks one by one flushes every
  // dirty block along the way; AppendChain does the same up front.
  return count > cacheCapacity_ && header_.NextFreeBlockNumber == 0 &&
         HighestCachedBlock() < header_.NextBlockNumber;
}

std::int32_t TBlobFile::AppendChain(std::int32_t previous, std::int32_t signature,
                                    std::int32_t blobLength, const std::uint8_t* bytes,
                                    std::int64_t size, std::int64_t count,
                                    const std::function<void(std::int64_t, std::int64_t)>& written) {
  const std::int64_t first = header_.NextBlockNumber;
  const std::int64_t last = first + count - 1;
  if (count <= 0 || last > kMaxBlockNumber ||
      TBlobHeader::kSize + last * blockSize_ > kMaxFileSize) {
    RaiseEngineError(kTableFull, {TableName()});
  }
  const int dataSize = GetBlockBufferSize();
  // size must need exactly count blocks. With 512-byte blocks the data area is 494 bytes, so 1000
  // bytes must come with count 3, since 988 < 1000 ≤ 1482.
  if (size > count * dataSize || size <= (count - 1) * dataSize) RaiseCorrupt();
  // Dirty cached blocks reach the file before the direct writes, as taking that many blocks
  // through the cache would have flushed them.
  FlushBlockBuffers();

  TFileHandlerLock lock(*this);
  // Blocks are formatted a batch at a time into one reused buffer. The last
  // batch goes first, so that the file grows to its final size in one step.
  constexpr std::int64_t kBatch = 16384;
  const std::int64_t batches = (count + kBatch - 1) / kBatch;
  const auto writeBatch = [&](std::int64_t batch) {
    const std::int64_t from = batch * kBatch;
    const std::int64_t to = std::min(count, from + kBatch);
    ResizeBuffer((to - from) * blockSize_, 4096, writeBuffer_);
    std::uint8_t* target = writeBuffer_.data();
    for (std::int64_t i = from; i < to; ++i, target += blockSize_) {
      const std::int32_t number = static_cast<std::int32_t>(first + i);
      const std::int64_t offset = i * dataSize;
      // Only the last block can be partly used. For 1000 bytes, block index 2 uses 1000 - 988 = 12
      // bytes and the rest of its data area is zeroed.
      const int used = static_cast<int>(std::min<std::int64_t>(dataSize, size - offset));
      StoreI32(target + 0, i == 0 ? previous : number - 1);
      StoreI32(target + 4, i + 1 < count ? number + 1 : 0);
      StoreU16(target + 8, static_cast<std::uint16_t>(used));
      StoreI32(target + 10, signature);
      // Only a blob's first block, one that links back to no previous block, carries the total
      // length.
      StoreI32(target + 14, i == 0 && previous == 0 ? blobLength : 0);
      std::memcpy(target + TBlock::kHeaderSize, bytes + offset, static_cast<std::size_t>(used));
      if (used < dataSize) {
        std::memset(target + TBlock::kHeaderSize + used, 0,
                    static_cast<std::size_t>(dataSize - used));
      }
    }
    WriteAt(BlockOffset(static_cast<std::int32_t>(first + from)), writeBuffer_.data(),
            (to - from) * blockSize_);
    // The range reported ends at size, not at the batch's full data capacity.
    if (written) written(from * dataSize, std::min(size, to * dataSize));
  };
  writeBatch(batches - 1);
  for (std::int64_t batch = 0; batch + 1 < batches; ++batch) writeBatch(batch);
  header_.NextBlockNumber = static_cast<std::int32_t>(last + 1);
  headerChanged_ = true;
  return static_cast<std::int32_t>(first);
}

bool TBlobFile::CanReadUncached() const {
  for (const auto& [number, block] : cache_) {
    if (block->Dirty) return false;
  }
  // The physical size must cover the logical size, so no uncached read can run short.
  return GetSize() >= GetFileSize();
}

std::int64_t TBlobFile::ReadUncached(std::int32_t first, std::int64_t count,
                                     std::vector<std::uint8_t>& target) {
  if (!IsBlockNumber(first)) return 0;
  count = std::min<std::int64_t>(count, header_.NextBlockNumber - first);
  const auto cached = cache_.lower_bound(first);
  // Stops before the first cached block at or after first; if first itself is cached, count
  // becomes 0 and nothing is read.
  if (cached != cache_.end()) count = std::min<std::int64_t>(count, cached->first - first);
  if (count <= 0) return 0;
  const std::int64_t bytes = count * blockSize_;
  if (static_cast<std::int64_t>(target.size()) < bytes)
    target.resize(static_cast<std::size_t>(bytes));
  ReadAt(BlockOffset(first), target.data(), bytes);
  return count;
}

void TBlobFile::FreeBlockBuffers() {
  cache_.clear();
  lru_.clear();
}

// ---------------------------------------------------------------------------
// TBlobFile: free chain and chains

TBlockRef TBlobFile::GetNextFreeBlock() {
  const std::int32_t head = header_.NextFreeBlockNumber;
  // With an empty free chain, this fetches NextBlockNumber, and GetBlock appends that block.
  TBlockRef block = GetBlock(head != 0 ? head : header_.NextBlockNumber);
  if (head != 0) {
    // A damaged link must not become the head: it would hand out a block
    // outside the file, or one of a live blob, on the next call.
    const std::int32_t next = block->NextBlock;
    if (next != 0 && (!IsBlockNumber(next) || next == head)) RaiseCorrupt();
    // GetBlock took one hold, so a count above one means another reference still holds this free
    // block.
    if (block->UseCount > 1) RaiseCorrupt();
    SetNextFreeBlockNumber(next);
  }
  block->Initialize();
  block->Dirty = true;
  return block;
}

void TBlobFile::SetNextFreeBlock(TBlock& block) {
  // Links the block to the old head and makes it the new head, giving last freed, first reused.
  block.NextBlock = header_.NextFreeBlockNumber;
  block.Dirty = true;
  SetNextFreeBlockNumber(block.BlockNumber());
}

std::vector<std::int32_t> TBlobFile::CollectChain(std::int32_t firstBlock, std::int32_t signature) {
  std::vector<std::int32_t> chain;
  if (firstBlock == 0) return chain;
  std::unordered_set<std::int32_t> seen;
  std::int32_t number = firstBlock;
  while (number != 0) {
    // The seen set stops a cyclic chain, which would otherwise loop forever.
    if (!IsBlockNumber(number) || !seen.insert(number).second) RaiseCorrupt();
    // Reading ahead with the file's read-ahead lets a chain stored in consecutive blocks arrive in
    // a few reads.
    TBlockRef block = GetBlock(number, readAhead_);
    // The reference is dropped each iteration, so a count above one means someone else holds the
    // block.
    if (block->Signature != signature || block->UseCount > 1) RaiseCorrupt();
    chain.push_back(number);
    number = block->NextBlock;
  }
  return chain;
}

void TBlobFile::FreeBlocks(std::span<const std::int32_t> blocks) {
  for (const std::int32_t number : blocks) {
    TBlockRef block = GetBlock(number);
    SetNextFreeBlock(*block);
  }
}

void TBlobFile::FreeBlobBlocks(std::int32_t& firstBlock, bool repairing, std::int32_t signature) {
  if (firstBlock == 0) return;
  if (repairing) {
    // The first block's signature is rewritten before the walk so that CollectChain accepts it;
    // all later blocks must still carry the record's signature.
    if (!IsBlockNumber(firstBlock)) RaiseCorrupt();
    TBlockRef first = GetBlock(firstBlock);
    if (first->Signature != signature) {
      first->Signature = signature;
      first->Dirty = true;
    }
  }
  const std::vector<std::int32_t> chain = CollectChain(firstBlock, signature);
  FreeBlocks(chain);
  firstBlock = 0;
}

void TBlobFile::CheckFreeBlocks(std::int64_t count) {
  std::unordered_set<std::int32_t> seen;
  std::int32_t number = header_.NextFreeBlockNumber;
  // Walks at most count free blocks; whatever count remains must come from appending.
  while (count > 0 && number != 0) {
    if (!IsBlockNumber(number) || !seen.insert(number).second) RaiseCorrupt();
    TBlockRef block = GetBlock(number);
    if (block->UseCount > 1) RaiseCorrupt();
    number = block->NextBlock;
    --count;
  }
  if (count == 0) return;
  // With NextBlockNumber 10 and 3 blocks still needed, the last appended block would be 12.
  const std::int64_t last = header_.NextBlockNumber - 1 + count;
  if (last > kMaxBlockNumber || TBlobHeader::kSize + last * blockSize_ > kMaxFileSize) {
    RaiseEngineError(kTableFull, {TableName()});
  }
}

}  // namespace horvane::engine
