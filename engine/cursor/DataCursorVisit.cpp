// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The bulk read of TDataCursor: every record of the view, in slot order.
//
// A walk through an index reads the entries one by one and each record
// through the record cache; a pass over the slots reads them a batch at a
// time straight from the data file, and a filter that lets few records
// pass names them in its bitmap, so only those are read.

#include <algorithm>
#include <vector>

#include "engine/cursor/DataCursorState.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/Record.h"

namespace horvane::engine {

namespace {

// Slots read from the file at a time: 64 KiB of 65-byte records, which stay
// in the processor's cache while they are visited.
constexpr std::int32_t kVisitBatch = 1024;
// A filter that lets fewer than one record in this many pass has its
// records read one by one; more, and the batches read them sooner.
constexpr std::int64_t kSlotsPerListedRecord = 16;

}  // namespace

std::int32_t TDataCursor::VisitRecords(
    const std::function<void(const std::uint8_t* record)>& visit) {
  CheckOpenCursor();
  TState& s = *s_;
  TTableReadLock lock(*s.table);
  // A change made through another cursor re-evaluates the filter first.
  Synchronize();
  const std::int32_t used = s.PhysicalRecordsUsed();
  std::int32_t visited = 0;
  if (s.FilterActive() && std::int64_t{s.filter->PassingCount()} * kSlotsPerListedRecord < used) {
    // The walk's list of passing records names them without a pass over
    // the whole bitmap, and the walk to the last of them, which callers
    // take next, needs it anyway.
    std::vector<std::int32_t> passing;
    if (PreparePassingOrder(true)) {
      for (const auto& entry : s.passingOrder.entries) passing.push_back(entry.second);
      std::sort(passing.begin(), passing.end());
    } else {
      s.filter->ListPassing(passing);
    }
    for (const std::int32_t number : passing) {
      if (number < 1 || number > used) continue;
      s.ReadSlot(number, s.stored.data());
      if (s.stored[0] != kRecordActive) continue;
      visit(s.stored.data());
      ++visited;
    }
    return visited;
  }
  const bool filtered = s.FilterActive();
  const auto recordSize = static_cast<std::size_t>(s.recordSize);
  std::vector<std::uint8_t> batch(static_cast<std::size_t>(std::min(used, kVisitBatch)) *
                                  recordSize);
  for (std::int32_t first = 1; first <= used; first += kVisitBatch) {
    const std::int32_t count = std::min(kVisitBatch, used - first + 1);
    s.dataFile->ReadRecords(first, count, batch.data());
    const std::uint8_t* record = batch.data();
    for (std::int32_t i = 0; i < count; ++i, record += recordSize) {
      if (record[0] != kRecordActive || (filtered && !s.filter->Passes(first + i))) continue;
      visit(record);
      ++visited;
    }
  }
  return visited;
}

}  // namespace horvane::engine
