// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A cursor's filters and the records bitmaps that steer it.
//
// TFilter is one compiled filter: its expression, its executable form, the
// bitmap of the records it lets through and whether it is active.
// TCursorFilters holds up to 64 of them for one cursor, keeps the visible
// bitmap (the active records that pass every active filter), and answers the cursor's questions
// through the TCursorRecordFilter hook: the cursor asks Passes before visiting an entry and reports
// its own appends, changes and deletes, which are folded into the bitmaps one record at a time; a
// change made through another cursor makes the cursor ask for a full Rebuild.
//
// Handles are small positive numbers, never reused while the set lives, so
// a dropped filter's handle stays invalid (error 10050).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/cursor/CursorFilterHook.h"
#include "engine/filter/FilterCompile.h"
#include "engine/filter/FilterVerify.h"
#include "engine/filter/RecordsBitmap.h"

namespace horvane::engine {

class TDataCursor;

inline constexpr int kMaxFiltersPerCursor = 64;

// The fields, language and name of the cursor's open table.
TFilterTable FilterTableOf(TDataCursor& cursor);

class TCursorFilters : public TCursorRecordFilter {
 public:
  // The cursor must be open; it must outlive the set.
  explicit TCursorFilters(TDataCursor& cursor);

  // Compiles a new, inactive filter. Error 9482 when the cursor already
  // holds 64, 10051 when the text does not compile (nothing changes then).
  int AddFilter(const std::string& text, bool caseInsensitive, bool noPartialCompare);
  // Error 10050 for a handle the set does not hold. Activating evaluates
  // the filter over every record; the caller re-finds its position.
  // Without `evaluate` nothing passes until the next Rebuild: for a set
  // about to be installed on its cursor, which rebuilds it anyway.
  void ActivateFilter(int handle, bool evaluate = true);
  void DeactivateFilter(int handle);
  void DropFilter(int handle);
  void DropAllFilters();

  int FilterCount() const { return static_cast<int>(filters_.size()); }
  const TRecordsBitmap& VisibleBitmap() const { return visible_; }

  // Filters that an index can serve are evaluated from the index (see
  // FilterIndexScan.h); switching that off makes every evaluation read
  // every record, which gives the same records.
  void SetUseIndexes(bool useIndexes);
  // How far an index serves the filter on the table as it is now.
  TOptimizeLevel GetOptimizeLevel(int handle);

  // --- TCursorRecordFilter ----------------------------------------------
  bool Active() const override;
  bool Passes(std::int32_t recordNumber) const override;
  std::int32_t PassingCount() const override { return visibleCount_; }
  void Rebuild(TDataCursor& cursor) override;
  void RecordChanged(TDataCursor& cursor, std::int32_t recordNumber,
                     const std::uint8_t* record) override;
  void RecordDeleted(TDataCursor& cursor, std::int32_t recordNumber) override;
  std::uint64_t PassingGeneration() const override { return generation_; }
  void ListPassing(std::vector<std::int32_t>& out) const override { visible_.ListSet(out); }

 private:
  TFilter& Find(int handle);
  // Evaluates `only` (or every active filter when null) into its bitmap:
  // from an index where one serves, else in one pass over every record.
  void Evaluate(TDataCursor& cursor, TFilter* only);
  void Resize(std::int32_t records);
  void RebuildVisible();
  // The visible bitmap may have changed.
  void NewGeneration();

  TDataCursor& cursor_;
  TFilterTable table_;
  std::vector<std::unique_ptr<TFilter>> filters_;
  int nextHandle_ = 1;
  bool useIndexes_ = true;
  TRecordsBitmap visible_;
  std::int32_t visibleCount_ = 0;
  std::uint64_t generation_ = 0;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace horvane::engine
