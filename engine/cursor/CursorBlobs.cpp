// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/cursor/CursorBlobs.h"

#include <utility>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/public/FieldTypes.h"
#include "engine/storage/BlobFile.h"
#include "engine/storage/Record.h"

namespace horvane::engine {
namespace {

// Runs a step that may raise and answers its error number instead.
template <typename F>
int Guard(F&& step) {
  // Only EEngineError is turned into its code, and 0 means the step succeeded. Any other exception
  // passes through.
  try {
    step();
  } catch (const EEngineError& error) {
    return error.Code();
  }
  return 0;
}

std::int32_t SlotValue(const TFieldDefinition& field, const std::uint8_t* record) {
  std::uint8_t value[4];
  // A slot value above 0 is a first block number, 0 means empty, and a negative value is the
  // handle of an open buffer.
  InternalGetField(field, record, value);
  return LoadI32(value);
}

}  // namespace

TCursorBlobs::TCursorBlobs() = default;
TCursorBlobs::~TCursorBlobs() = default;

void TCursorBlobs::Attach(std::span<const TFieldDefinition> fields, TBlobFile* blobFile,
                          std::function<std::int32_t()> nextSignature, std::string tableName) {
  // Buffers open for an earlier table are dropped first, because the handles in the records refer
  // to them.
  FreeAllBlobs();
  fields_ = fields;
  blobFile_ = blobFile;
  nextSignature_ = std::move(nextSignature);
  tableName_ = std::move(tableName);
}

void TCursorBlobs::Detach() {
  FreeAllBlobs();
  fields_ = {};
  blobFile_ = nullptr;
  // tableName_ is kept and is still used in later error messages.
  nextSignature_ = nullptr;
}

// ---------------------------------------------------------------------------
// Handles

const TFieldDefinition* TCursorBlobs::BlobField(int fieldNo) const {
  // Field numbers start at 1. A number out of range, or a field that is not a blob, gives null.
  if (fieldNo < 1 || fieldNo > std::ssize(fields_)) return nullptr;
  const TFieldDefinition& field = fields_[static_cast<std::size_t>(fieldNo - 1)];
  return field.DataType == etBlob ? &field : nullptr;
}

int TCursorBlobs::HandleIndex(std::int32_t handle) const {
  // Handles -1..-kMaxOpenBlobs map to indexes 0..kMaxOpenBlobs-1, for example -3 gives 2. A value
  // of 0 or above is a block number, not a handle.
  if (handle >= 0 || handle < -kMaxOpenBlobs) return -1;
  return -handle - 1;
}

// Returns 0 when the buffer is not found, and HandleIndex rejects 0.
std::int32_t TCursorBlobs::HandleOf(const TBlobBuffer* buffer) const {
  for (int i = 0; i < kMaxOpenBlobs; ++i) {
    if (buffers_[static_cast<std::size_t>(i)].get() == buffer) return -(i + 1);
  }
  return 0;
}

TBlobBuffer* TCursorBlobs::Lookup(const TFieldDefinition& field, const std::uint8_t* record) const {
  const int index = HandleIndex(SlotValue(field, record));
  if (index < 0) return nullptr;
  TBlobBuffer* buffer = buffers_[static_cast<std::size_t>(index)].get();
  // A handle copied into another field's slot does not name that field's blob.
  if (buffer == nullptr || buffer->FieldNo() != field.FieldNo) return nullptr;
  return buffer;
}

void TCursorBlobs::PutSlot(const TFieldDefinition& field, std::uint8_t* record, std::int32_t value,
                           bool hasData) {
  std::uint8_t bytes[4];
  StoreI32(bytes, value);
  InternalPutField(field, record, bytes, hasData);
}

void TCursorBlobs::Discard(const TFieldDefinition& field, std::uint8_t* record,
                           TBlobBuffer* buffer) {
  // Puts back the first block and signature recorded when the blob was opened, so changes not
  // posted are dropped. The handle slot is then freed.
  PutSlot(field, record, buffer->OpenedFirstBlock(), buffer->OpenedFirstBlock() > 0);
  PutBlobSignature(field, record, buffer->OpenedSignature());
  const int index = HandleIndex(HandleOf(buffer));
  if (index >= 0) {
    buffers_[static_cast<std::size_t>(index)].reset();
    --openCount_;
  }
}

template <typename F>
void TCursorBlobs::ForEachOpen(std::uint8_t* record, F&& visit) {
  for (const TFieldDefinition& field : fields_) {
    // Visits only blob fields whose slot names an open buffer of that same field.
    if (field.DataType != etBlob) continue;
    if (TBlobBuffer* buffer = Lookup(field, record)) visit(field, buffer);
  }
}

// ---------------------------------------------------------------------------
// Operations on one blob

int TCursorBlobs::OpenBlob(int fieldNo, std::uint8_t* record, std::int64_t& size, int mode) {
  size = 0;
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr || blobFile_ == nullptr) return kInvalidBlobField;
  const std::int32_t value = SlotValue(*field, record);
  // The blob is already open here. It shares the buffer, counts one more use, and only ever raises
  // the mode.
  if (value < 0) {
    TBlobBuffer* buffer = Lookup(*field, record);
    if (buffer == nullptr) return kInvalidBlobOffset;
    buffer->AddUse();
    if (mode > buffer->Mode()) buffer->SetMode(mode);
    size = buffer->Size();
    return 0;
  }
  if (openCount_ >= kMaxOpenBlobs) return kTooManyOpenBlobs;
  int index = 0;
  while (buffers_[static_cast<std::size_t>(index)] != nullptr) ++index;

  auto buffer = std::make_unique<TBlobBuffer>(*blobFile_, fieldNo, GetRecordNo(record), value,
                                              GetBlobSignature(*field, record), mode);
  // A value of 0 is an empty blob, so nothing is read. If the read fails, the buffer is destroyed,
  // the slot keeps its block number and the error code is returned.
  if (value > 0) {
    if (const int code = Guard([&] { buffer->Read(); })) return code;
  }
  buffer->AddUse();
  size = buffer->Size();
  // The slot now holds the handle, for example -1 for index 0, until posting or Discard replaces
  // it.
  PutSlot(*field, record, -(index + 1), size > 0);
  buffers_[static_cast<std::size_t>(index)] = std::move(buffer);
  ++openCount_;
  return 0;
}

int TCursorBlobs::SendBlob(
    int fieldNo, const std::uint8_t* record, const std::function<void(std::int64_t length)>& begin,
    const std::function<void(std::int64_t at, const std::uint8_t* bytes, int count)>& put) {
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr || blobFile_ == nullptr) return kInvalidBlobField;
  const std::int32_t value = SlotValue(*field, record);
  // An open blob is sent from memory in a single put call.
  if (value < 0) {
    const TBlobBuffer* open = Lookup(*field, record);
    if (open == nullptr) return kInvalidBlobOffset;
    begin(open->Size());
    if (open->Size() > 0) put(0, open->Data(), static_cast<int>(open->Size()));
    return 0;
  }
  // Even a temporary buffer is refused at the open limit, though it never enters buffers_.
  if (openCount_ >= kMaxOpenBlobs) return kTooManyOpenBlobs;
  TBlobBuffer buffer(*blobFile_, fieldNo, GetRecordNo(record), value,
                     GetBlobSignature(*field, record), kBlobOpenRead);
  return Guard([&] { buffer.Send(begin, put); });
}

int TCursorBlobs::GetBlob(int fieldNo, std::uint8_t* record, std::int64_t offset,
                          std::int64_t count, std::uint8_t* target, std::int64_t& read) {
  read = 0;
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return kInvalidBlobField;
  TBlobBuffer* buffer = Lookup(*field, record);
  if (buffer == nullptr) return kInvalidBlobHandle;
  if (offset < 0) return kInvalidBlobOffset;
  if (count < 0) return kInvalidBlobLength;
  read = buffer->GetData(offset, count, target);
  // read holds what GetData copied, and kEndOfBlob signals that the request went past the end.
  // Example: size 100, offset 90, count 20.
  return count > buffer->Size() - offset ? kEndOfBlob : 0;
}

int TCursorBlobs::PutBlob(int fieldNo, std::uint8_t* record, std::int64_t offset,
                          std::int64_t count, const std::uint8_t* source) {
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return kInvalidBlobField;
  TBlobBuffer* buffer = Lookup(*field, record);
  if (buffer == nullptr) return kInvalidBlobHandle;
  if (offset < 0) return kInvalidBlobOffset;
  // Written as offset > max - count so that offset + count cannot overflow.
  if (count < 0 || offset > TBlobBuffer::kMaxBlobSize - count) return kInvalidBlobLength;
  // A write past the end first extends the blob to the offset.
  if (offset > buffer->Size()) buffer->SetSize(offset);
  buffer->PutData(offset, count, source);
  buffer->SetModified(true);
  // Writes the same handle back only to update whether the field holds data.
  PutSlot(*field, record, SlotValue(*field, record), buffer->Size() > 0);
  return 0;
}

int TCursorBlobs::TruncateBlob(int fieldNo, std::uint8_t* record, std::int64_t length) {
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return kInvalidBlobField;
  TBlobBuffer* buffer = Lookup(*field, record);
  if (buffer == nullptr) return kInvalidBlobHandle;
  if (length < 0 || length > TBlobBuffer::kMaxBlobSize) return kInvalidBlobLength;
  // Marked modified only when SetSize reports a change.
  if (buffer->SetSize(length)) buffer->SetModified(true);
  PutSlot(*field, record, SlotValue(*field, record), buffer->Size() > 0);
  return 0;
}

int TCursorBlobs::GetBlobSize(int fieldNo, const std::uint8_t* record, std::int64_t& size) const {
  size = 0;
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return kInvalidBlobField;
  const TBlobBuffer* buffer = Lookup(*field, record);
  if (buffer == nullptr) return kInvalidBlobHandle;
  size = buffer->Size();
  return 0;
}

int TCursorBlobs::ReserveBlob(int fieldNo, const std::uint8_t* record, std::int64_t size) {
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return kInvalidBlobField;
  TBlobBuffer* buffer = Lookup(*field, record);
  if (buffer == nullptr) return kInvalidBlobHandle;
  // Sizes outside 1..kMaxBlobSize are ignored and still return 0.
  if (size > 0 && size <= TBlobBuffer::kMaxBlobSize) buffer->ReserveCapacity(size);
  return 0;
}

int TCursorBlobs::GiveBackOnPost(int fieldNo, const std::uint8_t* record) {
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return kInvalidBlobField;
  TBlobBuffer* buffer = Lookup(*field, record);
  if (buffer == nullptr) return kInvalidBlobHandle;
  buffer->GiveBackOnWrite();
  return 0;
}

TLargeBuffer TCursorBlobs::TakeBlobContents(int fieldNo, const std::uint8_t* record) {
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return nullptr;
  TBlobBuffer* buffer = Lookup(*field, record);
  return buffer == nullptr ? nullptr : buffer->TakeData();
}

const std::uint8_t* TCursorBlobs::BlobContents(int fieldNo, const std::uint8_t* record) const {
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return nullptr;
  const TBlobBuffer* buffer = Lookup(*field, record);
  return buffer == nullptr ? nullptr : buffer->Data();
}

int TCursorBlobs::FreeBlob(int fieldNo, std::uint8_t* record) {
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return kInvalidBlobField;
  TBlobBuffer* buffer = Lookup(*field, record);
  if (buffer == nullptr) return kInvalidBlobHandle;
  // Discard runs only when the last use is dropped.
  if (buffer->DropUse() == 0) Discard(*field, record, buffer);
  return 0;
}

bool TCursorBlobs::IsBlobModified(int fieldNo, const std::uint8_t* record) const {
  const TFieldDefinition* field = BlobField(fieldNo);
  if (field == nullptr) return false;
  const TBlobBuffer* buffer = Lookup(*field, record);
  return buffer != nullptr && buffer->Modified();
}

// ---------------------------------------------------------------------------
// Posting

void TCursorBlobs::UpdateBlobSignatures(std::uint8_t* record) {
  ForEachOpen(record, [&](const TFieldDefinition& field, TBlobBuffer* buffer) {
    if (!buffer->Modified()) return;
    // A modified blob needs a fresh signature, so a cursor attached without a source of signatures
    // raises an error.
    if (!nextSignature_) RaiseEngineError(kBlobBuffersCorrupt, {tableName_});
    const std::int32_t signature = nextSignature_();
    buffer->SetSignature(signature);
    PutBlobSignature(field, record, signature);
  });
}

void TCursorBlobs::FlushBlobBuffers(std::uint8_t* record) {
  std::vector<TBlobBuffer*> modified;
  ForEachOpen(record, [&](const TFieldDefinition&, TBlobBuffer* buffer) {
    if (buffer->Modified()) modified.push_back(buffer);
  });
  // Every modified buffer must belong to the same record before any is written, so a mismatch
  // writes nothing.
  for (const TBlobBuffer* buffer : modified) {
    if (buffer->RecordNumber() != modified.front()->RecordNumber()) {
      RaiseEngineError(kBlobBuffersCorrupt, {tableName_});
    }
  }
  for (TBlobBuffer* buffer : modified) buffer->Write();
}

void TCursorBlobs::UpdateBlobBlocks(std::uint8_t* record) {
  ForEachOpen(record, [&](const TFieldDefinition& field, TBlobBuffer* buffer) {
    // The slot gets the block number, so Lookup no longer finds these buffers through this record.
    PutSlot(field, record, buffer->FirstBlock(), buffer->FirstBlock() > 0);
  });
}

void TCursorBlobs::FreeAllBlobs() {
  // Record slots may still hold the old negative handles.
  for (auto& buffer : buffers_) buffer.reset();
  openCount_ = 0;
}

void TCursorBlobs::CancelAllBlobs(std::uint8_t* record) {
  ForEachOpen(record, [&](const TFieldDefinition& field, TBlobBuffer* buffer) {
    // Discards each open blob whatever its use count.
    Discard(field, record, buffer);
  });
}

void TCursorBlobs::DeleteAllBlobs(std::uint8_t* record) {
  for (const TFieldDefinition& field : fields_) {
    if (field.DataType != etBlob) continue;
    TBlobBuffer* buffer = Lookup(field, record);
    if (buffer == nullptr) {
      const std::int32_t value = SlotValue(field, record);
      // A negative slot with no matching buffer is a handle that names nothing.
      if (value < 0) RaiseEngineError(kInvalidBlobOffset, {tableName_});
      if (blobFile_ == nullptr) RaiseEngineError(kInvalidBlobField, {field.GetName(), tableName_});
      if (openCount_ >= kMaxOpenBlobs) RaiseEngineError(kTooManyOpenBlobs, {tableName_});
      // The contents are about to go: the chain is checked when it is
      // freed, so there is no need to read it first.
      int index = 0;
      while (buffers_[static_cast<std::size_t>(index)] != nullptr) ++index;
      auto fresh =
          std::make_unique<TBlobBuffer>(*blobFile_, field.FieldNo, GetRecordNo(record), value,
                                        GetBlobSignature(field, record), kBlobOpenWrite);
      fresh->AddUse();
      buffer = fresh.get();
      buffers_[static_cast<std::size_t>(index)] = std::move(fresh);
      ++openCount_;
      PutSlot(field, record, -(index + 1), false);
    }
    buffer->SetMode(kBlobOpenWrite);
    // A stored chain must be freed even when its length already reads 0.
    if (buffer->SetSize(0) || buffer->FirstBlock() != 0) buffer->SetModified(true);
    // The field then reads as holding no data.
    PutSlot(field, record, SlotValue(field, record), false);
  }
}

}  // namespace horvane::engine
