// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/EngineTable.h"

#include <algorithm>
#include <cstring>

#include "engine/cursor/CursorFilterHook.h"
#include "engine/cursor/DataCursor.h"
#include "engine/public/Collation.h"
#include "engine/public/DataSetError.h"
#include "engine/public/EngineError.h"
#include "engine/storage/FieldDefinition.h"

namespace horvane::engine {
namespace {

// A read status other than the two ends is a failure of the engine.
void CheckReadStatus(int status, const std::string& table) {
  // kBeginningOfTable and kEndOfTable pass, so callers must tell them from success by the status
  // itself.
  if (status != 0 && status != kBeginningOfTable && status != kEndOfTable) {
    RaiseEngineError(status, {table});
  }
}

}  // namespace

// The cursor exists from construction on, so identity settings can be made before Open.
TEngineTable::TEngineTable() : cursor_(std::make_unique<TDataCursor>()) {}

TEngineTable::~TEngineTable() {
  try {
    Close();
  } catch (...) {
    // A destructor must not throw; the cursor has released what it could.
  }
}

// --- identity ------------------------------------------------------------

void TEngineTable::SetDatabaseName(const std::string& name) {
  // Identity settings are stored in the cursor and accepted only while closed; they take effect at
  // the next Open.
  CheckInactive();
  cursor_->SetDatabaseName(name);
}
const std::string& TEngineTable::DatabaseName() const {
  return cursor_->GetDatabaseName();
}
bool TEngineTable::InMemory() const {
  return cursor_->GetInMemory();
}
void TEngineTable::SetTableName(const std::string& name) {
  CheckInactive();
  cursor_->SetTableName(name);
}
const std::string& TEngineTable::TableName() const {
  return cursor_->GetTableName();
}
void TEngineTable::SetExclusive(bool exclusive) {
  CheckInactive();
  cursor_->SetExclusive(exclusive);
}
bool TEngineTable::Exclusive() const {
  return cursor_->GetExclusive();
}
// Read-only also makes Append and Edit fail with kAccessDenied.
void TEngineTable::SetReadOnly(bool readOnly) {
  CheckInactive();
  cursor_->SetReadOnly(readOnly);
}
bool TEngineTable::ReadOnly() const {
  return cursor_->GetReadOnly();
}

void TEngineTable::CheckActive() const {
  if (state_ == dsInactive) RaiseDataSetError("Cannot perform this operation on a closed dataset");
}

void TEngineTable::CheckInactive() const {
  if (state_ != dsInactive) RaiseDataSetError("Cannot perform this operation on an open dataset");
}

// --- index order ---------------------------------------------------------

std::vector<TIndexDef> TEngineTable::GetIndexDefs() const {
  // During Open the cursor is already open while state_ is still dsInactive, and
  // ApplyIndexSelection reaches this point then.
  if (!cursor_->IsOpen()) CheckActive();
  std::vector<TIndexDef> defs;
  auto describe = [this](const TIndexDefinition& d, TIndexOptions options) {
    TIndexDef def;
    def.Name = GetIndexName(d);
    for (int i = 0; i < UsedKeyFieldCount(d); ++i) {
      const int fieldNo = d.KeyFields[i];
      // Key field numbers outside the cursor's fields are skipped, so Fields names only fields
      // that exist.
      if (fieldNo < 1 || fieldNo > cursor_->GetFieldCount()) continue;
      if (!def.Fields.empty()) def.Fields += ';';
      def.Fields += cursor_->GetFieldDefinition(fieldNo).GetName();
    }
    if (d.KeyUnique) options |= ixUnique;
    if (d.KeyDescending) options |= ixDescending;
    if (d.KeyCaseInsensitive) options |= ixCaseInsensitive;
    def.Options = options;
    return def;
  };
  // The primary index comes first, with its name cleared, and the others follow in slot order from
  // 1; a def's position here is what FindIndexForFields returns.
  if (cursor_->HasPrimaryIndex()) {
    defs.push_back(describe(cursor_->GetIndexDefinition(kPrimaryIndexSlot), ixPrimary));
    defs.back().Name.clear();
  }
  for (int slot = 1; slot <= cursor_->GetIndexCount(); ++slot) {
    defs.push_back(describe(cursor_->GetIndexDefinition(slot), 0));
  }
  return defs;
}

// First looks for an exact match of the whole ';' list, ignoring case, then for an index whose
// list begins with names and a ';', so "Name" finds "Name;City". Descending indexes are never
// chosen, and -1 means none.
int TEngineTable::FindIndexForFields(const std::string& names) const {
  const auto defs = GetIndexDefs();
  for (std::size_t i = 0; i < defs.size(); ++i) {
    if (!(defs[i].Options & ixDescending) && SameNameIgnoringCase(defs[i].Fields, names)) {
      return static_cast<int>(i);
    }
  }
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const auto& fields = defs[i].Fields;
    if (!(defs[i].Options & ixDescending) && fields.size() > names.size() &&
        fields[names.size()] == ';' &&
        SameNameIgnoringCase(std::string_view(fields).substr(0, names.size()), names)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void TEngineTable::ApplyIndexSelection() {
  if (!indexFieldNames_.empty()) {
    const int found = FindIndexForFields(indexFieldNames_);
    if (found < 0) RaiseDataSetError("No index for fields '%s'", indexFieldNames_);
    // Builds the list again and takes the name at the found position; for the primary index that
    // name is empty.
    cursor_->SetIndexName(GetIndexDefs()[static_cast<std::size_t>(found)].Name);
  } else {
    cursor_->SetIndexName(indexName_);
  }
}

// When open, the cursor switches before the names are stored, so a failed switch leaves them
// unchanged; a pending edit is posted first.
void TEngineTable::SetIndexName(const std::string& name) {
  if (Active()) {
    CheckBrowseMode();
    cursor_->SetIndexName(name);
    indexName_ = name;
    indexFieldNames_.clear();
    Resync();
    Notify(deDataSetChange);
    return;
  }
  indexName_ = name;
  indexFieldNames_.clear();
}

void TEngineTable::SetIndexFieldNames(const std::string& names) {
  if (Active()) {
    CheckBrowseMode();
    const std::string previous = indexFieldNames_;
    indexFieldNames_ = names;
    try {
      ApplyIndexSelection();
    } catch (...) {
      // A failed lookup restores the previous list; indexName_ is cleared only after success.
      indexFieldNames_ = previous;
      throw;
    }
    indexName_.clear();
    Resync();
    Notify(deDataSetChange);
    return;
  }
  // Closed: only stored, and ApplyIndexSelection checks it at Open, which fails when no index
  // matches.
  indexFieldNames_ = names;
  indexName_.clear();
}

// --- open and close ------------------------------------------------------

TEngineField& TEngineTable::AddField(const std::string& fieldName) {
  // Declaring any field makes BindFields bind only the declared fields instead of creating one per
  // cursor field; duplicates are judged ignoring case.
  CheckInactive();
  if (FindField(fieldName) != nullptr) {
    RaiseDataSetError("Duplicate field name '%s'", fieldName);
  }
  fields_.push_back(std::make_unique<TEngineField>(*this, fieldName));
  fieldsDeclared_ = true;
  return *fields_.back();
}

TEngineField* TEngineTable::FindField(const std::string& name) {
  for (auto& field : fields_) {
    if (SameNameIgnoringCase(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

TEngineField& TEngineTable::FieldByName(const std::string& name) {
  TEngineField* field = FindField(name);
  if (field == nullptr) RaiseDataSetError("Field '%s' not found", name);
  return *field;
}

// Without declared fields, one field is created for each cursor field from 1 to the count; each
// field then binds by name, and a name the cursor lacks raises. Created fields stay after Close
// and bind again by name at the next Open.
void TEngineTable::BindFields() {
  if (fields_.empty() && !fieldsDeclared_) {
    for (int no = 1; no <= cursor_->GetFieldCount(); ++no) {
      fields_.push_back(
          std::make_unique<TEngineField>(*this, cursor_->GetFieldDefinition(no).GetName()));
    }
  }
  for (auto& field : fields_) {
    const int no = cursor_->GetFieldNumber(field->FieldName());
    if (no == 0) RaiseDataSetError("Field '%s' not found", field->FieldName());
    const TFieldDefinition& d = cursor_->GetFieldDefinition(no);
    field->Bind(no, d);
  }
}

// Cursor, index, fields and three record-sized buffers are set up before browse state; any failure
// up to the filter closes everything again and rethrows. state_ is set directly, so only
// deLayoutChange is sent before First reads the first record.
void TEngineTable::Open() {
  if (Active()) return;
  cursor_->OpenCursor();
  try {
    ApplyIndexSelection();
    BindFields();
    const auto size = static_cast<std::size_t>(cursor_->GetRecordSize());
    current_.assign(size, 0);
    // edit_ holds the record being edited or inserted; visit_ is the scratch buffer that steps
    // read into before swapping with current_.
    edit_.assign(size, 0);
    visit_.assign(size, 0);
    state_ = dsBrowse;
    OpenFilter();
  } catch (...) {
    state_ = dsInactive;
    for (auto& field : fields_) field->Unbind();
    cursor_->CloseCursor();
    throw;
  }
  Notify(deLayoutChange);
  First();
}

// Pending edits are discarded, not posted: edit-buffer blobs are cancelled in edit and insert
// state, and the cursor's record only in edit state.
void TEngineTable::Close() {
  if (!Active()) return;
  if (state_ == dsEdit || state_ == dsInsert) cursor_->CancelBlobs(edit_.data());
  if (state_ == dsEdit) cursor_->CancelRecord();
  state_ = dsBrowse;
  CloseFilter();
  cursor_->CloseCursor();
  for (auto& field : fields_) field->Unbind();
  state_ = dsInactive;
  ClearCurrent();
  Notify(deLayoutChange);
}

void TEngineTable::OpenFilter() {
  if (!filter_) return;
  // Compiled even while filtering is off; installed only when filtered_ is set.
  filter_->Compile(*cursor_);
  if (filtered_) cursor_->SetRecordFilter(filter_.get());
}

void TEngineTable::CloseFilter() {
  if (!filter_) return;
  cursor_->SetRecordFilter(nullptr);
  filter_->Release();
}

// --- state and notification ----------------------------------------------

void TEngineTable::SetState(TDataSetState state) {
  // deUpdateState goes out only on a real change; Post, Cancel and Delete set state_ directly and
  // notify after re-reading.
  if (state_ == state) return;
  state_ = state;
  Notify(deUpdateState);
}

void TEngineTable::NotifyObservers(TDataEvent event) {
  // While disabled, only the fact that an event happened is kept, not which one.
  if (disableCount_ > 0) {
    pendingNotify_ = true;
    return;
  }
  // By index: an observer may detach itself (or another) while being told.
  for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]->DataSetEvent(*this, event);
}

void TEngineTable::Fire(const TDataSetNotifyEvent& event) {
  if (event) event(*this);
}

void TEngineTable::DisableControls() {
  ++disableCount_;
}

void TEngineTable::EnableControls() {
  if (disableCount_ == 0) return;
  // Only the call that brings the count back to zero replays, as a single deDataSetChange however
  // many events were held; calls at zero are ignored.
  if (--disableCount_ == 0 && pendingNotify_) {
    pendingNotify_ = false;
    Notify(deDataSetChange);
  }
}

void TEngineTable::AddObserver(TDataSetObserver* observer) {
  // Null and duplicate observers are ignored, so each one is told once per event.
  if (observer != nullptr &&
      std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void TEngineTable::RemoveObserver(TDataSetObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// --- buffers ---------------------------------------------------------------

std::uint8_t* TEngineTable::RefuseEditBuffer() {
  // Returns edit_ only in edit or insert state.
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) {
    RaiseDataSetError("Table is not in edit or insert mode.");
  }
  return edit_.data();
}

// Number and bookmark come from where the cursor stands, so this belongs right after the read that
// filled current_.
void TEngineTable::TakeCurrent() {
  hasRecord_ = true;
  currentRecNo_ = cursor_->GetRecordNumber();
  cursor_->GetBookmark(currentBookmark_);
}

// A zeroed buffer with bof_ and eof_ both true marks an empty view.
void TEngineTable::ClearCurrent() {
  hasRecord_ = false;
  currentRecNo_ = 0;
  currentBookmark_.clear();
  std::fill(current_.begin(), current_.end(), 0);
  bof_ = eof_ = true;
}

void TEngineTable::ReturnToCurrent() {
  // Moves the cursor back after a failed step or a look elsewhere; without a record there is
  // nothing to go back to.
  if (hasRecord_) cursor_->SetToBookmark(currentBookmark_);
}

void TEngineTable::Resync() {
  CheckActive();
  ResyncRead(
      cursor_->ReadCurrentPosition(current_.data(), hasRecord_, currentRecNo_, currentBookmark_));
}

void TEngineTable::ResyncRead(int status) {
  // No current record is checked like the end of the table, so it falls back below instead of
  // raising.
  CheckReadStatus(status == kNoCurrentRecord ? kEndOfTable : status, TableName());
  if (status == 0) {
    bof_ = eof_ = false;
    return;
  }
  // Past the end (the last record was deleted, or the view shrank): the
  // dataset shows the new last record.
  cursor_->SetToEnd();
  status = cursor_->GetPriorRecord(current_.data());
  CheckReadStatus(status, TableName());
  if (status == 0) {
    TakeCurrent();
    // bof_ stays false even when this last record is also the only one.
    bof_ = false;
    eof_ = true;
  } else {
    ClearCurrent();
  }
}

// --- records ---------------------------------------------------------------

void TEngineTable::SetKeepAutoIncValues(bool keep) {
  cursor_->SetKeepAutoIncValues(keep);
}

void TEngineTable::CheckBrowseMode() {
  CheckActive();
  // A pending edit or insert is posted, not dropped, before navigation, index changes or refresh;
  // if Post raises, the operation does not happen.
  if (state_ == dsEdit || state_ == dsInsert) Post();
}

void TEngineTable::Append() {
  CheckBrowseMode();
  if (cursor_->GetReadOnly()) RaiseEngineError(kAccessDenied, {TableName()});
  // The cursor does not move for an insert; current_ keeps showing the record it stood on.
  cursor_->InitRecord(edit_.data());
  SetState(dsInsert);
  try {
    Fire(OnNewRecord);
  } catch (...) {
    // A raising OnNewRecord handler cancels the insert, returning to browse state before the error
    // propagates.
    Cancel();
    throw;
  }
  Notify(deDataSetChange);
  Fire(AfterInsert);
}

void TEngineTable::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (!hasRecord_) {
    Append();
    return;
  }
  if (cursor_->GetReadOnly()) RaiseEngineError(kAccessDenied, {TableName()});
  // Read afresh into edit_ and copied to current_, so both show the values being edited.
  const int status = cursor_->GetCurrentRecord(edit_.data(), true);
  if (status != 0) RaiseEngineError(status, {TableName()});
  current_ = edit_;
  SetState(dsEdit);
  Notify(deRecordChange);
  Fire(AfterEdit);
}

void TEngineTable::Post() {
  CheckActive();
  if (state_ == dsInsert) {
    cursor_->AppendRecord(edit_.data());
  } else if (state_ == dsEdit) {
    cursor_->ModifyRecord(edit_.data());
  } else {
    return;
  }
  state_ = dsBrowse;
  // The notifications follow the re-read, so observers see the posted record; in browse state Post
  // does nothing.
  Resync();
  Notify(deUpdateState);
  Notify(deDataSetChange);
  Fire(AfterPost);
}

void TEngineTable::Cancel() {
  CheckActive();
  if (state_ == dsEdit) {
    cursor_->CancelBlobs(edit_.data());
    cursor_->CancelRecord();
  } else if (state_ == dsInsert) {
    // An insert has no cursor record to cancel, only blobs written through edit_.
    cursor_->CancelBlobs(edit_.data());
  } else {
    return;
  }
  state_ = dsBrowse;
  // The cursor never moved for the edit or insert; re-read what it stands on
  // in case the edit lock revealed a change made elsewhere.
  if (hasRecord_) {
    Resync();
  }
  Notify(deUpdateState);
  Notify(deDataSetChange);
  Fire(AfterCancel);
}

void TEngineTable::Delete() {
  CheckActive();
  if (state_ == dsInsert) {
    // Nothing of an insert is stored yet, so deleting it cancels it.
    Cancel();
    return;
  }
  if (!hasRecord_) RaiseDataSetError("Cannot perform this operation on an empty dataset");
  if (state_ == dsEdit) cursor_->CancelBlobs(edit_.data());
  cursor_->DeleteRecord();
  state_ = dsBrowse;
  // Shows whatever the cursor then stands on, or through ResyncRead the new last record when the
  // deleted one was last.
  Resync();
  Notify(deUpdateState);
  Notify(deDataSetChange);
  Fire(AfterDelete);
}

// --- navigation ------------------------------------------------------------

void TEngineTable::GoToEnd(bool last) {
  // First reads forward from the beginning, Last backward from the end; afterwards bof_ is true
  // after First and eof_ after Last, and an empty view sets both.
  CheckBrowseMode();
  if (last) {
    cursor_->SetToEnd();
  } else {
    cursor_->SetToBegin();
  }
  const int status =
      last ? cursor_->GetPriorRecord(current_.data()) : cursor_->GetNextRecord(current_.data());
  CheckReadStatus(status, TableName());
  if (status == 0) {
    TakeCurrent();
    bof_ = !last;
    eof_ = last;
  } else {
    ClearCurrent();
  }
  Notify(deDataSetChange);
  Fire(AfterScroll);
}

void TEngineTable::First() {
  GoToEnd(false);
}

void TEngineTable::Last() {
  GoToEnd(true);
}

void TEngineTable::Next() {
  MoveBy(1);
}

void TEngineTable::Prior() {
  MoveBy(-1);
}

int TEngineTable::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  // With no record it returns 0 at once, sending no notifications.
  if (!hasRecord_) return 0;
  // Steps read into visit_ and swap into current_ only on success, so a failed step keeps the
  // shown record. With three records, MoveBy(5) from the first moves 2, sets eof_ and returns 2;
  // backward moves return a negative count. eof_ already set, as after Last, means Next does not
  // move.
  while (distance > 0 && !eof_) {
    // The record number and bookmark come with the step (TakeCurrent). The
    // table's name is only fetched for a status to check.
    const int status = cursor_->GetNextRecord(visit_.data(), &currentRecNo_, &currentBookmark_);
    if (status != 0) CheckReadStatus(status, TableName());
    if (status == 0) {
      std::swap(current_, visit_);
      hasRecord_ = true;
      bof_ = false;
      ++moved;
      --distance;
    } else {
      eof_ = true;
      // The failed read took the cursor off the shown record; this puts it back.
      ReturnToCurrent();
    }
  }
  while (distance < 0 && !bof_) {
    const int status = cursor_->GetPriorRecord(visit_.data(), &currentRecNo_, &currentBookmark_);
    if (status != 0) CheckReadStatus(status, TableName());
    if (status == 0) {
      std::swap(current_, visit_);
      hasRecord_ = true;
      eof_ = false;
      --moved;
      ++distance;
    } else {
      bof_ = true;
      ReturnToCurrent();
    }
  }
  Notify(deDataSetScroll);
  Fire(AfterScroll);
  return moved;
}

std::int32_t TEngineTable::RecNo() const {
  CheckActive();
  // An insert or an empty view has number 0.
  if (state_ == dsInsert || !hasRecord_) return 0;
  return currentRecNo_;
}

void TEngineTable::SetRecNo(std::int32_t recNo) {
  CheckBrowseMode();
  // The same number with a record present does nothing and sends no scroll.
  if (recNo == currentRecNo_ && hasRecord_) return;
  if (cursor_->SetToRecordNumber(recNo) && cursor_->GetCurrentRecord(visit_.data(), false) == 0) {
    std::swap(current_, visit_);
    TakeCurrent();
    bof_ = eof_ = false;
    Notify(deDataSetScroll);
    Fire(AfterScroll);
  } else {
    // An unreachable number leaves the dataset where it was, without an error.
    ReturnToCurrent();
  }
}

std::int32_t TEngineTable::RecordCount() {
  // A closed dataset counts 0 rather than raising.
  if (!Active()) return 0;
  return cursor_->GetRecordCount();
}

// --- bookmarks ---------------------------------------------------------------

TBookmark TEngineTable::GetBookmark() const {
  // No record or an insert gives an empty bookmark.
  if (!Active() || !hasRecord_ || state_ == dsInsert) return {};
  return currentBookmark_;
}

void TEngineTable::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  if (bookmark.empty()) RaiseDataSetError("Record not found");
  // The move and the read that Resync makes, in one look at the table.
  bool exact = false;
  ResyncRead(cursor_->SetToBookmarkAndRead(bookmark, exact, current_.data(), hasRecord_,
                                           currentRecNo_, currentBookmark_));
  // Observers hear of the move before any error, since the dataset has already gone where the
  // cursor landed.
  Notify(deDataSetScroll);
  Fire(AfterScroll);
  if (!exact) RaiseDataSetError("Record not found");
}

void TEngineTable::FreeBookmark(TBookmark& bookmark) {
  bookmark.clear();
  bookmark.shrink_to_fit();
}

int TEngineTable::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  // Empty bookmarks compare without the cursor: two empties are equal, and an empty one sorts
  // before any other.
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
  CheckActive();
  return cursor_->CompareBookmarks(a, b);
}

bool TEngineTable::BookmarkValid(const TBookmark& bookmark) {
  // A bookmark of the wrong size is refused without touching the cursor.
  if (!Active() || bookmark.empty() ||
      static_cast<int>(bookmark.size()) != cursor_->GetBookmarkSize()) {
    return false;
  }
  // The check posts a pending edit and moves the cursor, which ReturnToCurrent puts back.
  CheckBrowseMode();
  const bool exact = cursor_->SetToBookmark(bookmark);
  ReturnToCurrent();
  return exact;
}

void TEngineTable::Refresh() {
  CheckBrowseMode();
  cursor_->Refresh();
  Resync();
  Notify(deDataSetChange);
}

void TEngineTable::VisitRecords(const std::function<void(const std::uint8_t* record)>& visit) {
  CheckBrowseMode();
  // With watchers the walk goes through First and Next so each record is announced; otherwise the
  // cursor walks alone and the dataset repositions once afterwards.
  if (HasWatchers()) {
    for (First(); !Eof(); Next()) visit(ActiveBuffer());
    return;
  }
  const std::int32_t visited = cursor_->VisitRecords(visit);
  // The walk would end on the last record of the view in index order,
  // having stepped past it once.
  cursor_->SetToEnd();
  const int status = cursor_->GetPriorRecord(current_.data());
  CheckReadStatus(status, TableName());
  if (status == 0) {
    TakeCurrent();
    // A single visited record is both first and last; an empty walk leaves a nonzero status and
    // clears the view.
    bof_ = visited == 1;
    eof_ = true;
  } else {
    ClearCurrent();
  }
  // What First would have told views whose notifications are held back.
  Notify(deDataSetChange);
}

bool TEngineTable::VisitRecord(std::int32_t recNo, const std::function<void()>& visit) {
  CheckActive();
  // Only in browse state and never nested; false otherwise.
  if (state_ != dsBrowse || visiting_) return false;
  if (hasRecord_ && recNo == currentRecNo_) {
    visit();
    return true;
  }
  bool found =
      cursor_->SetToRecordNumber(recNo) && cursor_->GetCurrentRecord(visit_.data(), false) == 0;
  if (found) {
    visiting_ = true;
    try {
      visit();
    } catch (...) {
      visiting_ = false;
      ReturnToCurrent();
      throw;
    }
    visiting_ = false;
  }
  ReturnToCurrent();
  return found;
}

}  // namespace horvane::engine
