// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Positions, stepping, record numbers and bookmarks of TDataCursor.
//
// A cursor is on a record, before the first (bof), after the last (eof),
// or both at once (an empty view). The next read after bof takes the first
// record, the prior read after eof the last one; the remembered index
// position only matters while the cursor is on a record.
//
// Index positions (page and entry) are only valid while the tree does not
// change. Whenever the table's change stamp moved (a change by any cursor)
// the position is found again from the current record's key.

#include <algorithm>
#include <cstring>

#include "engine/base/Bytes.h"
#include "engine/cursor/DataCursorState.h"
#include "engine/public/EngineError.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/Record.h"

namespace horvane::engine {

namespace {

// Finding a passing record's entry (reading the record, making its key,
// descending the tree) costs about as much as 16 steps along the leaves.
constexpr std::int64_t kStepsPerPassingRecord = 16;
constexpr std::int64_t kStepsBeforePassingOrder = 64;

void ClearBuffer(std::uint8_t* buffer, int size) {
  if (buffer != nullptr) std::memset(buffer, 0, static_cast<std::size_t>(size));
}

}  // namespace

// --- internal helpers (members, so they may reach the cursor's state) -------

void TDataCursor::CheckOpenCursor() const {
  if (!s_->table) RaiseEngineError(kNoCurrentRecord, {s_->tableName});
}

bool TDataCursor::SlotActive(std::int32_t number) {
  TState& s = *s_;
  s.ReadSlot(number, s.stored.data());
  return s.stored[0] == 0 && s.Passes(number);
}

void TDataCursor::TakePosition() {
  TState& s = *s_;
  if (s.physical) {
    s.ReadSlot(s.recordNumber, s.record.data());
    StoreU32(s.key.data(), static_cast<std::uint32_t>(s.recordNumber));
  } else {
    std::int32_t number = 0;
    s.indexFile->ReadPosition(s.slot, s.position, s.key.data(), &number);
    TakeReadPosition(number);
    return;
  }
  s.recordStamp = s.table->ChangeStamp();
  s.hasPosition = true;
  s.bof = s.eof = false;
}

void TDataCursor::TakeReadPosition(std::int32_t number) {
  TState& s = *s_;
  if (number < 1 || number > s.PhysicalRecordsUsed()) {
    s.indexFile->Raise(kIndexPagesCorrupt);
  }
  s.recordNumber = number;
  s.ReadSlot(number, s.record.data());
  if (s.record[0] != 0) s.indexFile->Raise(kIndexPagesCorrupt);
  s.recordStamp = s.table->ChangeStamp();
  s.hasPosition = true;
  s.bof = s.eof = false;
}

void TDataCursor::TakeInsertedPosition(const TIndexPosition& placed, std::int32_t number,
                                       const std::uint8_t* key, const std::uint8_t* record) {
  TState& s = *s_;
  // The same checks TakePosition makes of what it reads back.
  if (number < 1 || number > s.PhysicalRecordsUsed() || record[0] != kRecordActive) {
    s.indexFile->Raise(kIndexPagesCorrupt);
  }
  s.position = placed;
  std::memcpy(s.key.data(), key, static_cast<std::size_t>(s.context->KeySize));
  s.recordNumber = number;
  std::memcpy(s.record.data(), record, s.record.size());
  s.recordStamp = s.table->ChangeStamp();
  s.hasPosition = true;
  s.bof = s.eof = false;
}

void TDataCursor::LosePosition(bool bof, bool eof) {
  TState& s = *s_;
  s.hasPosition = false;
  s.recordNumber = 0;
  s.bof = bof;
  s.eof = eof;
}

bool TDataCursor::PhysicalScan(std::int32_t from, int direction) {
  TState& s = *s_;
  const std::int32_t used = s.PhysicalRecordsUsed();
  const bool filtered = s.FilterActive();
  std::int64_t steps = 0;
  for (std::int32_t n = from; n >= 1 && n <= used; n += direction, ++steps) {
    // Slots that do not pass are skipped here without being read: only
    // the listed ones can pass, and each is still read and asked.
    if (filtered && (steps == 0 || steps == kStepsBeforePassingOrder) &&
        PreparePassingOrder(steps != 0)) {
      const auto& entries = s.passingOrder.entries;
      auto it = std::partition_point(entries.begin(), entries.end(), [&](const auto& entry) {
        return direction > 0 ? entry.second < n : entry.second <= n;
      });
      while (direction > 0 ? it != entries.end() : it != entries.begin()) {
        const std::int32_t number = direction > 0 ? (it++)->second : (--it)->second;
        if (number >= 1 && number <= used && SlotActive(number)) {
          s.recordNumber = number;
          TakePosition();
          return true;
        }
      }
      return false;
    }
    if (SlotActive(n)) {
      s.recordNumber = n;
      TakePosition();
      return true;
    }
  }
  return false;
}

bool TDataCursor::SkipToPassing(int direction) {
  TState& s = *s_;
  if (!s.FilterActive()) return true;
  std::int32_t number = 0;
  s.indexFile->ReadPosition(s.slot, s.position, s.key.data(), &number);
  if (s.filter->Passes(number)) return true;
  bool found = false;
  if (PreparePassingOrder(false) && SkipThroughPassingOrder(direction, found)) return found;
  // The list of passing records costs a descent of the tree per record to
  // make, so the walk first steps on as far as that would have cost: a
  // short walk (the next entry passes, or the end is near) never makes it.
  const std::int64_t stepsBeforeList =
      kStepsBeforePassingOrder + std::int64_t{s.filter->PassingCount()} * kStepsPerPassingRecord;
  for (std::int64_t steps = 1; s.indexFile->StepPosition(s.slot, s.position, direction); ++steps) {
    s.indexFile->ReadPosition(s.slot, s.position, s.key.data(), &number);
    if (s.filter->Passes(number)) return true;
    if (steps == stepsBeforeList && PreparePassingOrder(true) &&
        SkipThroughPassingOrder(direction, found)) {
      return found;
    }
  }
  return false;
}

// True when the list of passing records is made and current; `build`
// makes it when it is not.
bool TDataCursor::PreparePassingOrder(bool build) {
  TState& s = *s_;
  TState::TPassingOrder& order = s.passingOrder;
  const std::uint64_t generation = s.filter->PassingGeneration();
  const std::uint64_t stamp = s.table->ChangeStamp();
  if (generation != 0 && order.generation == generation && order.stamp == stamp &&
      order.slot == s.slot) {
    return order.usable;
  }
  if (!build) return false;
  order.generation = generation;
  order.stamp = stamp;
  order.slot = s.slot;
  order.usable = false;
  order.entries.clear();
  if (generation == 0 || (!s.physical && (s.slot == kSysDeletedSlot || s.slot == kSysTextSlot))) {
    return false;
  }
  // Records that pass often enough are found sooner by stepping, and their
  // list would only take room.
  const std::int32_t passing = s.filter->PassingCount();
  const std::int64_t places =
      s.physical ? s.PhysicalRecordsUsed() : s.indexFile->GetKeyCount(s.slot);
  if (passing < 0 || std::int64_t{passing} * kStepsPerPassingRecord > places) return false;
  order.records.clear();
  s.filter->ListPassing(order.records);
  if (order.records.size() != static_cast<std::size_t>(passing)) return false;
  if (s.physical) {
    // In physical order the record number is the place.
    for (const std::int32_t number : order.records) order.entries.emplace_back(number, number);
    order.usable = true;
    return true;
  }
  // A tree without key counts cannot be entered by entry number.
  if (s.indexFile->GetIndexDefinition(s.slot).NoKeyCounts != 0) return false;
  order.record.resize(s.record.size());
  order.key.resize(s.key.size());
  order.found.resize(s.key.size());
  const auto keySize = static_cast<std::size_t>(s.context->KeySize);
  // Each record's entry must hold exactly the key the record makes and
  // point back at it; anything else (a damaged file) leaves the walk to
  // step over the entries, which meets the damage where it lies.
  try {
    for (const std::int32_t number : order.records) {
      if (number < 1 || number > s.PhysicalRecordsUsed()) return false;
      s.ReadSlot(number, order.record.data());
      if (order.record[0] != kRecordActive) return false;
      s.BuildKey(s.slot, order.record.data(), order.key);
      TIndexPosition position;
      if (!s.indexFile->FindKeyPosition(s.slot, order.key.data(), static_cast<int>(keySize),
                                        position)) {
        return false;
      }
      std::int32_t pointsTo = 0;
      s.indexFile->ReadPosition(s.slot, position, order.found.data(), &pointsTo);
      if (pointsTo != number || std::memcmp(order.found.data(), order.key.data(), keySize) != 0) {
        return false;
      }
      order.entries.emplace_back(position.LogicalNumber, number);
    }
  } catch (const EEngineError&) {
    order.entries.clear();
    return false;
  }
  std::sort(order.entries.begin(), order.entries.end());
  for (std::size_t i = 1; i < order.entries.size(); ++i) {
    if (order.entries[i - 1].first == order.entries[i].first) {
      order.entries.clear();
      return false;
    }
  }
  order.usable = true;
  return true;
}

// From an entry that does not pass, to the next passing entry in
// `direction` as the step-by-step walk would find it, or, when there is
// none, to the entry where that walk would stop (the last or first). False
// when the list disagrees with the index: the caller then walks.
bool TDataCursor::SkipThroughPassingOrder(int direction, bool& found) {
  TState& s = *s_;
  TState::TPassingOrder& order = s.passingOrder;
  const auto& entries = order.entries;
  const TIndexPosition start = s.position;
  auto next = std::lower_bound(
      entries.begin(), entries.end(), start.LogicalNumber,
      [](const std::pair<std::int64_t, std::int32_t>& entry, std::int64_t logical) {
        return entry.first < logical;
      });
  if (next != entries.end() && next->first == start.LogicalNumber) {
    // A listed entry that does not pass: the list is not this index's.
    order.usable = false;
    return false;
  }
  const bool none = direction > 0 ? next == entries.end() : next == entries.begin();
  if (direction <= 0 && !none) --next;
  TIndexPosition target;
  bool agrees = false;
  try {
    // Pages the walk would not have read may be damaged: that is for the
    // walk to find, not for the short way to report.
    const bool located = none ? (direction > 0 ? s.indexFile->GetLastPosition(s.slot, target)
                                               : s.indexFile->GetFirstPosition(s.slot, target))
                              : s.indexFile->GetPositionByNumber(s.slot, next->first, target);
    std::int32_t number = 0;
    if (located) s.indexFile->ReadPosition(s.slot, target, s.key.data(), &number);
    agrees = located && (none ? !s.filter->Passes(number)
                              : number == next->second && s.filter->Passes(number));
  } catch (const EEngineError&) {
    agrees = false;
  }
  if (!agrees) {
    order.usable = false;
    s.indexFile->ReadPosition(s.slot, start, s.key.data(), nullptr);
    return false;
  }
  s.position = target;
  found = !none;
  return true;
}

bool TDataCursor::MoveToEnd(int direction) {
  TState& s = *s_;
  if (s.physical) {
    return PhysicalScan(direction > 0 ? 1 : s.PhysicalRecordsUsed(), direction);
  }
  const bool found = direction > 0 ? s.indexFile->GetFirstPosition(s.slot, s.position)
                                   : s.indexFile->GetLastPosition(s.slot, s.position);
  if (!found || !SkipToPassing(direction)) return false;
  TakePosition();
  return true;
}

bool TDataCursor::Step(int direction) {
  TState& s = *s_;
  if (s.physical) return PhysicalScan(s.recordNumber + direction, direction);
  TIndexPosition saved = s.position;
  if (!s.FilterActive()) {
    // Every entry is visited: the step reads the entry it lands on.
    std::int32_t number = 0;
    if (!s.indexFile->StepAndReadPosition(s.slot, s.position, direction, s.key.data(), &number)) {
      s.position = saved;
      return false;
    }
    TakeReadPosition(number);
    return true;
  }
  if (!s.indexFile->StepPosition(s.slot, s.position, direction) || !SkipToPassing(direction)) {
    s.position = saved;
    return false;
  }
  TakePosition();
  return true;
}

bool TDataCursor::FindNearest(const std::uint8_t* key) {
  TState& s = *s_;
  if (s.physical) {
    const auto number = static_cast<std::int32_t>(LoadU32(key));
    if (number >= 1 && PhysicalScan(number, 1)) return s.recordNumber == number;
    LosePosition(false, true);
    return false;
  }
  const int size = s.context->KeySize;
  if (!s.FilterActive()) {
    // Every entry is visited: the search reads the entry it lands on.
    std::int32_t number = 0;
    if (!s.indexFile->FindAndReadKeyPosition(s.slot, key, size, s.position, s.key.data(),
                                             &number)) {
      LosePosition(false, true);
      return false;
    }
    TakeReadPosition(number);
    return std::memcmp(s.key.data(), key, static_cast<std::size_t>(size)) == 0;
  }
  if (!s.indexFile->FindKeyPosition(s.slot, key, size, s.position) || !SkipToPassing(1)) {
    LosePosition(false, true);
    return false;
  }
  TakePosition();
  return std::memcmp(s.key.data(), key, static_cast<std::size_t>(size)) == 0;
}

void TDataCursor::SynchronizeChanged() {
  TState& s = *s_;
  s.stamp = s.table->ChangeStamp();
  if (s.FilterActive()) s.filter->Rebuild(*this);
  if (!s.hasPosition || s.bof || s.eof) return;
  // Keep the copy of the record when it is still the same record, so that
  // a change made meanwhile by another cursor is noticed at the next edit.
  const std::int32_t previous = s.recordNumber;
  const std::vector<std::uint8_t> copy = s.record;
  const std::vector<std::uint8_t> key = s.key;
  FindNearest(key.data());
  if (s.hasPosition && s.recordNumber == previous) {
    s.record = copy;
    s.recordStamp = 0;
  }
}

// --- navigation --------------------------------------------------------------

void TDataCursor::SetToBegin() {
  CheckOpenCursor();
  TTableReadLock lock(*s_->table);
  Synchronize();
  const bool empty = GetRecordCountLocked() == 0;
  LosePosition(true, empty);
}

void TDataCursor::SetToEnd() {
  CheckOpenCursor();
  TTableReadLock lock(*s_->table);
  Synchronize();
  const bool empty = GetRecordCountLocked() == 0;
  LosePosition(empty, true);
}

int TDataCursor::GetNextRecord(std::uint8_t* buffer, std::int32_t* recordNumber,
                              TBookmark* bookmark) {
  CheckOpenCursor();
  TState& s = *s_;
  TTableReadLock lock(*s.table);
  Synchronize();
  bool found = false;
  if (s.bof) {
    found = MoveToEnd(1);
  } else if (!s.eof && s.hasPosition) {
    found = Step(1);
  }
  if (!found) {
    // Past the end; the next GetPriorRecord reads the last record.
    s.bof = s.bof && !s.hasPosition;
    s.eof = true;
    ClearBuffer(buffer, s.recordSize);
    return kEndOfTable;
  }
  if (buffer != nullptr) std::memcpy(buffer, s.record.data(), s.record.size());
  if (recordNumber != nullptr) *recordNumber = RecordNumberTaken();
  if (bookmark != nullptr) CopyTakenKey(*bookmark);
  return 0;
}

int TDataCursor::GetPriorRecord(std::uint8_t* buffer, std::int32_t* recordNumber,
                               TBookmark* bookmark) {
  CheckOpenCursor();
  TState& s = *s_;
  TTableReadLock lock(*s.table);
  Synchronize();
  bool found = false;
  if (s.eof) {
    found = MoveToEnd(-1);
  } else if (!s.bof && s.hasPosition) {
    found = Step(-1);
  }
  if (!found) {
    s.eof = s.eof && !s.hasPosition;
    s.bof = true;
    ClearBuffer(buffer, s.recordSize);
    return kBeginningOfTable;
  }
  if (buffer != nullptr) std::memcpy(buffer, s.record.data(), s.record.size());
  if (recordNumber != nullptr) *recordNumber = RecordNumberTaken();
  if (bookmark != nullptr) CopyTakenKey(*bookmark);
  return 0;
}

int TDataCursor::GetCurrentRecord(std::uint8_t* buffer, bool lock) {
  CheckOpenCursor();
  TTableReadLock tableLock(*s_->table);
  return GetCurrentRecordLocked(buffer, lock);
}

int TDataCursor::ReadCurrentPosition(std::uint8_t* buffer, bool& hasRecord,
                                     std::int32_t& recordNumber, TBookmark& bookmark) {
  CheckOpenCursor();
  TTableReadLock tableLock(*s_->table);
  return ReadCurrentPositionLocked(buffer, hasRecord, recordNumber, bookmark);
}

int TDataCursor::ReadCurrentPositionLocked(std::uint8_t* buffer, bool& hasRecord,
                                           std::int32_t& recordNumber, TBookmark& bookmark) {
  const int status = GetCurrentRecordLocked(buffer, false);
  if (status != 0) return status;
  hasRecord = true;
  recordNumber = RecordNumberTaken();
  GetBookmark(bookmark);
  return 0;
}

int TDataCursor::GetCurrentRecordLocked(std::uint8_t* buffer, bool lock) {
  TState& s = *s_;
  Synchronize();
  int status = 0;
  if (s.bof && s.eof) {
    status = kNoCurrentRecord;
  } else if (s.bof) {
    status = kBeginningOfTable;
  } else if (s.eof) {
    status = kEndOfTable;
  } else if (!s.hasPosition) {
    status = kNoCurrentRecord;
  }
  if (status != 0) {
    ClearBuffer(buffer, s.recordSize);
    return status;
  }
  if (lock) {
    s.ReadSlot(s.recordNumber, s.stored.data());
    if (s.stored != s.record) RaiseEngineError(kRecordChanged, {s.tableName});
    if (!s.table->LockRecord(s.recordNumber, this)) {
      RaiseEngineError(kRecordInUse, {s.tableName});
    }
    s.lockedRecord = s.recordNumber;
  } else if (s.recordStamp != s.table->ChangeStamp()) {
    // A plain read shows the record as it is stored now. A copy read since
    // the last change of the table already is (the read after a post).
    s.ReadSlot(s.recordNumber, s.stored.data());
    s.record = s.stored;
    s.recordStamp = s.table->ChangeStamp();
  }
  if (buffer != nullptr) std::memcpy(buffer, s.record.data(), s.record.size());
  return 0;
}

bool TDataCursor::Bof() const {
  return s_->bof;
}
bool TDataCursor::Eof() const {
  return s_->eof;
}

std::int32_t TDataCursor::GetPhysicalRecordNumber() const {
  return s_->hasPosition && !s_->bof && !s_->eof ? s_->recordNumber : 0;
}

bool TDataCursor::SetToRecordNumber(std::int32_t recordNumber) {
  CheckOpenCursor();
  TState& s = *s_;
  TTableReadLock lock(*s.table);
  Synchronize();
  if (recordNumber < 1) {
    LosePosition(true, GetRecordCountLocked() == 0);
    return false;
  }
  if (s.physical) {
    std::int32_t seen = 0;
    for (std::int32_t n = 1; n <= s.PhysicalRecordsUsed(); ++n) {
      if (SlotActive(n) && ++seen == recordNumber) {
        s.recordNumber = n;
        TakePosition();
        return true;
      }
    }
    LosePosition(false, true);
    return false;
  }
  if (!s.indexFile->GetPositionByNumber(s.slot, recordNumber, s.position)) {
    LosePosition(GetRecordCountLocked() == 0, true);
    return false;
  }
  const TIndexPosition at = s.position;
  if (!SkipToPassing(1)) {
    s.position = at;
    if (!SkipToPassing(-1)) {
      LosePosition(true, true);
      return false;
    }
  }
  TakePosition();
  return true;
}

std::int32_t TDataCursor::GetRecordNumber() {
  CheckOpenCursor();
  TTableReadLock lock(*s_->table);
  return GetRecordNumberLocked();
}

std::int32_t TDataCursor::RecordNumberTaken() {
  const TState& s = *s_;
  // In index order the number is the entry's place, which the position
  // carries; physical order counts the active slots before it.
  if (!s.physical) return static_cast<std::int32_t>(s.position.LogicalNumber);
  return GetRecordNumberLocked();
}

std::int32_t TDataCursor::GetRecordNumberLocked() {
  TState& s = *s_;
  Synchronize();
  if (!s.hasPosition || s.bof || s.eof) return 0;
  if (!s.physical) return static_cast<std::int32_t>(s.position.LogicalNumber);
  std::int32_t count = 0;
  for (std::int32_t n = 1; n <= s.recordNumber; ++n) {
    if (SlotActive(n)) ++count;
  }
  return count;
}

std::int32_t TDataCursor::GetRecordCountLocked() {
  TState& s = *s_;
  if (s.FilterActive()) return s.filter->PassingCount();
  return s.indexFile->GetActualRecordCount();
}

std::int32_t TDataCursor::GetRecordCount() {
  CheckOpenCursor();
  TTableReadLock lock(*s_->table);
  Synchronize();
  return GetRecordCountLocked();
}

// --- bookmarks
// -----------------------------------------------------------------

int TDataCursor::GetBookmarkSize() const {
  CheckOpenCursor();
  return s_->physical ? 4 : s_->context->KeySize;
}

TBookmark TDataCursor::GetBookmark() const {
  TBookmark bookmark;
  GetBookmark(bookmark);
  return bookmark;
}

void TDataCursor::CopyTakenKey(TBookmark& bookmark) const {
  const TState& s = *s_;
  const auto size = static_cast<std::size_t>(s.physical ? 4 : s.context->KeySize);
  // A dataset hands in its last bookmark, of the same size.
  if (bookmark.size() != size) bookmark.resize(size);
  std::memcpy(bookmark.data(), s.key.data(), size);
}

void TDataCursor::GetBookmark(TBookmark& bookmark) const {
  const TState& s = *s_;
  if (!s.table || !s.hasPosition || s.bof || s.eof) {
    bookmark.clear();
    return;
  }
  // Resized in place: a dataset hands in its last bookmark, of the same size.
  const auto size = static_cast<std::size_t>(s.physical ? 4 : s.context->KeySize);
  bookmark.resize(size);
  std::memcpy(bookmark.data(), s.key.data(), size);
}

bool TDataCursor::SetToBookmark(std::span<const std::uint8_t> bookmark) {
  CheckOpenCursor();
  TState& s = *s_;
  TTableReadLock lock(*s.table);
  Synchronize();
  if (static_cast<int>(bookmark.size()) != GetBookmarkSize()) return false;
  return FindNearest(bookmark.data());
}

int TDataCursor::SetToBookmarkAndRead(std::span<const std::uint8_t> bookmark, bool& exact,
                                      std::uint8_t* buffer, bool& hasRecord,
                                      std::int32_t& recordNumber, TBookmark& bookmarkOut) {
  CheckOpenCursor();
  TState& s = *s_;
  TTableReadLock lock(*s.table);
  Synchronize();
  exact = static_cast<int>(bookmark.size()) == GetBookmarkSize() && FindNearest(bookmark.data());
  return ReadCurrentPositionLocked(buffer, hasRecord, recordNumber, bookmarkOut);
}

int TDataCursor::CompareBookmarks(std::span<const std::uint8_t> a,
                                  std::span<const std::uint8_t> b) const {
  CheckOpenCursor();
  const TState& s = *s_;
  const auto size = static_cast<std::size_t>(GetBookmarkSize());
  if (a.size() != size || b.size() != size) {
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }
  if (s.physical) {
    const std::uint32_t x = LoadU32(a.data());
    const std::uint32_t y = LoadU32(b.data());
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return s.context->CompareKeys(a.data(), b.data(), size);
}

void TDataCursor::Refresh() {
  CheckOpenCursor();
  TState& s = *s_;
  TTableReadLock lock(*s.table);
  // Force a fresh look even when nothing changed: filters are evaluated
  // again and the current record is found again by its key.
  s.stamp = 0;
  Synchronize();
  if (s.hasPosition && !s.bof && !s.eof) {
    s.ReadSlot(s.recordNumber, s.record.data());
    s.recordStamp = s.table->ChangeStamp();
  }
}

}  // namespace horvane::engine
