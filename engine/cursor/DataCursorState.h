// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The inside of a TDataCursor, shared by the source files of the cursor
// (DataCursor.cpp: open, close, layout, indexes; DataCursorNavigate.cpp:
// positions and bookmarks; DataCursorWrite.cpp: record changes). Not for
// use outside the cursor.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/cursor/CursorBlobs.h"
#include "engine/cursor/CursorFilterHook.h"
#include "engine/cursor/DataCursor.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FieldDefinition.h"
#include "engine/storage/IndexFile.h"
#include "engine/storage/IndexKey.h"
#include "engine/storage/Record.h"

namespace horvane::engine {

class TDataFile;

struct TDataCursor::TState {
  // --- identity ----------------------------------------------------------
  std::string databaseName;
  std::string tableName;
  bool inMemory = false;
  bool exclusive = false;
  bool readOnly = false;
  bool keepAutoInc = false;

  // --- the open table ----------------------------------------------------
  TDataTable* table = nullptr;
  TDataFile* dataFile = nullptr;
  TIndexFile* indexFile = nullptr;
  int recordSize = 0;
  std::vector<TFieldDefinition> fields;  // 0-based copy of the definitions
  TCollationIds collation;
  // Key contexts of every slot of the index file (0..32), built at open.
  std::vector<TKeyContext> keyContexts;
  TKeyContext physicalContext;

  // --- active index ------------------------------------------------------
  int slot = kPrimaryIndexSlot;
  bool physical = false;
  const TKeyContext* context = nullptr;

  // --- position ------------------------------------------------------------
  bool bof = true;
  bool eof = true;
  // The entry of the current record (or of the record last read, when an
  // end flag is set after stepping past it). Physical navigation keeps the
  // record number in `recordNumber` and leaves `position` unused.
  bool hasPosition = false;
  TIndexPosition position;
  std::int32_t recordNumber = 0;
  // The key of that entry (the bookmark), KeySize bytes.
  std::vector<std::uint8_t> key;
  // The cursor's copy of the current record.
  std::vector<std::uint8_t> record;
  // The table's change stamp when `record` was last read from its slot; 0
  // when `record` may differ from the slot (an older copy kept on purpose).
  // Every change of a slot moves the stamp, so while the two agree the copy
  // is what a fresh read would give.
  std::uint64_t recordStamp = 0;
  // The table's change stamp when this cursor last looked.
  std::uint64_t stamp = 0;
  // Record held for editing by this cursor (0 = none).
  std::int32_t lockedRecord = 0;

  TCursorRecordFilter* filter = nullptr;
  // The filter's passing records in the order of the active index, so that
  // a walk through a filter that lets few records pass visits just those
  // (DataCursorNavigate.cpp). Good for one filter generation, table change
  // stamp and index slot.
  struct TPassingOrder {
    std::uint64_t generation = 0;
    std::uint64_t stamp = 0;
    int slot = -1;
    // False: walks step over every entry.
    bool usable = false;
    // Logical entry number and physical record number, ascending by entry.
    std::vector<std::pair<std::int64_t, std::int32_t>> entries;
    // Scratch for building the list.
    std::vector<std::int32_t> records;
    std::vector<std::uint8_t> record, key, found;
  } passingOrder;
  // Blobs open in this cursor's record buffers (tables with blob fields).
  TCursorBlobs blobs;
  bool hasBlobs = false;

  // Slots read ahead for a walk that asks for them in ascending order (the
  // lines of one card in "Employee" order, everything in "Record Number"
  // order): `count` slots from `first` on, as they stood while the table's
  // change stamp was `stamp`. Every change of a slot moves the stamp.
  struct TReadWindow {
    std::int32_t first = 0;
    std::int32_t count = 0;
    std::int32_t lastMiss = 0;
    std::uint64_t stamp = 0;
    std::vector<std::uint8_t> bytes;
  } window;

  // --- scratch buffers, sized at open so changes do not allocate ----------
  std::vector<std::uint8_t> stored;      // a record read back
  std::vector<std::uint8_t> deletedKey;  // "Sys Deleted" keys
  std::vector<std::uint8_t> deletedKey2;
  std::array<std::vector<std::uint8_t>, kIndexSlotCount> oldKeys;
  std::array<std::vector<std::uint8_t>, kIndexSlotCount> newKeys;

  bool FilterActive() const { return filter != nullptr && filter->Active(); }
  bool Passes(std::int32_t number) const { return !FilterActive() || filter->Passes(number); }

  // --- data file access (DataCursor.cpp) -----------------------------------
  // Copies physical slot `number` into `out` (recordSize bytes).
  void ReadSlot(std::int32_t number, std::uint8_t* out);
  // Stores `in` into physical slot `number`.
  void WriteSlot(std::int32_t number, const std::uint8_t* in);
  std::int32_t PhysicalRecordsUsed() const;

  // Secondary index slots in use are 1..IndexCount.
  int IndexCount() const { return indexFile->GetIndexCount(); }
  bool HasPrimary() const { return !indexFile->GetNoPrimaryIndex(); }
  // The slots a record has keys in, besides "Sys Deleted": 0 (with a
  // primary index) and 1..IndexCount.
  template <typename F>
  void ForEachIndex(F&& visit) const {
    if (HasPrimary()) visit(kPrimaryIndexSlot);
    for (int s = 1; s <= IndexCount(); ++s) visit(s);
  }
  void BuildKey(int keySlot, const std::uint8_t* rec, std::span<std::uint8_t> out) const;
  void BuildDeletedKey(std::uint8_t status, std::int32_t id, std::span<std::uint8_t> out) const;
};

// Before every read, positioning and change: in line, since the table has
// nearly always not changed since the cursor last looked.
inline void TDataCursor::Synchronize() {
  if (s_->table->ChangeStamp() != s_->stamp) SynchronizeChanged();
}

}  // namespace horvane::engine
