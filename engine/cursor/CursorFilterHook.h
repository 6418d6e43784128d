// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The seam between the cursor and the filter layer.
//
// A cursor restricted by a filter visits only the records that pass it. The
// cursor asks the installed TCursorRecordFilter before visiting an index
// entry and tells it about every change that could alter which records
// pass; the filter keeps its records bitmaps current from those calls.
//
// The table component keeps one TTableFilter per dataset: made by the
// filter layer from the dataset's Filter text and FilterOptions, compiled
// against the table when it is open, installed on the cursor while
// Filtered is on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/public/CursorTypes.h"

namespace horvane::engine {

class TDataCursor;

// The hook through which a filter restricts a cursor (records bitmaps).
// The cursor asks it before visiting an entry and tells it about every
// change that could alter which records pass.
class TCursorRecordFilter {
 public:
  virtual ~TCursorRecordFilter() = default;
  // False while no filter condition is in force; the cursor then visits
  // every record and asks nothing else.
  virtual bool Active() const = 0;
  // Whether the record in physical slot `recordNumber` passes.
  virtual bool Passes(std::int32_t recordNumber) const = 0;
  // Number of records that pass.
  virtual std::int32_t PassingCount() const = 0;
  // Re-evaluates every record from scratch (another cursor changed the
  // table, or the table was reloaded).
  virtual void Rebuild(TDataCursor& cursor) = 0;
  // The cursor itself appended or changed the record in `recordNumber`.
  virtual void RecordChanged(TDataCursor& cursor, std::int32_t recordNumber,
                             const std::uint8_t* record) = 0;
  // The cursor itself deleted the record in `recordNumber`.
  virtual void RecordDeleted(TDataCursor& cursor, std::int32_t recordNumber) = 0;

  // A walk through few passing records can visit just those instead of
  // stepping over every index entry; it needs to know when its list of
  // them went stale. The generation names the present set of passing
  // records: it changes, to a value no filter has had before, whenever the
  // set may have changed. 0 means the filter cannot tell, and the cursor
  // then steps over every entry.
  virtual std::uint64_t PassingGeneration() const { return 0; }
  // Appends the records that pass, in ascending physical order (only asked
  // for while PassingGeneration is not 0).
  virtual void ListPassing(std::vector<std::int32_t>& /*out*/) const {}
};

// A dataset's filter: one expression text under one set of options.
class TTableFilter : public TCursorRecordFilter {
 public:
  // Compiles the expression against the open table of `cursor` and
  // evaluates it (error 10051 for a bad expression).
  virtual void Compile(TDataCursor& cursor) = 0;
  // Forgets everything tied to the open table (the table closes).
  virtual void Release() = 0;
};

// Made by the filter layer: a filter for `text` under `options`, not yet
// compiled.
std::unique_ptr<TTableFilter> CreateTableFilter(const std::string& text, TFilterOptions options);

}  // namespace horvane::engine
