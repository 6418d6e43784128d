// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/cursor/BlobIntegrity.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/cursor/DataCursor.h"
#include "engine/public/EngineError.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FieldDefinition.h"
#include "engine/storage/Record.h"

namespace horvane::engine {
namespace {

// A null reference means the free chain, which Claim enters as code 1.
std::string OwnerName(const TBlobReference* blob) {
  if (blob == nullptr) return "the free chain";
  return "record " + std::to_string(blob->RecordNumber) + " field " + std::to_string(blob->FieldNo);
}

// The checks share the block-ownership record that Claim fills in as the free chain and the blob
// chains are walked. CheckUnowned reads that record, so it must run after all the walks.
class TBlobChecker {
 public:
  TBlobChecker(TBlobFile& file, std::span<const TBlobReference> blobs, TIntegrityReport& report)
      : file_(file), blobs_(blobs), report_(report) {}

  // Version and free-chain-head problems are reported and the check goes on. A bad block count, or
  // a count larger than the file can supply, returns false because no block could then be found
  // reliably.
  bool CheckHeader() {
    const TBlobHeader& header = file_.Header();
    if (header.VersionNum != TBlobHeader::kVersion) {
      Report(0, nullptr, "header version " + std::to_string(header.VersionNum) + ", not 5");
    }
    if (header.NextBlockNumber < 1) {
      Report(0, nullptr, "header block count " + std::to_string(header.NextBlockNumber));
      return false;  // nothing else can be located
    }
    const std::int32_t head = header.NextFreeBlockNumber;
    if (head != 0 && !file_.IsBlockNumber(head)) {
      Report(0, nullptr, "free chain head " + std::to_string(head) + " outside the file");
    }
    // Blocks not yet flushed live in the cache; anything past both the file
    // and the cache cannot be read.
    const std::int64_t stored =
        std::max<std::int64_t>(0, (file_.GetSize() - TBlobHeader::kSize) / file_.GetBlockSize());
    // Example: a file of header plus 10 whole blocks plus 100 bytes gives stored 10. If the cache
    // holds block 12, reachable becomes 12.
    const std::int64_t reachable = std::max<std::int64_t>(stored, file_.HighestCachedBlock());
    if (file_.GetPhysicalBlocksUsed() > reachable) {
      Report(0, nullptr,
             "header counts " + std::to_string(file_.GetPhysicalBlocksUsed()) +
                 " blocks, the file holds " + std::to_string(reachable));
      return false;  // blocks past the end cannot be read
    }
    return true;
  }

  void CheckFreeChain() {
    std::int32_t number = file_.Header().NextFreeBlockNumber;
    // A block met a second time stops the walk in Claim. This also ends a chain that loops back on
    // itself.
    while (number != 0) {
      if (!Claim(number, nullptr)) return;
      const std::optional<THeader> block = Fetch(number, nullptr);
      if (!block) return;
      number = block->NextBlock;
      // The walk stops at a link outside the file, because the block it names cannot be fetched.
      if (number != 0 && !file_.IsBlockNumber(number)) {
        Report(block->BlockNumber(), nullptr,
               "next link " + std::to_string(number) + " outside the file");
        return;
      }
    }
  }

  void CheckBlob(const TBlobReference& blob) {
    // A first block of 0 means the blob is empty and has no chain to walk.
    if (blob.FirstBlock == 0) return;
    if (!file_.IsBlockNumber(blob.FirstBlock)) {
      Report(0, &blob, "first block " + std::to_string(blob.FirstBlock) + " outside the file");
      return;
    }
    const int dataSize = file_.GetBlockBufferSize();
    std::int64_t length = 0;
    std::int64_t used = 0;
    std::int32_t previous = 0;
    std::int32_t number = blob.FirstBlock;
    // Starts true so that the first block is never reported as a short predecessor.
    bool lastWasFull = true;
    while (number != 0) {
      if (!Claim(number, &blob)) return;
      const std::optional<THeader> block = Fetch(number, &blob);
      if (!block) return;
      // A partly filled block is reported only once a block follows it, so a blob's last block may
      // be partial. Example: a data area of 500 and a length of 1200 gives 500, 500 and 200.
      if (!lastWasFull) Report(previous, &blob, "block before the last is not full");
      if (block->PrevBlock != previous) {
        Report(number, &blob,
               "previous link " + std::to_string(block->PrevBlock) + ", expected " +
                   std::to_string(previous));
      }
      if (block->Signature != blob.Signature) {
        Report(number, &blob,
               "signature " + std::to_string(block->Signature) + ", the record's is " +
                   std::to_string(blob.Signature));
      }
      // previous is 0 only for the first block, which alone carries the blob length.
      if (previous == 0) {
        length = block->BlobLength;
        if (length < 0) Report(number, &blob, "negative blob length");
      } else if (block->BlobLength != 0) {
        Report(number, &blob, "blob length in a block that is not the first");
      }
      if (block->UsedCount > dataSize) {
        Report(number, &blob,
               "used count " + std::to_string(block->UsedCount) + " past the data area");
      }
      used += block->UsedCount;
      lastWasFull = block->UsedCount == dataSize;
      previous = number;
      number = block->NextBlock;
      if (number != 0 && !file_.IsBlockNumber(number)) {
        Report(previous, &blob, "next link " + std::to_string(number) + " outside the file");
        return;
      }
    }
    // Reached only after a complete walk, because every earlier problem that stops the walk
    // returns first.
    if (used != length) {
      Report(blob.FirstBlock, &blob,
             "blocks hold " + std::to_string(used) + " bytes, the blob length is " +
                 std::to_string(length));
    }
  }

  void CheckUnowned() {
    // Reports every block number from 1 to the count that no earlier walk claimed.
    const std::int32_t count = file_.GetPhysicalBlocksUsed();
    for (std::int32_t number = 1; number <= count; ++number) {
      if (!OwnerOf(number)) {
        Report(number, nullptr, "belongs to no blob and is not on the free chain");
      }
    }
  }

 private:
  void Report(std::int32_t block, const TBlobReference* blob, const std::string& message) {
    std::string text = "blob file";
    if (block != 0) text += " block " + std::to_string(block);
    if (blob != nullptr) text += " (" + OwnerName(blob) + ")";
    // Slot -1 marks the entry as file-wide rather than tied to an index.
    report_.Problems.push_back({-1, 0, 0, text + ": " + message});
  }

  // Enters a block under its owner; false when it already had one.
  bool Claim(std::int32_t number, const TBlobReference* owner) {
    // The block keeps its first owner. The walk that meets it again stops, and the report names
    // that earlier owner.
    if (const std::optional<TOwner> before = OwnerOf(number)) {
      Report(number, owner, "already used by " + OwnerName(before->blob));
      return false;
    }
    // Owners are kept as numbers: 1 the free chain, 2 + i the blob
    // blobs_[i]; 0 none.
    const std::uint32_t code =
        owner == nullptr ? 1 : static_cast<std::uint32_t>(owner - blobs_.data()) + 2;
    // Block numbers inside the file get a dense vector indexed by the block number itself, sized
    // count+1 with index 0 unused. Any other number goes to the hash map.
    if (number >= 1 && number <= file_.GetPhysicalBlocksUsed()) {
      // The blocks of the file, one slot each; others (a link the file
      // cannot hold) are rare.
      if (byNumber_.empty()) {
        byNumber_.resize(static_cast<std::size_t>(file_.GetPhysicalBlocksUsed()) + 1);
      }
      byNumber_[static_cast<std::size_t>(number)] = code;
    } else {
      others_.emplace(number, code);
    }
    return true;
  }

  // A block's owner: a blob, or the free chain (blob null); null when the
  // block has none yet.
  struct TOwner {
    const TBlobReference* blob = nullptr;
  };
  std::optional<TOwner> OwnerOfCode(std::uint32_t code) const {
    if (code == 0) return std::nullopt;
    // Code 1 gives a null blob, meaning the free chain. Codes from 2 upward index blobs_ from 0.
    return TOwner{code == 1 ? nullptr : &blobs_[code - 2]};
  }
  std::optional<TOwner> OwnerOf(std::int32_t number) const {
    // Looks in the vector first and falls back to the map, matching where Claim stored the number.
    if (number >= 1 && static_cast<std::size_t>(number) < byNumber_.size()) {
      return OwnerOfCode(byNumber_[static_cast<std::size_t>(number)]);
    }
    const auto it = others_.find(number);
    return it == others_.end() ? std::nullopt : OwnerOfCode(it->second);
  }

  // What the check reads of a block: its header.
  struct THeader {
    std::int32_t Number = 0;
    std::int32_t PrevBlock = 0;
    std::int32_t NextBlock = 0;
    int UsedCount = 0;
    std::int32_t Signature = 0;
    std::int32_t BlobLength = 0;
    std::int32_t BlockNumber() const { return Number; }
  };

  // A block's header, or nothing (reported) when it cannot be read. While
  // the cache holds no block the file does not (as after a load), the
  // header is read from the file alone, as the cache would have read it;
  // otherwise the block comes through the cache.
  std::optional<THeader> Fetch(std::int32_t number, const TBlobReference* owner) {
    try {
      THeader header;
      header.Number = number;
      // Reads the header fields straight from the bytes at the block's offset. PrevBlock sits at
      // byte 0, NextBlock at 4, a 16-bit used count at 8, Signature at 10 and BlobLength at 14.
      if (fileHoldsAll_ && file_.IsBlockNumber(number)) {
        std::uint8_t bytes[TBlock::kHeaderSize];
        file_.ReadAt(file_.BlockOffset(number), bytes, sizeof bytes);
        header.PrevBlock = LoadI32(bytes + 0);
        header.NextBlock = LoadI32(bytes + 4);
        header.UsedCount = LoadU16(bytes + 8);
        header.Signature = LoadI32(bytes + 10);
        header.BlobLength = LoadI32(bytes + 14);
        return header;
      }
      // Otherwise reads through the cache, which sees blocks that have not been flushed yet.
      const TBlockRef block = file_.GetBlock(number, file_.ReadAheadCount());
      header.PrevBlock = block->PrevBlock;
      header.NextBlock = block->NextBlock;
      header.UsedCount = block->UsedCount;
      header.Signature = block->Signature;
      header.BlobLength = block->BlobLength;
      return header;
    } catch (const EEngineError& error) {
      // A read failure becomes a report entry for that block and ends only that walk, not the
      // whole check.
      Report(number, owner, error.what());
      return std::nullopt;
    }
  }

  TBlobFile& file_;
  std::span<const TBlobReference> blobs_;
  TIntegrityReport& report_;
  // Nothing is written while the check runs, so this holds throughout.
  const bool fileHoldsAll_ = file_.CanReadUncached();
  // Holds one owner code per block, indexed by block number.
  std::vector<std::uint32_t, TLargePageAllocator<std::uint32_t>> byNumber_;
  std::unordered_map<std::int32_t, std::uint32_t> others_;
};

}  // namespace

void CheckBlobFileIntegrity(TBlobFile& file, std::span<const TBlobReference> blobs,
                            TIntegrityReport& report) {
  TBlobChecker checker(file, blobs, report);
  // Free chain first: a block found on both the free chain and a blob is therefore reported
  // against the blob as already used by the free chain.
  if (!checker.CheckHeader()) return;
  checker.CheckFreeChain();
  for (const TBlobReference& blob : blobs) checker.CheckBlob(blob);
  checker.CheckUnowned();
}

std::vector<TBlobReference> CollectBlobReferences(TDataCursor& cursor) {
  std::vector<TBlobReference> blobs;
  std::vector<int> blobFields;
  // Field numbers start at 1, and the blob fields are found once before the records are read.
  for (int fieldNo = 1; fieldNo <= cursor.GetFieldCount(); ++fieldNo) {
    if (cursor.GetFieldDefinition(fieldNo).DataType == etBlob) blobFields.push_back(fieldNo);
  }
  if (blobFields.empty()) return blobs;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  const std::int32_t count = cursor.GetPhysicalRecordsUsed();
  for (std::int32_t number = 1; number <= count; ++number) {
    // Records that ReadPhysicalRecord refuses are skipped and add no references.
    if (!cursor.ReadPhysicalRecord(number, record.data())) continue;
    for (const int fieldNo : blobFields) {
      const TFieldDefinition& definition = cursor.GetFieldDefinition(fieldNo);
      std::uint8_t value[4];
      // The slot holds four bytes, read as the number of the blob's first block.
      InternalGetField(definition, record.data(), value);
      blobs.push_back(
          {number, fieldNo, LoadI32(value), GetBlobSignature(definition, record.data())});
    }
  }
  return blobs;
}

TIntegrityReport CheckTableBlobIntegrity(TDataCursor& cursor) {
  TIntegrityReport report;
  TBlobFile* file = cursor.Table().BlobFile();
  // Without a blob file there is nothing to check, and the report stays empty.
  if (file == nullptr) return report;
  const std::vector<TBlobReference> blobs = CollectBlobReferences(cursor);
  CheckBlobFileIntegrity(*file, blobs, report);
  return report;
}

}  // namespace horvane::engine
