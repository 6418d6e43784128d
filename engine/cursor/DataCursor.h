// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TDataCursor: the engine object through which a table is read and changed.
//
// A cursor keeps a position in the order of one index of a table, steps
// forward and backward, counts records, hands out bookmarks and inserts,
// changes and deletes records while keeping every index consistent. Several
// cursors may stand on one table at once; they share the table object
// (TDataTable) and notice each other's changes before every read,
// positioning or change.
//
// Positions. An open cursor is before the first record (BOF), on a record,
// after the last record (EOF), or without any record (BOF and EOF set).
// SetToBegin and SetToEnd lead to BOF and EOF; the next GetNextRecord
// (GetPriorRecord) then reads the first (last) record. Stepping past an end
// sets the flag of that end, so the next step the other way reads the
// record at that end again.
//
// Reads answer a status instead of raising when there is no record:
// 0 a record was read, kBeginningOfTable (8705), kEndOfTable (8706),
// kNoCurrentRecord (8709). Everything else is raised as EEngineError.
//
// Record buffers handed in and out are GetRecordSize() bytes in the record
// layout of the table (9-byte header, then one null flag and the value bytes
// per stored field).
//
// Changes run every check (validity, key violations, record locks) before
// the first byte of the table changes: a failed change leaves the table as
// it was.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/public/CursorTypes.h"
#include "engine/public/LargeBuffer.h"
#include "engine/storage/IndexDefinition.h"

namespace horvane::engine {

class TDataTable;
class TCursorRecordFilter;
class TCursorBlobs;
struct TIntegrityReport;
struct TFieldDefinition;
struct TIndexPosition;

// The active index slot of a cursor that walks in physical order.
inline constexpr int kNoIndexSlot = 255;

// How a record operation leaves the cursor and the record lock.
struct TRecordWriteOptions {
  // Append and Modify: stand on the written record afterwards; Delete: on
  // the record that followed, or at EOF. Bulk copies that never read back
  // turn it off.
  bool Reposition = true;
  // Modify: give back the edit lock on the record.
  bool Unlock = true;
};

class TDataCursor {
 public:
  TDataCursor();
  ~TDataCursor();
  TDataCursor(const TDataCursor&) = delete;
  TDataCursor& operator=(const TDataCursor&) = delete;

  // --- Identity, set while closed -------------------------------------
  // A database named "Memory" (any case) keeps its files in memory.
  void SetDatabaseName(const std::string& name);
  const std::string& GetDatabaseName() const;
  bool GetInMemory() const;
  void SetTableName(const std::string& name);
  const std::string& GetTableName() const;
  void SetExclusive(bool exclusive);
  bool GetExclusive() const;
  void SetReadOnly(bool readOnly);
  bool GetReadOnly() const;
  // When set, AppendRecord keeps the record ID already in the buffer
  // instead of drawing the next one (used when records are copied between
  // tables); the table's last record ID becomes the larger of the two.
  void SetKeepAutoIncValues(bool keep);

  // --- Open and close -------------------------------------------------
  // Opens the table (shared with the table's other cursors). The first
  // cursor validates the data, index and blob headers. Selects the primary
  // index and stands before the first record.
  void OpenCursor();
  // Drops filters and open blobs, releases an edit lock and closes the
  // table when this was its last cursor. Safe to call when closed.
  void CloseCursor();
  bool IsOpen() const;
  TDataTable& Table();
  const TDataTable& Table() const;

  // --- Layout ---------------------------------------------------------
  int GetRecordSize() const;
  int GetFieldCount() const;
  // 1-based field numbers; std::out_of_range for a number the table does
  // not have.
  const TFieldDefinition& GetFieldDefinition(int fieldNo) const;
  // 0 when the table has no field of that name (ignoring case).
  int GetFieldNumber(const std::string& name) const;

  // --- Field values in record buffers ----------------------------------
  // Copies the value bytes of a field into `value` (at least the field's
  // physical size, 4 for the autoinc field); answers whether it is null.
  bool GetField(int fieldNo, const std::uint8_t* record, std::uint8_t* value) const;
  // Where those value bytes lie in `record`, and whether the field is null:
  // GetField without the copy, for readers that only look.
  const std::uint8_t* FieldValue(int fieldNo, const std::uint8_t* record, bool& isNull) const;
  // Writes a value in the record encoding of the field; a null `value`
  // makes the field null. `blobHasData` tells a blob handle's null state.
  void PutField(int fieldNo, std::uint8_t* record, const std::uint8_t* value,
                bool blobHasData = false) const;
  // PutField with the value bytes `text` followed by zeros. A string field
  // is written from the text itself instead of a padded copy.
  void PutFieldText(int fieldNo, std::uint8_t* record, std::string_view text) const;
  // Record header accessors (status byte, slot number, record ID).
  static std::uint8_t GetRecordStatus(const std::uint8_t* record);
  static std::int32_t GetRecordNo(const std::uint8_t* record);
  static std::int32_t GetRecordID(const std::uint8_t* record);
  static void PutRecordID(std::uint8_t* record, std::int32_t id);

  // --- Indexes --------------------------------------------------------
  // Number of secondary indexes (slots 1..n).
  int GetIndexCount() const;
  bool HasPrimaryIndex() const;
  const TIndexDefinition& GetIndexDefinition(int slot) const;
  // Selects the index whose name equals `name` ignoring case; the empty name
  // selects the primary index. 10022 when no index has the name. The
  // current record stays current.
  void SetIndexName(const std::string& name);
  void SetIndexPos(int slot);
  std::string GetIndexName() const;
  // True when the cursor walks records in physical record number order
  // (no index selected, or a table without a primary index on slot 0).
  bool GetPhysicalNavigation() const;

  // --- Navigation -----------------------------------------------------
  void SetToBegin();
  void SetToEnd();
  // Move one record and copy it into `buffer` (may be null). Status code.
  // When a record was read, `recordNumber` and `bookmark` (each may be
  // null) get what GetRecordNumber and GetBookmark would answer next, in
  // the same look at the table: what a dataset keeps of each step.
  int GetNextRecord(std::uint8_t* buffer, std::int32_t* recordNumber = nullptr,
                    TBookmark* bookmark = nullptr);
  int GetPriorRecord(std::uint8_t* buffer, std::int32_t* recordNumber = nullptr,
                     TBookmark* bookmark = nullptr);
  // Copies the current record; with `lock` the record is held for editing
  // until ModifyRecord, CancelRecord or DeleteRecord (8708 when the stored
  // record changed since this cursor read it, 10258 when another cursor
  // holds it).
  int GetCurrentRecord(std::uint8_t* buffer, bool lock = false);
  // GetCurrentRecord(buffer) without the lock, then GetRecordNumber() and
  // GetBookmark(bookmark), in one look at the table: what a dataset keeps
  // of the record it stands on. Only when the status is 0 are `hasRecord`
  // (set to true once the record is read), `recordNumber` and `bookmark`
  // set, in that order, as separate calls would leave them when a later
  // one fails.
  int ReadCurrentPosition(std::uint8_t* buffer, bool& hasRecord, std::int32_t& recordNumber,
                          TBookmark& bookmark);
  bool Bof() const;
  bool Eof() const;
  // Logical record numbers count entries of the active index from 1.
  bool SetToRecordNumber(std::int32_t recordNumber);
  std::int32_t GetRecordNumber();
  std::int32_t GetRecordCount();
  // Physical record number of the current record (0 when none).
  std::int32_t GetPhysicalRecordNumber() const;
  // Calls `visit` with the bytes of every record the cursor can visit (the
  // active records that pass its filter), in physical order, straight from
  // the record slots: a sum or a count over the whole view needs no walk
  // through an index, which reads every entry and every record one by one.
  // The position does not move. Answers the number of records visited.
  std::int32_t VisitRecords(const std::function<void(const std::uint8_t* record)>& visit);

  // --- Bookmarks ------------------------------------------------------
  int GetBookmarkSize() const;
  // Empty when there is no current record.
  TBookmark GetBookmark() const;
  // The same into `bookmark`, reusing its storage.
  void GetBookmark(TBookmark& bookmark) const;
  // Goes to the record of the bookmark, or to the nearest following one
  // when it is gone; true only when the exact record was reached.
  bool SetToBookmark(std::span<const std::uint8_t> bookmark);
  // SetToBookmark, its answer in `exact`, then ReadCurrentPosition, in one
  // look at the table: a dataset going to a bookmark.
  int SetToBookmarkAndRead(std::span<const std::uint8_t> bookmark, bool& exact,
                           std::uint8_t* buffer, bool& hasRecord, std::int32_t& recordNumber,
                           TBookmark& bookmarkOut);
  int CompareBookmarks(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) const;

  // --- Changes --------------------------------------------------------
  // Zero-fills a new record buffer and applies the fields' default values.
  void InitRecord(std::uint8_t* buffer) const;
  // Inserts a record; its ID is assigned (written back into `buffer`).
  void AppendRecord(std::uint8_t* buffer, const TRecordWriteOptions& options = {});
  // Replaces the current record, keeping its record ID (written back).
  void ModifyRecord(std::uint8_t* buffer, const TRecordWriteOptions& options = {});
  // Deletes the current record.
  void DeleteRecord(const TRecordWriteOptions& options = {});
  // Releases this cursor's edit lock, if any.
  void CancelRecord();
  // Re-evaluates filters and returns to the current record by its bookmark
  // (or the nearest following record).
  void Refresh();

  // --- Blobs of record buffers -----------------------------------------
  // Blob contents are reached through handles that opening puts into the
  // record buffer's blob slot; see CursorBlobs.h. Each answers an engine
  // error number, 0 on success. Posting the record (AppendRecord,
  // ModifyRecord) writes the modified blobs and closes them all.
  int OpenBlob(int fieldNo, std::uint8_t* record, std::int64_t& size, int mode);
  // Reads the blob of a field without keeping it open (TCursorBlobs::SendBlob).
  int SendBlob(int fieldNo, const std::uint8_t* record,
               const std::function<void(std::int64_t length)>& begin,
               const std::function<void(std::int64_t at, const std::uint8_t* bytes, int count)>& put);
  int GetBlob(int fieldNo, std::uint8_t* record, std::int64_t offset, std::int64_t count,
              std::uint8_t* target, std::int64_t& read);
  int PutBlob(int fieldNo, std::uint8_t* record, std::int64_t offset, std::int64_t count,
              const std::uint8_t* source);
  int TruncateBlob(int fieldNo, std::uint8_t* record, std::int64_t length);
  int GetBlobSize(int fieldNo, const std::uint8_t* record, std::int64_t& size);
  // Room for open contents of `size` bytes, so that writing them in pieces
  // does not regrow the buffer; the contents stay as they are.
  int ReserveBlob(int fieldNo, const std::uint8_t* record, std::int64_t size);
  // Moves the open contents out (GetBlobSize bytes), leaving the open blob
  // empty; null when the slot holds no open blob.
  TLargeBuffer TakeBlobContents(int fieldNo, const std::uint8_t* record);
  // The post that writes the open contents may give their memory back as
  // it goes; they cannot be read through this open afterwards.
  int GiveBackBlobOnPost(int fieldNo, const std::uint8_t* record);
  // The open contents themselves (GetBlobSize bytes), or null when the slot
  // holds no open blob; valid until the blob is written to or freed.
  const std::uint8_t* BlobContents(int fieldNo, const std::uint8_t* record) const;
  int FreeBlob(int fieldNo, std::uint8_t* record);
  bool IsBlobModified(int fieldNo, const std::uint8_t* record) const;
  // Closes every blob open in `record`, which gets back the references it
  // held before (an edit or insert is cancelled).
  void CancelBlobs(std::uint8_t* record);

  // --- Collaborators --------------------------------------------------
  // The filter component that restricts which records the cursor visits.
  // Owned by the caller; null removes it. Installing or removing a filter
  // re-finds the current record.
  void SetRecordFilter(TCursorRecordFilter* filter);
  // Reads physical slot `recordNumber` into `buffer` (GetRecordSize bytes)
  // and answers whether it holds an active record. For collaborators that
  // scan the table in physical order (filters).
  bool ReadPhysicalRecord(std::int32_t recordNumber, std::uint8_t* buffer);
  std::int32_t GetPhysicalRecordsUsed() const;

  // The full integrity check of the table: the index file's own check,
  // then whether every index holds exactly the keys of the records, the
  // record count, unique record IDs and the chain of deleted slots; and the
  // blob file against the records' blobs, also when the index file fails
  // its own check.
  TIntegrityReport CheckTableIntegrity();

 private:
  struct TState;

  // The blob part of CheckTableIntegrity.
  void CheckBlobs(TIntegrityReport& report);

  void SelectSlot(int slot);
  // Navigation internals (DataCursorNavigate.cpp).
  void CheckOpenCursor() const;
  bool SlotActive(std::int32_t number);
  void TakePosition();
  // TakePosition once the entry at the index position was read into the
  // key: `number` is the record it names.
  void TakeReadPosition(std::int32_t number);
  // After this cursor inserted `key` of physical record `number` into its
  // active index at `placed` and wrote `record` into that slot: stands there
  // as FindNearest would, without reading back the key and the record just
  // written. Only for an index position and without an active filter (a
  // filter may pass over the new record); callers take FindNearest or
  // SkipToPassing otherwise.
  void TakeInsertedPosition(const TIndexPosition& placed, std::int32_t number,
                            const std::uint8_t* key, const std::uint8_t* record);
  void LosePosition(bool bof, bool eof);
  bool PhysicalScan(std::int32_t from, int direction);
  bool SkipToPassing(int direction);
  bool PreparePassingOrder(bool build);
  bool SkipThroughPassingOrder(int direction, bool& found);
  bool MoveToEnd(int direction);
  bool Step(int direction);
  bool FindNearest(const std::uint8_t* key);
  // Notices changes made through other cursors: filters are evaluated
  // again and the current record is found again by its key.
  void Synchronize();
  // The work of Synchronize once the stamp moved.
  void SynchronizeChanged();
  std::int32_t GetRecordCountLocked();
  // GetCurrentRecord and GetRecordNumber under a lock already held.
  int GetCurrentRecordLocked(std::uint8_t* buffer, bool lock);
  int ReadCurrentPositionLocked(std::uint8_t* buffer, bool& hasRecord, std::int32_t& recordNumber,
                                TBookmark& bookmark);
  std::int32_t GetRecordNumberLocked();
  // GetRecordNumberLocked of the record a read just took, the table
  // already synchronized under the same hold of its lock.
  std::int32_t RecordNumberTaken();
  // GetBookmark of the record a read just took, without asking again
  // whether there is one.
  void CopyTakenKey(TBookmark& bookmark) const;
  // Change internals (DataCursorWrite.cpp).
  void CheckWritable() const;
  void AfterOwnChange();
  void UnlockHeldRecord();
  // The current record's slot, read again into the stored copy; raises
  // when there is no current record, another cursor holds its lock, or it
  // changed since it was read.
  std::int32_t CheckCurrentUnchanged();
  // Writes the record's modified blobs and closes its open blobs.
  void PostBlobs(std::uint8_t* record);

  std::unique_ptr<TState> s_;
};

}  // namespace horvane::engine
