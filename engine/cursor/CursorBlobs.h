// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TCursorBlobs: the blobs one cursor has open, and the blob operations of
// the cursor, which delegates to it.
//
// Opening a blob reads its whole contents into a TBlobBuffer and puts a
// handle into the record buffer's blob slot in place of the first block
// number. Handles are negative (-1 .. -128, one per open buffer of this
// cursor), so they cannot be mistaken for block numbers; they exist only in
// record buffers in memory and never reach a file. While a blob is open its
// slot's null flag says whether the open contents are non-empty.
//
// The operations answer an engine error number (0 = success) instead of
// raising, as the cursor's callers expect; errors met while reading or
// writing chains (8708, 8711, 8963, file errors) come back the same way.
//
// Posting a record with open blobs runs, in this order:
//   UpdateBlobSignatures  modified blobs get a new signature (slot too)
//   FlushBlobBuffers      modified blobs are written (empty ones freed)
//   UpdateBlobBlocks      slots get their first block numbers back
//   FreeAllBlobs          every buffer is discarded
// CancelAllBlobs puts back what the slots held when their blobs were
// opened; DeleteAllBlobs empties every blob of a record so that posting
// the deletion frees the chains.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/storage/BlobBuffer.h"
#include "engine/storage/FieldDefinition.h"

namespace horvane::engine {

class TBlobFile;

class TCursorBlobs {
 public:
  static constexpr int kMaxOpenBlobs = 128;

  TCursorBlobs();
  ~TCursorBlobs();
  TCursorBlobs(const TCursorBlobs&) = delete;
  TCursorBlobs& operator=(const TCursorBlobs&) = delete;

  // Binds to an open table: its field definitions (field n at index n - 1,
  // kept alive by the caller), its blob file (null without blob fields),
  // the data file's blob signature counter and the name for messages.
  void Attach(std::span<const TFieldDefinition> fields, TBlobFile* blobFile,
              std::function<std::int32_t()> nextSignature, std::string tableName);
  // Discards every open blob and forgets the table.
  void Detach();

  // Opens the blob of a field (or takes one more use of the blob already
  // open in the slot) and answers its size. Codes: 10753 not a blob field,
  // 9494 already 128 blobs open, 9998 a negative slot value that is not a
  // handle of this cursor, and the codes of reading the chain.
  int OpenBlob(int fieldNo, std::uint8_t* record, std::int64_t& size, int mode);
  // What OpenBlob in read mode followed by reading the whole blob does, with
  // the same answers, except that the contents are handed to `put` a block
  // at a time (see TBlobBuffer::Send) instead of being held; nothing stays
  // open.
  int SendBlob(int fieldNo, const std::uint8_t* record,
               const std::function<void(std::int64_t length)>& begin,
               const std::function<void(std::int64_t at, const std::uint8_t* bytes, int count)>& put);
  // Copies count bytes from offset; past the end only the bytes up to it
  // are copied (none at or past the end) and the answer is 8711.
  int GetBlob(int fieldNo, std::uint8_t* record, std::int64_t offset, std::int64_t count,
              std::uint8_t* target, std::int64_t& read);
  // Stores count bytes at offset, growing the blob with zeros as needed.
  int PutBlob(int fieldNo, std::uint8_t* record, std::int64_t offset, std::int64_t count,
              const std::uint8_t* source);
  // Makes the blob `length` bytes long.
  int TruncateBlob(int fieldNo, std::uint8_t* record, std::int64_t length);
  int GetBlobSize(int fieldNo, const std::uint8_t* record, std::int64_t& size) const;
  // Makes room for `size` bytes of contents (up to the largest blob size);
  // the contents do not change.
  int ReserveBlob(int fieldNo, const std::uint8_t* record, std::int64_t size);
  // Moves the open contents out, leaving the open blob empty; null when
  // there is no open blob in the slot.
  TLargeBuffer TakeBlobContents(int fieldNo, const std::uint8_t* record);
  // The post may give the open contents' memory back as it writes them
  // (TBlobBuffer::GiveBackOnWrite).
  int GiveBackOnPost(int fieldNo, const std::uint8_t* record);
  // The open contents, or null when there is no open blob in the slot.
  const std::uint8_t* BlobContents(int fieldNo, const std::uint8_t* record) const;
  // Drops one use; after the last the buffer goes and the slot gets back
  // the first block number it held when the blob was opened.
  int FreeBlob(int fieldNo, std::uint8_t* record);
  // True when the field's slot holds a handle of this cursor whose contents
  // were changed.
  bool IsBlobModified(int fieldNo, const std::uint8_t* record) const;

  // --- Posting, called by the record operations ----------------------------
  void UpdateBlobSignatures(std::uint8_t* record);
  // 8963 when the modified blobs were opened on different records.
  void FlushBlobBuffers(std::uint8_t* record);
  void UpdateBlobBlocks(std::uint8_t* record);
  void FreeAllBlobs();
  void CancelAllBlobs(std::uint8_t* record);
  // Raises on failure (the deletion must not go on without its blobs).
  void DeleteAllBlobs(std::uint8_t* record);

  int OpenCount() const { return openCount_; }

 private:
  const TFieldDefinition* BlobField(int fieldNo) const;
  // The open buffer a slot's handle names, or null.
  TBlobBuffer* Lookup(const TFieldDefinition& field, const std::uint8_t* record) const;
  // Writes a handle or a block number into the slot with its null flag.
  static void PutSlot(const TFieldDefinition& field, std::uint8_t* record, std::int32_t value,
                      bool hasData);
  void Discard(const TFieldDefinition& field, std::uint8_t* record, TBlobBuffer* buffer);
  int HandleIndex(std::int32_t handle) const;
  std::int32_t HandleOf(const TBlobBuffer* buffer) const;
  template <typename F>
  void ForEachOpen(std::uint8_t* record, F&& visit);

  std::span<const TFieldDefinition> fields_;
  TBlobFile* blobFile_ = nullptr;
  std::function<std::int32_t()> nextSignature_;
  std::string tableName_;
  std::array<std::unique_ptr<TBlobBuffer>, kMaxOpenBlobs> buffers_;
  int openCount_ = 0;
};

}  // namespace horvane::engine
