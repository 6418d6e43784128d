// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TDataTable: one open table, shared by every cursor on it.
//
// It owns the table's data, index and (with blob fields) blob file, the
// table's read and write locks, the edit locks that cursors hold on
// records, and a change stamp that cursors compare to notice each other's
// changes. Tables are made and found through TDataDirectory.
//
// Locks. Reads run under the read lock, changes under the write lock. The
// locks are re-entrant for the thread that holds them; a thread that holds
// the write lock may also read (TTableLock). Memory tables are private to
// the process, so in this program the locks never wait.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/TableLock.h"

namespace horvane::engine {

class TDataFile;
class TIndexFile;
class TBlobFile;
class TDataCursor;
class TKeyComparer;
struct TKeyContext;

class TDataTable {
 public:
  TDataTable(std::string tableName, bool inMemory);
  ~TDataTable();
  TDataTable(const TDataTable&) = delete;
  TDataTable& operator=(const TDataTable&) = delete;

  // The table name as opened (used in messages).
  const std::string& Name() const { return name_; }
  bool InMemory() const { return inMemory_; }

  // Opens the files. With `checkHeaders` (the first cursor) the data,
  // index and blob headers are validated, together with the index
  // descriptors' key fields against the field definitions. On failure
  // everything opened is closed again.
  void Open(bool exclusive, bool readOnly, bool checkHeaders = true);
  // Flushes and closes the files.
  void Close();
  bool IsOpen() const { return open_; }
  bool Exclusive() const { return exclusive_; }

  // Cursors on the table (kept by TDataDirectory).
  int CursorCount() const { return cursorCount_; }
  void AttachCursor() { ++cursorCount_; }
  void DetachCursor() {
    if (cursorCount_ > 0) --cursorCount_;
  }

  TDataFile& DataFile() { return *dataFile_; }
  TIndexFile& IndexFile() { return *indexFile_; }
  // Null when the table has no blob fields.
  TBlobFile* BlobFile() { return blobFile_.get(); }
  bool HasBlobs() const { return blobFile_ != nullptr; }

  // --- locks ---------------------------------------------------------------
  void ReadLock() { lock_.ReadLock(); }
  void ReadUnlock() { lock_.ReadUnlock(); }
  void WriteLock() { lock_.WriteLock(); }
  void WriteUnlock() { lock_.WriteUnlock(); }

  // --- change stamp --------------------------------------------------------
  // Advances on every change of the table's contents.
  std::uint64_t ChangeStamp() const { return changeStamp_; }
  void NoteChange() { ++changeStamp_; }

  // --- edit locks ----------------------------------------------------------
  // The cursor that holds physical record `recordNumber` for editing, or
  // null.
  const TDataCursor* RecordLockOwner(std::int32_t recordNumber) const;
  // False when another cursor holds the record.
  bool LockRecord(std::int32_t recordNumber, const TDataCursor* owner);
  void UnlockRecord(std::int32_t recordNumber, const TDataCursor* owner);

  // Writes dirty records, pages and blocks and the headers.
  void FlushBuffers();
  // Writes dirty records and blocks and the data and blob headers, leaving
  // index pages in the cache. The data file of a memory table writes
  // behind (TDataFile::SettleBuffers): its bytes reach the file when
  // anyone looks at it, or at FlushBuffers.
  void FlushRecords();
  // Drops every cached record, page and block and reads the headers again
  // (after the files were replaced underneath, as by an image load).
  void ReloadBuffers();

 private:
  void InstallKeyOrder();
  void CloseFiles();

  std::string name_;
  bool inMemory_;
  bool open_ = false;
  bool exclusive_ = false;
  int cursorCount_ = 0;
  std::unique_ptr<TDataFile> dataFile_;
  std::unique_ptr<TIndexFile> indexFile_;
  std::unique_ptr<TBlobFile> blobFile_;
  // Key orders installed in the index file for tables with a language.
  std::vector<std::unique_ptr<TKeyContext>> keyContexts_;
  std::vector<std::unique_ptr<TKeyComparer>> comparers_;

  std::uint64_t changeStamp_ = 1;
  std::map<std::int32_t, const TDataCursor*> recordLocks_;

  TTableLock lock_;
};

// Holds a table lock for a scope.
class TTableReadLock {
 public:
  explicit TTableReadLock(TDataTable& table) : table_(table) { table_.ReadLock(); }
  ~TTableReadLock() { table_.ReadUnlock(); }
  TTableReadLock(const TTableReadLock&) = delete;
  TTableReadLock& operator=(const TTableReadLock&) = delete;

 private:
  TDataTable& table_;
};

class TTableWriteLock {
 public:
  explicit TTableWriteLock(TDataTable& table) : table_(table) { table_.WriteLock(); }
  ~TTableWriteLock() { table_.WriteUnlock(); }
  TTableWriteLock(const TTableWriteLock&) = delete;
  TTableWriteLock& operator=(const TTableWriteLock&) = delete;

 private:
  TDataTable& table_;
};

}  // namespace horvane::engine
