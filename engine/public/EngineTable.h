// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TEngineTable: the table component, the dataset the program works with.
//
// It stands on one TDataCursor and adds what the program's data module and
// views need: the dataset states (inactive, browse, edit, insert), one
// active record with field objects, Append/Edit/Post/Cancel/Delete with
// their events, First/Last/Next/Prior with Bof and Eof, record numbers,
// bookmarks, and change notifications for attached views.
//
// Positions follow the usual dataset rules: First stands on the first
// record and sets Bof, Last on the last and sets Eof; Next at the last
// record sets Eof and stays, Prior at the first sets Bof and stays. An
// empty view has Bof and Eof set and no current record.
//
// A new record is placed by its keys when it is posted, never at the
// current position; after Post the dataset stands on the posted record,
// after Delete on the record that followed it (or the new last record).
//
// Views observe the dataset through TDataSetObserver. DisableControls
// holds notifications back (nestable); the matching EnableControls sends a
// single deDataSetChange when anything happened in between.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/public/CursorTypes.h"
#include "engine/public/DataLoss.h"
#include "engine/public/EngineField.h"
#include "engine/public/EngineTableDefs.h"

namespace horvane::engine {

class TStream;
class TImageSource;
class TDataCursor;
class TTableFilter;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TDataEvent {
  deDataSetChange,  // records may have come, gone or moved: re-read everything
  deRecordChange,   // the active record's values changed (edit buffer)
  deDataSetScroll,  // the current record moved
  deUpdateState,    // the state changed (browse, edit, insert)
  deLayoutChange,   // the table was opened or closed
};

class TDataSetObserver {
 public:
  virtual ~TDataSetObserver() = default;
  virtual void DataSetEvent(TEngineTable& dataSet, TDataEvent event) = 0;
};

using TDataSetNotifyEvent = std::function<void(TEngineTable& dataSet)>;

class TEngineTable {
 public:
  TEngineTable();
  ~TEngineTable();
  TEngineTable(const TEngineTable&) = delete;
  TEngineTable& operator=(const TEngineTable&) = delete;

  // --- Table identity (set while inactive) ------------------------------
  void SetDatabaseName(const std::string& name);
  const std::string& DatabaseName() const;
  // True when DatabaseName is "Memory" (any case).
  bool InMemory() const;
  void SetTableName(const std::string& name);
  const std::string& TableName() const;
  void SetExclusive(bool exclusive);
  bool Exclusive() const;
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const;

  // --- Index order ------------------------------------------------------
  // By index name ("" = primary index). Clears IndexFieldNames.
  void SetIndexName(const std::string& name);
  const std::string& IndexName() const { return indexName_; }
  // By field names joined by ";" ("Record Number"); error "No index for
  // fields '%s'" when no index fits. Clears IndexName.
  void SetIndexFieldNames(const std::string& names);
  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  // The open table's indexes as definitions: the primary index first
  // (empty name, ixPrimary), then the secondary indexes in slot order.
  std::vector<TIndexDef> GetIndexDefs() const;

  // --- Open and close ---------------------------------------------------
  // Opens the cursor, selects the index, binds the field objects and moves
  // to the first record.
  void Open();
  // Cancels a pending edit or insert and closes. Safe when inactive.
  void Close();
  void SetActive(bool active) { active ? Open() : Close(); }
  bool Active() const { return state_ != dsInactive; }
  TDataSetState State() const { return state_; }

  // --- Field objects ----------------------------------------------------
  // Declares a persistent field before the table is first opened; only
  // declared fields then exist. Without declarations every field of the
  // table gets an object at the first Open.
  TEngineField& AddField(const std::string& fieldName);
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TEngineField& Fields(int index) { return *fields_.at(static_cast<std::size_t>(index)); }
  // Error "Field '%s' not found" when there is none.
  TEngineField& FieldByName(const std::string& name);
  TEngineField* FindField(const std::string& name);

  // --- Records ----------------------------------------------------------
  // Starts a new record: insert state, a buffer with the field defaults,
  // then OnNewRecord and AfterInsert. Insert does the same: a new record's
  // place comes from its keys.
  void Append();
  void Insert() { Append(); }
  // Edit state on the current record (locked for editing), then
  // AfterEdit. On an empty view Edit appends instead.
  void Edit();
  // Stores the edit or insert buffer; the dataset then stands on the stored
  // record. On an error the state and buffer stay as they were.
  void Post();
  // Drops the edit or insert buffer and returns to the record before.
  void Cancel();
  // Deletes the current record (cancels an insert instead), then
  // AfterDelete.
  void Delete();
  // Posts a pending edit or insert; nothing in browse state.
  void CheckBrowseMode();
  // While set, a posted new record keeps the auto-increment value written
  // into its field instead of drawing the next one (a record put back with
  // its old number); the table's last value becomes the larger of the two.
  // A value another record holds is a key violation.
  void SetKeepAutoIncValues(bool keep);

  // --- Navigation -------------------------------------------------------
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves by `distance` records; returns the records actually moved.
  int MoveBy(int distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return !hasRecord_ && state_ != dsInsert; }
  // Logical record number of the current record (1-based; 0 when none or
  // while inserting).
  std::int32_t RecNo() const;
  // Moves to that logical record number; out of range leaves the position.
  void SetRecNo(std::int32_t recNo);
  std::int32_t RecordCount();

  // --- Bookmarks --------------------------------------------------------
  // Empty when there is no current record.
  TBookmark GetBookmark() const;
  // Goes to the bookmarked record. When that record no longer exists the
  // dataset stands on the record that followed it and the error "Record
  // not found" is raised, so that nobody works on the wrong record.
  void GotoBookmark(const TBookmark& bookmark);
  void FreeBookmark(TBookmark& bookmark);
  // -1, 0 or 1; an empty bookmark sorts first.
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;
  bool BookmarkValid(const TBookmark& bookmark);

  // Re-reads the view (filters, records changed elsewhere) and stays on
  // the current record, or the one after it when it is gone.
  void Refresh();

  // Calls `visit` with the bytes of every record of the view (read them
  // through the field objects' ...In accessors), then leaves the dataset
  // where a walk from First to Eof would: on the last record with Eof set
  // (Bof as well when the view holds one record), or empty. While nothing
  // watches the dataset's moves (HasWatchers) the records come in physical
  // order straight from the table's slots, which is many times faster than
  // the walk; otherwise the dataset does walk them, in index order, with
  // every event on the way.
  void VisitRecords(const std::function<void(const std::uint8_t* record)>& visit);
  // True when the dataset's moves are seen outside it: an observer or an
  // AfterScroll handler.
  bool HasWatchers() const { return !observers_.empty() || AfterScroll != nullptr; }

  // --- Attached views ---------------------------------------------------
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  void AddObserver(TDataSetObserver* observer);
  void RemoveObserver(TDataSetObserver* observer);
  // Makes the record at `recNo` the active record for the duration of
  // `visit` (field objects then read that row) and returns to the current
  // record. For views that draw rows they do not stand on. False, without
  // calling `visit`, when there is no such record. Browse state only.
  bool VisitRecord(std::int32_t recNo, const std::function<void()>& visit);

  // --- Events -----------------------------------------------------------
  TDataSetNotifyEvent OnNewRecord;
  TDataSetNotifyEvent AfterInsert;
  TDataSetNotifyEvent AfterEdit;
  TDataSetNotifyEvent AfterPost;
  TDataSetNotifyEvent AfterCancel;
  TDataSetNotifyEvent AfterDelete;
  TDataSetNotifyEvent AfterScroll;

  // --- Filters (compiled and applied by the filter layer) ---------------
  void SetFilter(const std::string& text);
  const std::string& Filter() const { return filterText_; }
  void SetFilterOptions(TFilterOptions options);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFiltered(bool filtered);
  bool Filtered() const { return filtered_; }

  // --- Table maintenance (table creation layer) -------------------------
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  TIndexDefs& IndexDefs() { return indexDefs_; }
  TRestructureFieldDefs& RestructureFieldDefs() { return restructureFieldDefs_; }
  TRestructureIndexDefs& RestructureIndexDefs() { return restructureIndexDefs_; }
  void CreateTable();
  // Turns the closed table into RestructureFieldDefs and
  // RestructureIndexDefs, carrying its records over.
  void RestructureTable(const TRestructureOptions& options = {});
  bool Exists() const;
  void DeleteTable();
  void EmptyTable();
  // Every problem the full integrity check finds in the open table (its
  // indexes against its records, and its blobs), one text each; empty when
  // the table is sound. Changes nothing.
  std::vector<std::string> CheckIntegrity();
  // Told of every record or value a restructure cannot carry over; without
  // a handler the restructure goes on and drops it.
  TDataLostEvent OnDataLost;
  TRestructureProgressEvent OnRestructureProgress;

  // --- Table images ------------------------------------------------------
  // Writes the image of the whole table (posting a pending edit first).
  void SaveToStream(TStream& target);
  // Replaces the table with the image in `source`; the dataset then stands
  // on the first record.
  void LoadFromStream(TStream& source);
  // The same with an image read part by part from `source`: what
  // LoadFromStream of its bytes does, checks and errors alike.
  void LoadFromSource(TImageSource& source);
  // The same with the image held in the blob field `blobField` of another
  // dataset's active record, read from the blob's blocks straight into this
  // table's files: what LoadFromStream of a TEngineBlobStream on it does,
  // errors of reading the blob first, without the blob's contents ever
  // being held whole.
  void LoadFromBlob(TEngineField& blobField);

  // --- For the layers beside the dataset --------------------------------
  // The cursor under the dataset (blob streams, image streams, filters).
  TDataCursor& Cursor() { return *cursor_; }
  const TDataCursor& Cursor() const { return *cursor_; }
  // The buffer field objects read: the visited row, the edit buffer or the
  // current record. Inline: field objects ask for it at every read.
  const std::uint8_t* ActiveBuffer() const {
    if (state_ == dsInactive) CheckActive();
    if (visiting_) return visit_.data();
    if (state_ == dsEdit || state_ == dsInsert) return edit_.data();
    return current_.data();
  }
  // The edit or insert buffer; error "Table is not in edit or insert
  // mode." in any other state.
  std::uint8_t* EditBuffer() {
    if (state_ == dsEdit || state_ == dsInsert) return edit_.data();
    return RefuseEditBuffer();
  }
  // Called after the active record's values were changed in place (field
  // writes, blob streams): tells the views.
  void RecordChanged() { Notify(deRecordChange); }
  // Re-reads the cursor's current record into the dataset, as after a
  // change made beside the dataset (filters switched, an image loaded).
  void Resync();
  // Raises "Cannot perform this operation on a closed dataset".
  void CheckActive() const;
  void CheckInactive() const;

 private:
  // Every field write and state change passes here: with nobody to tell
  // and nothing held back, there is nothing to do.
  void Notify(TDataEvent event) {
    if (disableCount_ == 0 && observers_.empty()) return;
    NotifyObservers(event);
  }
  void NotifyObservers(TDataEvent event);
  // EditBuffer outside edit and insert state: raises.
  std::uint8_t* RefuseEditBuffer();
  void SetState(TDataSetState state);
  void BindFields();
  void ApplyIndexSelection();
  // Takes the cursor's record just read (status 0) as the current record.
  void TakeCurrent();
  void ClearCurrent();
  // First and Last: the record at one end, or none when the table is empty.
  void GoToEnd(bool last);
  // Puts the cursor back on the current record after it stepped past an
  // end.
  void ReturnToCurrent();
  // The rest of Resync, once the cursor's ReadCurrentPosition answered
  // `status` into the current record's members.
  void ResyncRead(int status);
  void Fire(const TDataSetNotifyEvent& event);
  int FindIndexForFields(const std::string& names) const;
  // Compiles and installs the filter as the settings ask (table open).
  void OpenFilter();
  void CloseFilter();
  // Makes, compiles and installs a filter for `text` under `options`; on
  // an error the previous filter stays.
  void ReplaceFilter(const std::string& text, TFilterOptions options);

  // Held apart so that users of the table component see nothing of the
  // cursor's own headers.
  std::unique_ptr<TDataCursor> cursor_;
  TDataSetState state_ = dsInactive;
  std::string indexName_;
  std::string indexFieldNames_;

  std::vector<std::unique_ptr<TEngineField>> fields_;
  bool fieldsDeclared_ = false;

  std::vector<std::uint8_t> current_;  // the current record
  std::vector<std::uint8_t> edit_;     // edit or insert buffer
  std::vector<std::uint8_t> visit_;    // row read by VisitRecord
  bool visiting_ = false;
  TBookmark currentBookmark_;
  std::int32_t currentRecNo_ = 0;
  bool hasRecord_ = false;
  bool bof_ = true;
  bool eof_ = true;

  int disableCount_ = 0;
  bool pendingNotify_ = false;
  std::vector<TDataSetObserver*> observers_;

  std::string filterText_;
  TFilterOptions filterOptions_ = 0;
  bool filtered_ = false;
  // The filter layer's state for this dataset; installed on the cursor
  // while Filtered is on. Made by SetFilter, so that datasets that never
  // filter do not depend on the filter layer.
  std::unique_ptr<TTableFilter> filter_;

  TFieldDefs fieldDefs_;
  TIndexDefs indexDefs_;
  TRestructureFieldDefs restructureFieldDefs_;
  TRestructureIndexDefs restructureIndexDefs_;
};

}  // namespace horvane::engine
