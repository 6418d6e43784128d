// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TBlobBuffer: the whole contents of one blob while a cursor has it open.
//
// A blob is read in full when it is opened, changed in memory through the
// cursor's blob operations, and written back as one chain when its record
// is posted. The buffer remembers where the blob came from (record, field,
// first block, signature) so that a cancelled edit can put the stored
// reference back, and so that the old chain can be reused or freed when
// the new contents are written.
//
// Read and Write raise EEngineError naming the table: 8708 when a block no
// longer carries the blob's signature (the record was rewritten since it
// was read), 8963 for a broken chain, 8711 when the chain ends before the
// blob's length.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/public/LargeBuffer.h"

namespace horvane::engine {

class TBlobFile;

// Open modes of a blob.
inline constexpr int kBlobOpenRead = 1;
inline constexpr int kBlobOpenWrite = 2;

class TBlobBuffer {
 public:
  // The largest blob the 32-bit length in a first block can describe.
  static constexpr std::int64_t kMaxBlobSize = 0x7FFFFFFF;

  TBlobBuffer(TBlobFile& file, int fieldNo, std::int32_t recordNumber, std::int32_t firstBlock,
              std::int32_t signature, int mode);
  TBlobBuffer(const TBlobBuffer&) = delete;
  TBlobBuffer& operator=(const TBlobBuffer&) = delete;

  int FieldNo() const { return fieldNo_; }
  std::int32_t RecordNumber() const { return recordNumber_; }
  int Mode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }

  // The first block as the blob was opened, and as it stands now (it
  // changes when new contents are written or the chain is freed).
  std::int32_t OpenedFirstBlock() const { return openedFirstBlock_; }
  std::int32_t FirstBlock() const { return firstBlock_; }
  // The signature the record slot held when the blob was opened, the one
  // the stored chain carries, and the one the next write gives it.
  std::int32_t OpenedSignature() const { return openedSignature_; }
  std::int32_t Signature() const { return signature_; }
  void SetSignature(std::int32_t signature) { signature_ = signature; }

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  int UseCount() const { return useCount_; }
  void AddUse() { ++useCount_; }
  // Answers the uses left.
  int DropUse() { return useCount_ > 0 ? --useCount_ : 0; }

  // --- Contents -----------------------------------------------------------
  std::int64_t Size() const { return size_; }
  const std::uint8_t* Data() const { return data_.get(); }
  // Copies up to count bytes from offset (none at or past the end);
  // answers the bytes copied.
  std::int64_t GetData(std::int64_t offset, std::int64_t count, std::uint8_t* target) const;
  // Stores count bytes at offset, growing the contents (with zeros in any
  // gap) as needed. The caller keeps offset + count within kMaxBlobSize.
  void PutData(std::int64_t offset, std::int64_t count, const std::uint8_t* source);
  // Makes the contents `length` bytes long (new bytes zero); answers
  // whether the size changed.
  bool SetSize(std::int64_t length);
  // Hands the contents over (Size() bytes) and leaves the blob empty.
  TLargeBuffer TakeData() {
    size_ = capacity_ = 0;
    return std::move(data_);
  }
  // Room for `capacity` bytes without regrowing; the contents stay.
  void ReserveCapacity(std::int64_t capacity) { Reserve(capacity); }
  // The next Write may give the contents' memory back as their blocks
  // reach the file (when they go to new blocks at the end of the file, in
  // one run), so that a large blob is not held twice. The contents are
  // then spent: the buffer reads as empty, and reading, changing or
  // writing it again raises 8963.
  void GiveBackOnWrite() { giveBack_ = true; }

  // --- Storage ------------------------------------------------------------
  // Loads the stored contents from the chain at the first block.
  void Read();
  // Walks the chain as Read does, with the same checks and errors, but hands
  // each block's share of the contents to `put` (its offset in the blob,
  // the bytes, their count) instead of keeping it; `begin` first learns the
  // blob's length. The buffer stays empty.
  void Send(const std::function<void(std::int64_t length)>& begin,
            const std::function<void(std::int64_t at, const std::uint8_t* bytes, int count)>& put);
  // Stores non-empty contents: reuses the stored chain block by block, takes
  // free blocks (last freed first) or appends for the rest, frees what is
  // left of a longer old chain. Every check runs before a block changes.
  void Write();
  // Frees the stored chain (for contents posted empty); no first block
  // afterwards.
  void Remove();

 private:
  void Reserve(std::int64_t capacity);
  // The walk of Read and Send: `begin(length)`, then `take(at, bytes,
  // count, want)` for every block, where want is the block's full share.
  template <typename Begin, typename Take>
  void Walk(Begin&& begin, Take&& take);

  TBlobFile& file_;
  int fieldNo_;
  std::int32_t recordNumber_;
  std::int32_t openedFirstBlock_;
  std::int32_t firstBlock_;
  std::int32_t openedSignature_;
  std::int32_t chainSignature_;
  std::int32_t signature_;
  int mode_;
  bool modified_ = false;
  int useCount_ = 0;
  bool giveBack_ = false;
  bool spent_ = false;

  // Grown without clearing, since almost every byte is written at once.
  TLargeBuffer data_;
  std::int64_t size_ = 0;
  std::int64_t capacity_ = 0;
};

}  // namespace horvane::engine
