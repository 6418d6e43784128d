// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TFileHandler: one open file of a table, the base of the data, index and
// blob file classes.
//
// It holds the file's name and flags and one handle on a file object of the
// process-wide TFileList. Unlike the list, it raises: a missing file is
// 11010, a refused open the list's code, a short read 9217 and a short
// write 9218, each naming the table (SetTableName) or, by default, the file.
//
// Every single operation takes the file's lock section; derived classes
// wrap a sequence of operations (seek, then read or write) in
// LockFileHandler/UnlockFileHandler or a TFileHandlerLock so that no other
// thread moves the position in between. Do not call TFileList operations
// (OpenFile, CreateFile, CloseFile, DeleteFile) while holding the section.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/FileList.h"

namespace horvane::engine {

class TFileHandler {
 public:
  TFileHandler(std::string fileName, bool inMemory, bool exclusive = true, bool readOnly = false,
               bool deleteOnClose = false);
  virtual ~TFileHandler();  // closes the handle when still open
  TFileHandler(const TFileHandler&) = delete;
  TFileHandler& operator=(const TFileHandler&) = delete;

  const std::string& FileName() const { return fileName_; }
  bool InMemory() const { return inMemory_; }
  bool IsReadOnly() const { return readOnly_; }
  bool IsOpen() const { return isOpen_; }
  void SetExclusive(bool exclusive) { exclusive_ = exclusive; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  // The name that error messages carry; the file name until set.
  const std::string& TableName() const { return tableName_; }
  void SetTableName(std::string tableName) { tableName_ = std::move(tableName); }

  // 11010 when the file does not exist, else the list's code when refused.
  void OpenFile();
  // Creates the file empty (or empties it) and opens it exclusively.
  void CreateFile();
  void CloseFile();
  // Closes the handle if open, then removes the file. Raises the list's
  // code (11013 while another handle is open).
  void DeleteFile();
  bool Exists() const;

  // Reads count bytes at the position; answers the bytes read. Fewer than
  // count raise 9217 unless shortReadAllowed.
  std::int64_t Read(void* buffer, std::int64_t count, bool shortReadAllowed = false);
  // Writes count bytes at the position; fewer raise 9218. A count of 0 cuts
  // the file at the position.
  void Write(const void* buffer, std::int64_t count);
  // Positioned forms: seek and transfer under one lock section.
  std::int64_t ReadAt(std::int64_t offset, void* buffer, std::int64_t count,
                      bool shortReadAllowed = false);
  void WriteAt(std::int64_t offset, const void* buffer, std::int64_t count);
  // WriteAt of `count` pieces of `size` bytes each laid end to end, without
  // laying them out first. Nothing to write writes nothing.
  void WritePiecesAt(std::int64_t offset, const std::uint8_t* const* pieces, std::int64_t count,
                     std::int64_t size);
  // WriteAt of `count` bytes that `fill` puts straight where the file keeps
  // them, a piece at a time (see TAbstractFile::FillAt). 9218 when the file
  // cannot take them all or `fill` refuses a piece.
  void FillAt(std::int64_t offset, std::int64_t count, const TAbstractFile::TFiller& fill);
  // The new position. A seek before the start raises 9217.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin = TSeekOrigin::FromBeginning);
  std::int64_t GetPos() const;
  // The actual (logical) size of the file; the position is unchanged.
  std::int64_t GetSize() const;
  void Flush();

  void LockFileHandler() const;
  void UnlockFileHandler() const;

 protected:
  // A snapshot freezes the memory file behind the handler.
  friend class TTableImageSnapshot;
  TAbstractFile* File() const { return file_; }
  int Handle() const { return handle_; }

  // Write-behind. A derived file that holds back writes it has already
  // settled (their bytes are fixed, only not yet on the file) sets this;
  // every read, write, seek, size query and system flush through the
  // handler first calls SettlePendingWrites, so nobody can see the file
  // without them. The override must clear the flag before it writes.
  bool pendingWrites_ = false;
  virtual void SettlePendingWrites() { pendingWrites_ = false; }

 private:
  void RequireOpen(int code) const;

  std::string fileName_;
  std::string tableName_;
  bool inMemory_;
  bool exclusive_;
  bool readOnly_;
  bool deleteOnClose_;
  bool isOpen_ = false;
  TAbstractFile* file_ = nullptr;
  int handle_ = 0;
  // The file each pending LockFileHandler took, so that the matching unlock
  // releases the same section even if the handler was opened in between.
  mutable std::vector<TAbstractFile*> lockStack_;
};

// Holds a file handler's lock section for a scope.
class TFileHandlerLock {
 public:
  explicit TFileHandlerLock(const TFileHandler& handler) : handler_(handler) {
    handler_.LockFileHandler();
  }
  ~TFileHandlerLock() { handler_.UnlockFileHandler(); }
  TFileHandlerLock(const TFileHandlerLock&) = delete;
  TFileHandlerLock& operator=(const TFileHandlerLock&) = delete;

 private:
  const TFileHandler& handler_;
};

}  // namespace horvane::engine
