// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/CursorFilters.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/cursor/DataCursor.h"
#include "engine/filter/FilterIndexScan.h"
#include "engine/public/EngineError.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FieldDefinition.h"

namespace horvane::engine {

// Tracks which records of a cursor's table pass its filters, with one records bitmap per filter
// plus a visible bitmap that is the intersection of the active filters' bitmaps. FilterTableOf
// snapshots the table's name, collation and fields (added from field 1 up to the count) for
// compiling and planning. Evaluate fills filter bitmaps from an index plan or a shared full scan
// and then rebuilds the visible bitmap, while RecordChanged and RecordDeleted patch single bits.
// Every possible change to the visible bitmap draws a new generation number, which the cursor
// reads through PassingGeneration.
TFilterTable FilterTableOf(TDataCursor& cursor) {
  TFilterTable table;
  table.TableName = cursor.GetTableName();
  table.LanguageID = cursor.Table().DataFile().GetLanguageID();
  table.SortID = cursor.Table().DataFile().GetSortID();
  const int count = cursor.GetFieldCount();
  for (int fieldNo = 1; fieldNo <= count; ++fieldNo) {
    table.AddField(cursor.GetFieldDefinition(fieldNo));
  }
  return table;
}

namespace {

// Shared by every filter set, so that a generation never names the records
// of another set (one made later at the same address, say).
std::atomic<std::uint64_t> lastGeneration{0};

}  // namespace

// The table description is taken once here, so the cursor must already have its table open;
// drawing a generation at once keeps even an untouched set from sharing a number with another set.
TCursorFilters::TCursorFilters(TDataCursor& cursor)
    : cursor_(cursor), table_(FilterTableOf(cursor)) {
  NewGeneration();
}

void TCursorFilters::NewGeneration() {
  generation_ = ++lastGeneration;
}

// The limit is checked before compiling, so a full set raises without compiling anything. Handles
// come from nextHandle_, which only grows: after filters 1 and 2 are dropped the next one still
// gets 3. The stored level is planned with indexes whatever SetUseIndexes says.
int TCursorFilters::AddFilter(const std::string& text, bool caseInsensitive,
                              bool noPartialCompare) {
  if (filters_.size() >= kMaxFiltersPerCursor) {
    RaiseEngineError(kTooManyFilters, {table_.TableName});
  }
  auto filter = CompileFilter(text, table_, caseInsensitive, noPartialCompare);
  filter->Handle = nextHandle_++;
  filter->OptimizeLevel = PlanIndexScan(cursor_, table_, filter->Program).Level;
  filters_.push_back(std::move(filter));
  return filters_.back()->Handle;
}

TFilter& TCursorFilters::Find(int handle) {
  for (auto& filter : filters_) {
    if (filter->Handle == handle) return *filter;
  }
  RaiseEngineError(kInvalidFilterHandle, {table_.TableName});
}

void TCursorFilters::SetUseIndexes(bool useIndexes) {
  useIndexes_ = useIndexes;
}

// Plans afresh on every call rather than returning the level stored by AddFilter, since the
// table's indexes may differ by now.
TOptimizeLevel TCursorFilters::GetOptimizeLevel(int handle) {
  return PlanIndexScan(cursor_, table_, Find(handle).Program).Level;
}

void TCursorFilters::ActivateFilter(int handle, bool evaluate) {
  TFilter& filter = Find(handle);
  filter.Active = true;
  // Evaluating only this filter also resizes every bitmap and rebuilds the visible bitmap.
  if (evaluate) Evaluate(cursor_, &filter);
}

void TCursorFilters::DeactivateFilter(int handle) {
  Find(handle).Active = false;
  RebuildVisible();
}

void TCursorFilters::DropFilter(int handle) {
  TFilter& filter = Find(handle);
  filters_.erase(std::find_if(filters_.begin(), filters_.end(),
                              [&](const auto& f) { return f.get() == &filter; }));
  RebuildVisible();
}

void TCursorFilters::DropAllFilters() {
  filters_.clear();
  RebuildVisible();
}

bool TCursorFilters::Active() const {
  return std::any_of(filters_.begin(), filters_.end(), [](const auto& f) { return f->Active; });
}

bool TCursorFilters::Passes(std::int32_t recordNumber) const {
  return visible_.Test(recordNumber);
}

void TCursorFilters::Resize(std::int32_t records) {
  visible_.SetSize(records);
  for (auto& filter : filters_) filter->Bitmap.SetSize(records);
  NewGeneration();
}

void TCursorFilters::Evaluate(TDataCursor& cursor, TFilter* only) {
  const std::int32_t records = cursor.GetPhysicalRecordsUsed();
  Resize(records);
  scratch_.resize(static_cast<std::size_t>(cursor.GetRecordSize()));
  std::uint8_t* record = scratch_.data();

  std::vector<TFilter*> fullScan;
  for (auto& owned : filters_) {
    TFilter* filter = owned.get();
    // With `only` given, that filter is evaluated whether active or not; otherwise only the active
    // filters are.
    if (only != nullptr ? filter != only : !filter->Active) continue;
    filter->Bitmap.ClearAll();
    const TIndexScanPlan plan =
        useIndexes_ ? PlanIndexScan(cursor, table_, filter->Program) : TIndexScanPlan{};
    if (plan.Level == olNone) {
      fullScan.push_back(filter);
      continue;
    }
    // The candidates go into the filter's own bitmap, which hands them
    // back in slot order (neighbouring records come from the same read of
    // the data file) and costs a bit a record, not four bytes a candidate;
    // those that fail the whole filter are cleared again.
    TRecordsBitmap& bits = filter->Bitmap;
    ScanIndexCandidates(cursor, plan, [&bits](std::int32_t recordNo) { bits.Set(recordNo); });
    for (std::int32_t recordNo = bits.FindNext(0); recordNo != 0;
         recordNo = bits.FindNext(recordNo)) {
      // An index plan may serve only part of the filter, so each candidate is checked against the
      // whole program; a record that cannot be read is dropped too.
      if (!cursor.ReadPhysicalRecord(recordNo, record) || !filter->Program.Matches(record)) {
        bits.Clear(recordNo);
      }
    }
  }
  // One pass reads each record once for all filters without an index: three such filters over 1000
  // records cost 1000 reads, not 3000.
  if (!fullScan.empty()) {
    for (std::int32_t recordNo = 1; recordNo <= records; ++recordNo) {
      if (!cursor.ReadPhysicalRecord(recordNo, record)) continue;
      for (TFilter* filter : fullScan) {
        if (filter->Program.Matches(record)) filter->Bitmap.Set(recordNo);
      }
    }
  }
  RebuildVisible();
}

// Every filter's bitmap holds only active records, so the records that
// pass all active filters are their intersection.
void TCursorFilters::RebuildVisible() {
  bool first = true;
  for (auto& filter : filters_) {
    if (!filter->Active) continue;
    if (first) {
      visible_.Assign(filter->Bitmap);
      first = false;
    } else {
      visible_.And(filter->Bitmap);
    }
  }
  if (first) visible_.ClearAll();
  visibleCount_ = first ? 0 : visible_.CountSet();
  NewGeneration();
}

void TCursorFilters::Rebuild(TDataCursor& cursor) {
  Evaluate(cursor, nullptr);
}

void TCursorFilters::RecordChanged(TDataCursor& /*cursor*/, std::int32_t recordNumber,
                                   const std::uint8_t* record) {
  // Record numbers start at 1; a number past the bitmaps' size, as after an append, grows every
  // bitmap to reach it.
  if (recordNumber < 1) return;
  if (recordNumber > visible_.Size()) Resize(recordNumber);
  bool passes = true;
  for (auto& filter : filters_) {
    // Inactive filters are left as they are; their bitmaps are refilled when ActivateFilter
    // evaluates them.
    if (!filter->Active) continue;
    if (filter->Program.Matches(record)) {
      filter->Bitmap.Set(recordNumber);
    } else {
      filter->Bitmap.Clear(recordNumber);
      passes = false;
    }
  }
  // Count and generation change only when the record's visibility flips, so re-saving a record
  // that stays visible keeps the generation.
  if (passes == visible_.Test(recordNumber)) return;
  NewGeneration();
  if (passes) {
    visible_.Set(recordNumber);
    ++visibleCount_;
  } else {
    visible_.Clear(recordNumber);
    --visibleCount_;
  }
}

void TCursorFilters::RecordDeleted(TDataCursor& /*cursor*/, std::int32_t recordNumber) {
  // Inactive filters are cleared as well, so none of them keeps a deleted record.
  for (auto& filter : filters_) filter->Bitmap.Clear(recordNumber);
  if (visible_.Test(recordNumber)) {
    NewGeneration();
    visible_.Clear(recordNumber);
    --visibleCount_;
  }
}

}  // namespace horvane::engine
