// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Blob operations of TDataCursor: handed to the cursor's open-blob set,
// under the table's locks, and the posting of blobs with a record.

#include "engine/cursor/DataCursorState.h"
#include "engine/public/EngineError.h"
#include "engine/storage/BlobFile.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"

namespace horvane::engine {

// Forwards each blob operation on a field of a record buffer to the cursor's open-blob set, after
// CheckOpenCursor raises kNoCurrentRecord when the cursor has no table. Only OpenBlob and SendBlob
// hold the table's read lock around the forwarded call; the other operations reach the blob set
// without taking it. BlobContents, IsBlobModified and CancelBlobs make no such check: on a cursor
// without a table they answer null or false, or do nothing. PostBlobs runs its posting steps in a
// fixed order and ends by freeing every open blob.
int TDataCursor::OpenBlob(int fieldNo, std::uint8_t* record, std::int64_t& size, int mode) {
  CheckOpenCursor();
  TTableReadLock lock(*s_->table);
  return s_->blobs.OpenBlob(fieldNo, record, size, mode);
}

// The callbacks are passed through unchanged, so any call the blob set makes to begin or put
// happens while this read lock is still held.
int TDataCursor::SendBlob(
    int fieldNo, const std::uint8_t* record, const std::function<void(std::int64_t length)>& begin,
    const std::function<void(std::int64_t at, const std::uint8_t* bytes, int count)>& put) {
  CheckOpenCursor();
  TTableReadLock lock(*s_->table);
  return s_->blobs.SendBlob(fieldNo, record, begin, put);
}

int TDataCursor::GetBlob(int fieldNo, std::uint8_t* record, std::int64_t offset, std::int64_t count,
                         std::uint8_t* target, std::int64_t& read) {
  CheckOpenCursor();
  return s_->blobs.GetBlob(fieldNo, record, offset, count, target, read);
}

int TDataCursor::PutBlob(int fieldNo, std::uint8_t* record, std::int64_t offset, std::int64_t count,
                         const std::uint8_t* source) {
  CheckOpenCursor();
  return s_->blobs.PutBlob(fieldNo, record, offset, count, source);
}

int TDataCursor::TruncateBlob(int fieldNo, std::uint8_t* record, std::int64_t length) {
  CheckOpenCursor();
  return s_->blobs.TruncateBlob(fieldNo, record, length);
}

int TDataCursor::GetBlobSize(int fieldNo, const std::uint8_t* record, std::int64_t& size) {
  CheckOpenCursor();
  return s_->blobs.GetBlobSize(fieldNo, record, size);
}

int TDataCursor::ReserveBlob(int fieldNo, const std::uint8_t* record, std::int64_t size) {
  CheckOpenCursor();
  return s_->blobs.ReserveBlob(fieldNo, record, size);
}

int TDataCursor::GiveBackBlobOnPost(int fieldNo, const std::uint8_t* record) {
  CheckOpenCursor();
  return s_->blobs.GiveBackOnPost(fieldNo, record);
}

TLargeBuffer TDataCursor::TakeBlobContents(int fieldNo, const std::uint8_t* record) {
  CheckOpenCursor();
  return s_->blobs.TakeBlobContents(fieldNo, record);
}

const std::uint8_t* TDataCursor::BlobContents(int fieldNo, const std::uint8_t* record) const {
  if (s_->table == nullptr) return nullptr;
  return s_->blobs.BlobContents(fieldNo, record);
}

int TDataCursor::FreeBlob(int fieldNo, std::uint8_t* record) {
  CheckOpenCursor();
  return s_->blobs.FreeBlob(fieldNo, record);
}

bool TDataCursor::IsBlobModified(int fieldNo, const std::uint8_t* record) const {
  return s_->table != nullptr && s_->blobs.IsBlobModified(fieldNo, record);
}

void TDataCursor::CancelBlobs(std::uint8_t* record) {
  // With no blob open there is nothing to cancel, so the blob set is left untouched.
  if (s_->table == nullptr || s_->blobs.OpenCount() == 0) return;
  s_->blobs.CancelAllBlobs(record);
}

void TDataCursor::PostBlobs(std::uint8_t* record) {
  TState& s = *s_;
  // Makes no open-cursor check; it returns at once when the table has no blobs or none is open.
  if (!s.hasBlobs || s.blobs.OpenCount() == 0) return;
  s.blobs.UpdateBlobSignatures(record);
  s.blobs.FlushBlobBuffers(record);
  s.blobs.UpdateBlobBlocks(record);
  // Freeing comes last, after the signature, buffer and block steps have run over the blobs still
  // open for this record.
  s.blobs.FreeAllBlobs();
}

}  // namespace horvane::engine
