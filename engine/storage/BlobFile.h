// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The blob file of a table: where the contents of blob fields live.
//
// Layout (little-endian):
//   0      512-byte header (TBlobHeader)
//   512    blocks 1, 2, 3, ... of BlobBlockSize bytes each
// Block n starts at 512 + (n - 1) * BlobBlockSize. The block size is not
// stored here: it is the data file header's value (0 reads as 512), handed
// in with SetBlockSize before the file is created or opened.
//
// Each block is an 18-byte block header and BlobBlockSize - 18 data bytes:
//   0   int32   previous block of the same blob (0 in the first block)
//   4   int32   next block of the same blob (0 in the last); in a free
//               block the next free block (0 at the end of the free chain)
//   8   uint16  data bytes used in this block
//   10  int32   signature of the blob that owns the block
//   14  int32   total blob length in the first block, 0 in all others
//   18  ...     data; bytes past the used count are zero
//
// A blob is a chain of blocks linked both ways; the record's blob slot
// holds the first block number and the signature, which ties the blocks to
// the record version that wrote them. Freed blocks form a singly linked
// free chain that is reused last freed first, so deleted blob space is
// always taken before the file grows.
//
// Errors are raised as EEngineError naming the table (TableName()):
// 8963 for a broken chain or block number, 9479 when the file cannot grow,
// 10029 for a block operation past a block's data area, 12035 and 8961 from
// the header checks, 9217/9218 from the file handler.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/FileHandler.h"

namespace horvane::engine {

class TBlobFile;

// The 512-byte header of a blob file.
struct TBlobHeader {
  static constexpr int kSize = 512;
  static constexpr std::uint8_t kVersion = 5;

  std::int32_t LastUpdateStamp = 0;  // +1 at every header write
  std::uint8_t VersionNum = kVersion;
  std::int32_t NextFreeBlockNumber = 0;  // head of the free chain; 0 = none
  std::int32_t NextBlockNumber = 1;      // number the next appended block gets
  std::uint8_t HeaderChanged = 0;        // stored as it stood; ignored when read

  // Writes all 512 bytes (the reserved ones zero).
  void Encode(std::uint8_t* bytes) const;
  static TBlobHeader Decode(const std::uint8_t* bytes);
};

// One cached block. Its header values are public because the chain
// algorithms read and set them directly; the data area is reached through
// the checked block operations.
class TBlock {
 public:
  static constexpr int kHeaderSize = 18;

  TBlock(TBlobFile& file, int dataSize);

  std::int32_t BlockNumber() const { return blockNumber_; }
  int DataSize() const { return static_cast<int>(data_.size()); }
  const std::uint8_t* Data() const { return data_.data(); }

  // Fills the block from a file image of BlobBlockSize bytes.
  void Read(const std::uint8_t* source);
  // Stores the block as BlobBlockSize bytes.
  void Write(std::uint8_t* target) const;
  // Clears header values and data.
  void Initialize();

  // Copies at most the used bytes from offset on; answers the bytes copied.
  // 10029 when offset + count runs past the data area.
  int GetBlockData(int offset, int count, std::uint8_t* target) const;
  // Stores count bytes at offset; the used count becomes offset + count.
  void PutBlockData(int offset, int count, const std::uint8_t* source);
  // Sets the used count and zeroes the data area from length on.
  void TruncateBlockData(int length);

  std::int32_t PrevBlock = 0;
  std::int32_t NextBlock = 0;
  std::uint16_t UsedCount = 0;
  std::int32_t Signature = 0;
  std::int32_t BlobLength = 0;

  bool Dirty = false;
  int UseCount = 0;

 private:
  friend class TBlobFile;

  TBlobFile& file_;
  std::int32_t blockNumber_ = 0;
  std::vector<std::uint8_t> data_;
  std::list<TBlock*>::iterator lru_;
};

// A held block: released (use count lowered) when the reference goes.
class TBlockRef {
 public:
  TBlockRef() = default;
  TBlockRef(TBlobFile* file, TBlock* block) : file_(file), block_(block) {}
  ~TBlockRef() { Release(); }
  TBlockRef(TBlockRef&& other) noexcept : file_(other.file_), block_(other.block_) {
    other.block_ = nullptr;
  }
  TBlockRef& operator=(TBlockRef&& other) noexcept;
  TBlockRef(const TBlockRef&) = delete;
  TBlockRef& operator=(const TBlockRef&) = delete;

  TBlock* operator->() const { return block_; }
  TBlock& operator*() const { return *block_; }
  TBlock* Get() const { return block_; }
  explicit operator bool() const { return block_ != nullptr; }
  void Release();

 private:
  TBlobFile* file_ = nullptr;
  TBlock* block_ = nullptr;
};

class TBlobFile : public TFileHandler {
 public:
  static constexpr int kDefaultBlockSize = 512;
  // Smallest block size a table is created with.
  static constexpr int kMinBlockSize = 64;
  // The used count is 16 bits wide, which bounds the data area.
  static constexpr int kMaxBlockSize = 65535 + TBlock::kHeaderSize;
  // Growth limits: a block number above this, or a file that would pass
  // kMaxFileSize bytes, is refused with 9479.
  static constexpr std::int64_t kMaxBlockNumber = 2'000'000'000;
  static constexpr std::int64_t kMaxFileSize = 4'000'000'000;

  TBlobFile(std::string fileName, bool inMemory, bool exclusive = true, bool readOnly = false,
            bool deleteOnClose = false);
  ~TBlobFile() override;

  // The block size a data header's BlobBlockSize stands for: 0 is 512.
  static int EffectiveBlockSize(std::int32_t stored) {
    return stored == 0 ? kDefaultBlockSize : stored;
  }
  static bool IsValidBlockSize(std::int32_t stored) {
    const int size = EffectiveBlockSize(stored);
    return size >= kMinBlockSize && size <= kMaxBlockSize;
  }
  // Takes the data header's value (0 = 512) before CreateFile or OpenFile;
  // 8961 when it is not a usable block size.
  void SetBlockSize(std::int32_t stored);
  int GetBlockSize() const { return blockSize_; }
  int GetBlockBufferSize() const { return blockSize_ - TBlock::kHeaderSize; }

  // Creates the file empty with a fresh header in memory (version 5, no
  // blocks, header marked changed); the header reaches the file at the next
  // flush.
  void CreateFile();
  // Opens the file and reads its header; sizes the cache and read-ahead.
  void OpenFile();
  // Drops every cached block (flush first to keep changes) and closes.
  void CloseFile();

  void ReadHeader();
  // Writes the header when forced or changed; answers whether it wrote.
  bool WriteHeader(bool force = false);
  void UpdateHeaderStamp();
  // Empties the file: cut to the header, counters reset, cache dropped.
  void ClearHeader();
  // First-open validation: version 5 (else 12035); a sane block count and
  // free-chain head (else 8961).
  void CheckHeader() const;
  void CheckHeaderVersion() const;
  // The same checks on a header not (yet) in a file, such as one inside a
  // table image.
  static void CheckHeaderOf(const TBlobHeader& header, const std::string& tableName);
  // Re-reads the header; when its stamp moved (another writer), takes the
  // new header, drops the clean cached blocks and answers true.
  bool CheckForChanges();
  const TBlobHeader& Header() const { return header_; }
  bool HeaderChanged() const { return headerChanged_; }

  // Fetches block n. n == NextBlockNumber appends a new, initialised block.
  // On a cache miss up to readAhead blocks from n on are read in one go
  // (capped by the file's read-ahead). 8963 for a number outside the file.
  TBlockRef GetBlock(std::int32_t blockNumber, int readAhead = 1);
  // Releases a block fetched by GetBlock (TBlockRef does this itself).
  void PutBlock(TBlock* block);

  // Takes the head of the free chain (or appends a block when the chain is
  // empty) and initialises it.
  TBlockRef GetNextFreeBlock();
  // Puts a block at the head of the free chain; its other header values
  // and data stay as they were.
  void SetNextFreeBlock(TBlock& block);
  std::int32_t GetNextFreeBlockNumber() const { return header_.NextFreeBlockNumber; }
  void SetNextFreeBlockNumber(std::int32_t blockNumber);

  // Frees the chain that starts at firstBlock and owns `signature`, then
  // sets firstBlock to 0. The whole chain is checked first (links inside
  // the file, no block twice, same signature, not held elsewhere; else
  // 8963), so a broken chain frees nothing. When repairing, a first block
  // with a different signature is given the record's instead.
  void FreeBlobBlocks(std::int32_t& firstBlock, bool repairing, std::int32_t signature);

  // The block numbers of the chain from firstBlock, checked as for
  // FreeBlobBlocks. Raises 8963 on a broken chain.
  std::vector<std::int32_t> CollectChain(std::int32_t firstBlock, std::int32_t signature);
  // Checks that `count` blocks can be taken: the free chain's first blocks
  // are valid and distinct, and the rest can be appended (else 9479).
  void CheckFreeBlocks(std::int64_t count);
  // Puts the listed blocks on the free chain in order (the last one
  // becomes the head).
  void FreeBlocks(std::span<const std::int32_t> blocks);

  // True when `count` new blocks would all be appended at the end of the
  // file (empty free chain) and none of their numbers is in the cache, so
  // that AppendChain can write them straight to the file.
  bool CanAppendDirectly(std::int64_t count) const;
  // Appends `count` blocks holding `bytes` as one chain: the first links back
  // to `previous` (0 for a blob's first block, which then carries
  // `blobLength`), the last has no next block, every block carries
  // `signature`. Gives the bytes that taking the blocks one by one with
  // GetNextFreeBlock gives once flushed; dirty blocks in the cache are
  // flushed first, as taking that many blocks would have done. Answers the
  // first block's number. `written`, when given, learns each range of
  // `bytes` (from, to) once its blocks are in the file and the range is no
  // longer read.
  std::int32_t AppendChain(
      std::int32_t previous, std::int32_t signature, std::int32_t blobLength,
      const std::uint8_t* bytes, std::int64_t size, std::int64_t count,
      const std::function<void(std::int64_t from, std::int64_t to)>& written = {});

  // True when blocks can be read past the cache with ReadUncached and give
  // what fetching them would: no block in the cache is dirty (fetching
  // could then flush nothing) and the file holds every block it counts (no
  // read can fall short).
  bool CanReadUncached() const;
  // Reads up to `count` consecutive blocks from `first` on straight into
  // `target` (BlobBlockSize bytes each), stopping before the first block in
  // the cache or past the last block; the cache is not touched. Answers the
  // blocks read.
  std::int64_t ReadUncached(std::int32_t first, std::int64_t count,
                            std::vector<std::uint8_t>& target);

  // Writes the dirty blocks that nobody holds, coalescing consecutive
  // block numbers into one write each; answers whether it wrote.
  bool FlushBlockBuffers();
  // Drops every cached block, dirty or not.
  void FreeBlockBuffers();

  // NextBlockNumber - 1.
  std::int32_t GetPhysicalBlocksUsed() const { return header_.NextBlockNumber - 1; }
  // The logical size: 512 + BlobBlockSize * (NextBlockNumber - 1).
  std::int64_t GetFileSize() const;
  // True for 1 .. NextBlockNumber - 1.
  bool IsBlockNumber(std::int64_t blockNumber) const {
    return blockNumber >= 1 && blockNumber < header_.NextBlockNumber;
  }
  std::int64_t BlockOffset(std::int32_t blockNumber) const {
    return TBlobHeader::kSize + static_cast<std::int64_t>(blockNumber - 1) * blockSize_;
  }
  int ReadAheadCount() const { return readAhead_; }
  // The highest block number in the cache (0 when it is empty): blocks up to
  // it can be fetched even before they reach the file.
  std::int32_t HighestCachedBlock() const { return cache_.empty() ? 0 : cache_.rbegin()->first; }

  [[noreturn]] void RaiseCorrupt() const;

 private:
  void SizeCache();
  TBlock* FindCached(std::int32_t blockNumber);
  // A block object to (re)use for blockNumber, entered in the cache.
  TBlock* TakeBuffer(std::int32_t blockNumber);
  void Touch(TBlock* block);
  void ReadRun(std::int32_t first, int count);
  void ResetHeader();

  int blockSize_ = kDefaultBlockSize;
  TBlobHeader header_;
  bool headerChanged_ = false;
  int cacheCapacity_ = 0;
  int readAhead_ = 1;
  std::map<std::int32_t, std::unique_ptr<TBlock>> cache_;
  std::list<TBlock*> lru_;  // most recently used first
  std::vector<std::uint8_t> readBuffer_;
  std::vector<std::uint8_t> writeBuffer_;
};

}  // namespace horvane::engine
