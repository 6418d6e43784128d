// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/BlobStream.h"

#include <algorithm>
#include <cstring>

#include "engine/cursor/DataCursor.h"
#include "engine/public/DataSetError.h"
#include "engine/public/EngineError.h"
#include "engine/public/EngineField.h"
#include "engine/public/EngineTable.h"
#include "engine/storage/BlobBuffer.h"

namespace horvane::engine {

TEngineBlobStream::TEngineBlobStream(TEngineField& field, int mode)
    : dataSet_(field.DataSet()),
      cursor_(field.DataSet().Cursor()),
      fieldNo_(field.FieldNo()),
      fieldName_(field.FieldName()),
      mode_(mode) {
  dataSet_.CheckActive();
  if (mode_ != bmRead) {
    if (dataSet_.ReadOnly()) RaiseDataSetError("Field %s cannot be modified.", fieldName_);
    dataSet_.EditBuffer();  // raises outside edit and insert state
  }
  int code = Open();
  // Another cursor may have rewritten the record since the dataset read it:
  // read it again, once.
  if (code == kRecordChanged && mode_ == bmRead) {
    dataSet_.Refresh();
    code = Open();
  }
  if (code != 0) Raise(code);
  opened_ = true;
  if (mode_ == bmWrite) Truncate();
}

TEngineBlobStream::~TEngineBlobStream() {
  if (!opened_) return;
  try {
    if (wrote_) dataSet_.RecordChanged();
    if (!cursor_.IsBlobModified(fieldNo_, record_)) cursor_.FreeBlob(fieldNo_, record_);
  } catch (...) {
    // A destructor cannot report; the blob stays open until the record is
    // posted or cancelled.
  }
}

std::uint8_t* TEngineBlobStream::RecordBuffer() {
  const TDataSetState state = dataSet_.State();
  if (state == dsEdit || state == dsInsert) return dataSet_.EditBuffer();
  const std::uint8_t* active = dataSet_.ActiveBuffer();
  copy_.assign(active, active + cursor_.GetRecordSize());
  return copy_.data();
}

int TEngineBlobStream::Open() {
  record_ = RecordBuffer();
  std::int64_t size = 0;
  return cursor_.OpenBlob(fieldNo_, record_, size,
                          mode_ == bmRead ? kBlobOpenRead : kBlobOpenWrite);
}

void TEngineBlobStream::Raise(int code) const {
  if (code == kInvalidBlobField) {
    RaiseEngineError(code, {fieldName_, cursor_.GetTableName()});
  }
  RaiseEngineError(code, {cursor_.GetTableName()});
}

std::int64_t TEngineBlobStream::Read(void* buffer, std::int64_t count) {
  std::int64_t read = 0;
  const int code = cursor_.GetBlob(fieldNo_, record_, position_, std::max<std::int64_t>(count, 0),
                                   static_cast<std::uint8_t*>(buffer), read);
  if (code == kInvalidBlobOffset) return 0;
  if (code != 0 && code != kEndOfBlob) Raise(code);
  position_ += read;
  return read;
}

std::int64_t TEngineBlobStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  // A blob read outside an edit lives in a private copy of the record:
  // whatever were written there would be lost.
  if (!copy_.empty()) RaiseDataSetError("Table is not in edit or insert mode.");
  const int code = cursor_.PutBlob(fieldNo_, record_, position_, count,
                                   static_cast<const std::uint8_t*>(buffer));
  if (code != 0) Raise(code);
  position_ += count;
  wrote_ = true;
  return count;
}

std::int64_t TEngineBlobStream::Seek(std::int64_t offset, int origin) {
  std::int64_t base = 0;
  if (origin == soFromCurrent) base = position_;
  if (origin == soFromEnd) base = GetBlobSize();
  position_ = std::max<std::int64_t>(0, base + offset);
  return position_;
}

void TEngineBlobStream::ExpectWrite(std::int64_t count) {
  // Only a hint: a blob that cannot take the bytes refuses them when they
  // are written.
  if (count <= 0 || !copy_.empty() || position_ > TBlobBuffer::kMaxBlobSize - count) return;
  cursor_.ReserveBlob(fieldNo_, record_, position_ + count);
}

const std::uint8_t* TEngineBlobStream::Contents() {
  // Reads deliver the open contents as they are, from any position.
  return cursor_.BlobContents(fieldNo_, record_);
}

TLargeBuffer TEngineBlobStream::TakeContents() {
  const std::int64_t size = GetBlobSize();
  if (size == 0) return nullptr;
  // A blob opened in the private copy of the record is this stream's own.
  if (!copy_.empty()) return cursor_.TakeBlobContents(fieldNo_, record_);
  TLargeBuffer bytes = AllocateLargeBuffer(static_cast<std::size_t>(size));
  std::memcpy(bytes.get(), Contents(), static_cast<std::size_t>(size));
  return bytes;
}

void TEngineBlobStream::Truncate() {
  if (!copy_.empty()) RaiseDataSetError("Table is not in edit or insert mode.");
  const int code = cursor_.TruncateBlob(fieldNo_, record_, position_);
  if (code != 0) Raise(code);
  wrote_ = true;
}

void TEngineBlobStream::GiveBackOnPost() {
  // Only the contents of the dataset's own record are posted.
  if (!copy_.empty()) RaiseDataSetError("Table is not in edit or insert mode.");
  const int code = cursor_.GiveBackBlobOnPost(fieldNo_, record_);
  if (code != 0) Raise(code);
}

std::int64_t TEngineBlobStream::GetBlobSize() {
  std::int64_t size = 0;
  const int code = cursor_.GetBlobSize(fieldNo_, record_, size);
  if (code != 0) Raise(code);
  return size;
}

}  // namespace horvane::engine
