// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/FileHandler.h"

#include <limits>

#include "engine/public/EngineError.h"

namespace horvane::engine {

// tableName_ is built from fileName_ after fileName_ has taken the moved string. This works
// because fileName_ is declared first and so is initialised first. Errors therefore name the file
// until SetTableName replaces it.
TFileHandler::TFileHandler(std::string fileName, bool inMemory, bool exclusive, bool readOnly,
                           bool deleteOnClose)
    : fileName_(std::move(fileName)),
      tableName_(fileName_),
      inMemory_(inMemory),
      exclusive_(exclusive),
      readOnly_(readOnly),
      deleteOnClose_(deleteOnClose) {}

// The handle is returned through the list, not to the file object directly. The list can then drop
// a disk entry or unlink a delete-on-close file once the last handle goes.
TFileHandler::~TFileHandler() {
  if (isOpen_) TFileList::Instance().CloseFile(file_, handle_);
}

void TFileHandler::RequireOpen(int code) const {
  if (!isOpen_) RaiseEngineError(code, {tableName_});
}

// Opening an open handler does nothing. Existence is checked first, so a missing file raises
// kTableNotFound whatever the list's OpenFile would answer.
void TFileHandler::OpenFile() {
  if (isOpen_) return;
  TFileList& list = TFileList::Instance();
  if (!list.FileExists(fileName_, inMemory_)) RaiseEngineError(kTableNotFound, {tableName_});
  TAbstractFile* file = nullptr;
  const int handle = list.OpenFile(fileName_, inMemory_, exclusive_, deleteOnClose_, file);
  // The list reports a refusal as a negated engine code, so it is negated back before raising.
  if (handle < 0) RaiseEngineError(-handle, {tableName_});
  file_ = file;
  handle_ = handle;
  isOpen_ = true;
}

void TFileHandler::CreateFile() {
  // The list refuses to create a file that still has open handles, so this handler's own handle is
  // closed first.
  if (isOpen_) CloseFile();
  TAbstractFile* file = nullptr;
  const int handle = TFileList::Instance().CreateFile(fileName_, inMemory_, deleteOnClose_, file);
  if (handle < 0) RaiseEngineError(-handle, {tableName_});
  file_ = file;
  handle_ = handle;
  isOpen_ = true;
}

void TFileHandler::CloseFile() {
  if (!isOpen_) return;
  // The handler's fields are cleared before the list call, so from here on the handler counts as
  // closed.
  TAbstractFile* file = file_;
  file_ = nullptr;
  isOpen_ = false;
  TFileList::Instance().CloseFile(file, handle_);
  handle_ = 0;
}

void TFileHandler::DeleteFile() {
  // The list answers kAccessDenied while any handle is open, so this handler's own handle must go
  // first.
  CloseFile();
  const int rc = TFileList::Instance().DeleteFile(fileName_, inMemory_);
  if (rc < 0) RaiseEngineError(-rc, {tableName_});
}

bool TFileHandler::Exists() const {
  return TFileList::Instance().FileExists(fileName_, inMemory_);
}

std::int64_t TFileHandler::Read(void* buffer, std::int64_t count, bool shortReadAllowed) {
  RequireOpen(kReadError);
  // Held-back writes are settled before the transfer, so the bytes read already include them.
  if (pendingWrites_) SettlePendingWrites();
  const std::int64_t got = file_->Read(handle_, buffer, count);
  if (got < count && !shortReadAllowed) RaiseEngineError(kReadError, {tableName_});
  return got;
}

void TFileHandler::Write(const void* buffer, std::int64_t count) {
  RequireOpen(kWriteError);
  if (pendingWrites_) SettlePendingWrites();
  if (file_->Write(handle_, buffer, count) != count) RaiseEngineError(kWriteError, {tableName_});
}

std::int64_t TFileHandler::ReadAt(std::int64_t offset, void* buffer, std::int64_t count,
                                  bool shortReadAllowed) {
  RequireOpen(kReadError);
  if (pendingWrites_) SettlePendingWrites();
  const std::int64_t got = file_->ReadAt(handle_, offset, buffer, count);
  // A negative result comes from an unknown handle or a negative offset, and is raised like a
  // short read.
  if (got < 0 || (got < count && !shortReadAllowed)) RaiseEngineError(kReadError, {tableName_});
  return got;
}

void TFileHandler::WriteAt(std::int64_t offset, const void* buffer, std::int64_t count) {
  RequireOpen(kWriteError);
  if (pendingWrites_) SettlePendingWrites();
  // The section is held across the seek and the write, so no other thread can move the shared
  // position between them.
  std::lock_guard lock(file_->Section());
  if (file_->Seek(handle_, offset, TSeekOrigin::FromBeginning) < 0) {
    RaiseEngineError(kWriteError, {tableName_});
  }
  Write(buffer, count);
}

void TFileHandler::WritePiecesAt(std::int64_t offset, const std::uint8_t* const* pieces,
                                 std::int64_t count, std::int64_t size) {
  RequireOpen(kWriteError);
  if (pendingWrites_) SettlePendingWrites();
  if (count <= 0 || size <= 0) return;
  // Checked before count * size is formed, so the product that WritePieces answers is compared
  // without overflow.
  if (count > std::numeric_limits<std::int64_t>::max() / size) {
    RaiseEngineError(kWriteError, {tableName_});
  }
  std::lock_guard lock(file_->Section());
  if (file_->Seek(handle_, offset, TSeekOrigin::FromBeginning) < 0) {
    RaiseEngineError(kWriteError, {tableName_});
  }
  if (file_->WritePieces(handle_, pieces, count, size) != count * size) {
    RaiseEngineError(kWriteError, {tableName_});
  }
}

void TFileHandler::FillAt(std::int64_t offset, std::int64_t count,
                          const TAbstractFile::TFiller& fill) {
  RequireOpen(kWriteError);
  if (pendingWrites_) SettlePendingWrites();
  if (count <= 0) return;
  // No seek is needed here: TAbstractFile::FillAt sets the handle's position itself.
  if (file_->FillAt(handle_, offset, count, fill) != count) {
    RaiseEngineError(kWriteError, {tableName_});
  }
}

std::int64_t TFileHandler::Seek(std::int64_t offset, TSeekOrigin origin) {
  RequireOpen(kReadError);
  if (pendingWrites_) SettlePendingWrites();
  const std::int64_t position = file_->Seek(handle_, offset, origin);
  // A negative position covers a target before the start, an overflowing sum and an unknown
  // handle.
  if (position < 0) RaiseEngineError(kReadError, {tableName_});
  return position;
}

std::int64_t TFileHandler::GetPos() const {
  // Unlike the other queries, this one does not settle held-back writes first.
  RequireOpen(kReadError);
  return file_->GetPosition(handle_);
}

std::int64_t TFileHandler::GetSize() const {
  RequireOpen(kReadError);
  // The size counts the held-back writes: settling them changes what the
  // file holds, not what the handler's owner describes.
  if (pendingWrites_) const_cast<TFileHandler*>(this)->SettlePendingWrites();
  return file_->GetFileSize();
}

void TFileHandler::Flush() {
  if (isOpen_ && pendingWrites_) SettlePendingWrites();
  // The write-behind bytes reach the file before it is asked to flush. On a disk file that flush
  // is fdatasync; the base class does nothing.
  if (isOpen_) file_->Flush(handle_);
}

void TFileHandler::LockFileHandler() const {
  // A closed handler still pushes an entry (null), so every lock has a matching pop and the two
  // calls stay paired.
  TAbstractFile* file = isOpen_ ? file_ : nullptr;
  if (file != nullptr) file->Section().lock();
  lockStack_.push_back(file);
}

void TFileHandler::UnlockFileHandler() const {
  // An unlock without a pending lock is ignored.
  if (lockStack_.empty()) return;
  TAbstractFile* file = lockStack_.back();
  lockStack_.pop_back();
  if (file != nullptr) file->Section().unlock();
}

}  // namespace horvane::engine
