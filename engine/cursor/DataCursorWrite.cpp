// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Record changes of TDataCursor: append, modify, delete, edit locks.
//
// Every change runs all of its checks (read-only cursor, record validity,
// edit locks, a stale copy of the record, key violations in every unique
// index) before the first byte of the table changes, so that a refused
// change leaves every index, the record count and the counters as they
// were.

#include <algorithm>
#include <cstring>

#include "engine/base/Bytes.h"
#include "engine/cursor/DataCursorState.h"
#include "engine/public/EngineError.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/Record.h"

namespace horvane::engine {

namespace {

constexpr std::int32_t kMaxRecordId = 2147483647;

}  // namespace

void TDataCursor::CheckWritable() const {
  CheckOpenCursor();
  if (s_->readOnly) RaiseEngineError(kAccessDenied, {s_->tableName});
}

void TDataCursor::UnlockHeldRecord() {
  TState& s = *s_;
  if (s.lockedRecord != 0 && s.table) s.table->UnlockRecord(s.lockedRecord, this);
  s.lockedRecord = 0;
}

void TDataCursor::AfterOwnChange() {
  TState& s = *s_;
  s.table->NoteChange();
  // Records, blocks and headers reach the files with every change. The
  // index pages of a memory table wait for the next full flush (closing,
  // taking an image): writing them through would copy whole 4096-byte
  // pages for every record, and nothing reads them from the file before.
  // Its data file settles the flush (stamps, due buffers) and writes
  // behind, so that records go out in runs.
  if (s.inMemory) {
    s.table->FlushRecords();
  } else {
    s.table->FlushBuffers();
  }
  s.stamp = s.table->ChangeStamp();
}

void TDataCursor::InitRecord(std::uint8_t* buffer) const {
  CheckOpenCursor();
  const TState& s = *s_;
  engine::InitRecord(s.fields, buffer, s.recordSize, s.collation);
}

void TDataCursor::AppendRecord(std::uint8_t* buffer, const TRecordWriteOptions& options) {
  const bool reposition = options.Reposition;
  CheckWritable();
  TState& s = *s_;
  CheckRecordValidity(s.fields, buffer, s.tableName);
  TTableWriteLock lock(*s.table);
  Synchronize();

  // Where the record goes and which ID it gets, without taking either yet.
  const std::int32_t slot = s.dataFile->GetNextFreeRecordNumber();
  const bool reuses = slot != s.dataFile->GetNextRecordNumber();
  std::int32_t oldId = 0;
  if (reuses) {
    s.ReadSlot(slot, s.stored.data());
    if (s.stored[0] != kRecordDeleted) RaiseEngineError(kRecordBuffersCorrupt, {s.tableName});
    oldId = GetRecordID(s.stored.data());
  }
  const std::int32_t last = s.dataFile->GetLastRecordID();
  std::int32_t id = last >= kMaxRecordId ? 1 : last + 1;
  if (s.keepAutoInc) id = GetRecordID(buffer);
  PutRecordStatus(buffer, kRecordActive);
  PutRecordNo(buffer, slot);
  PutRecordID(buffer, id);

  // Key violations, before anything changes.
  s.ForEachIndex([&](int keySlot) {
    s.BuildKey(keySlot, buffer, s.newKeys[keySlot]);
    if (s.keyContexts[keySlot].KeyUnique &&
        s.indexFile->SearchIndexKeys(keySlot, s.newKeys[keySlot].data())) {
      RaiseEngineError(kKeyViolation, {s.keyContexts[keySlot].IndexName, s.tableName});
    }
  });
  s.BuildDeletedKey(kRecordActive, id, s.deletedKey);
  if (s.keepAutoInc && s.indexFile->SearchIndexKeys(kSysDeletedSlot, s.deletedKey.data())) {
    RaiseEngineError(kKeyViolation, {s.keyContexts[kSysDeletedSlot].IndexName, s.tableName});
  }

  // Take the slot and the ID.
  TRecord* held = s.dataFile->GetNextFreeRecord();
  const std::int32_t taken = held->RecordNumber();
  s.dataFile->PutRecord(held);
  if (taken != slot) RaiseEngineError(kRecordBuffersCorrupt, {s.tableName});
  if (s.keepAutoInc) {
    s.dataFile->SetNextFreeRecordID(std::max(last, id));
  } else {
    s.dataFile->SetNextFreeRecordID(id);
  }

  // The insertion into the cursor's own index tells where the record now
  // stands in it, which spares searching for it again below.
  const bool placeWanted = reposition && !s.physical && s.slot != kSysDeletedSlot;
  TIndexPosition placed;
  s.ForEachIndex([&](int keySlot) {
    s.indexFile->AddIndexKey(keySlot, s.newKeys[keySlot].data(), slot,
                             placeWanted && keySlot == s.slot ? &placed : nullptr);
  });
  if (reuses) {
    s.BuildDeletedKey(kRecordDeleted, oldId, s.deletedKey2);
    s.indexFile->UpdateIndexKey(kSysDeletedSlot, s.deletedKey2.data(), s.deletedKey.data(), slot);
  } else {
    s.indexFile->AddIndexKey(kSysDeletedSlot, s.deletedKey.data(), slot);
  }
  s.indexFile->IncActualRecordCount();
  PostBlobs(buffer);
  s.WriteSlot(slot, buffer);
  AfterOwnChange();

  if (s.filter != nullptr) s.filter->RecordChanged(*this, slot, buffer);
  if (!reposition) {
    // The tree changed under the remembered position: find it again first.
    s.stamp = 0;
    return;
  }
  if (s.physical) {
    StoreU32(s.key.data(), static_cast<std::uint32_t>(slot));
    FindNearest(s.key.data());
  } else if (placed.PageNumber != 0 && !s.FilterActive()) {
    // Where FindNearest would have found the new key, holding what was just
    // written there.
    TakeInsertedPosition(placed, slot, s.newKeys[s.slot].data(), buffer);
  } else if (placed.PageNumber != 0) {
    // Where FindNearest would have found the new key.
    s.position = placed;
    if (SkipToPassing(1)) {
      TakePosition();
    } else {
      LosePosition(false, true);
    }
  } else {
    FindNearest(s.slot == kSysDeletedSlot ? s.deletedKey.data() : s.newKeys[s.slot].data());
  }
}

std::int32_t TDataCursor::CheckCurrentUnchanged() {
  TState& s = *s_;
  if (!s.hasPosition || s.bof || s.eof) {
    RaiseEngineError(
        s.bof && !s.eof ? kBeginningOfTable : (s.eof && !s.bof ? kEndOfTable : kNoCurrentRecord),
        {s.tableName});
  }
  const std::int32_t slot = s.recordNumber;
  const TDataCursor* owner = s.table->RecordLockOwner(slot);
  if (owner != nullptr && owner != this) RaiseEngineError(kRecordInUse, {s.tableName});
  s.ReadSlot(slot, s.stored.data());
  if (s.stored != s.record) RaiseEngineError(kRecordChanged, {s.tableName});
  return slot;
}

void TDataCursor::ModifyRecord(std::uint8_t* buffer, const TRecordWriteOptions& options) {
  const bool reposition = options.Reposition;
  CheckWritable();
  TState& s = *s_;
  CheckRecordValidity(s.fields, buffer, s.tableName);
  TTableWriteLock lock(*s.table);
  Synchronize();
  const std::int32_t slot = CheckCurrentUnchanged();

  // The record keeps its place and its ID.
  PutRecordStatus(buffer, kRecordActive);
  PutRecordNo(buffer, slot);
  PutRecordID(buffer, GetRecordID(s.stored.data()));

  bool keyChanged = false;
  s.ForEachIndex([&](int keySlot) {
    s.BuildKey(keySlot, s.stored.data(), s.oldKeys[keySlot]);
    s.BuildKey(keySlot, buffer, s.newKeys[keySlot]);
    if (s.oldKeys[keySlot] == s.newKeys[keySlot]) return;
    keyChanged = true;
    if (s.keyContexts[keySlot].KeyUnique &&
        s.indexFile->SearchIndexKeys(keySlot, s.newKeys[keySlot].data())) {
      RaiseEngineError(kKeyViolation, {s.keyContexts[keySlot].IndexName, s.tableName});
    }
  });

  s.ForEachIndex([&](int keySlot) {
    if (s.oldKeys[keySlot] != s.newKeys[keySlot]) {
      s.indexFile->UpdateIndexKey(keySlot, s.oldKeys[keySlot].data(), s.newKeys[keySlot].data(),
                                  slot);
    }
  });
  (void)keyChanged;
  PostBlobs(buffer);
  s.WriteSlot(slot, buffer);
  AfterOwnChange();
  std::memcpy(s.record.data(), buffer, s.record.size());
  if (options.Unlock) UnlockHeldRecord();

  if (s.filter != nullptr) s.filter->RecordChanged(*this, slot, buffer);
  if (!reposition) {
    s.stamp = 0;
    return;
  }
  if (s.physical) {
    StoreU32(s.key.data(), static_cast<std::uint32_t>(slot));
    FindNearest(s.key.data());
  } else if (s.slot == kSysDeletedSlot) {
    s.BuildDeletedKey(kRecordActive, GetRecordID(buffer), s.deletedKey);
    FindNearest(s.deletedKey.data());
  } else {
    FindNearest(s.newKeys[s.slot].data());
  }
}

void TDataCursor::DeleteRecord(const TRecordWriteOptions& options) {
  const bool reposition = options.Reposition;
  CheckWritable();
  TState& s = *s_;
  TTableWriteLock lock(*s.table);
  Synchronize();
  const std::int32_t slot = CheckCurrentUnchanged();

  // Every key must be where the record says before anything is removed,
  // so that a damaged index fails the delete instead of half doing it.
  const std::int32_t id = GetRecordID(s.stored.data());
  s.ForEachIndex([&](int keySlot) {
    s.BuildKey(keySlot, s.stored.data(), s.oldKeys[keySlot]);
    if (!s.indexFile->VerifyIndexKey(keySlot, s.oldKeys[keySlot].data(), slot)) {
      s.indexFile->Raise(kIndexPagesCorrupt);
    }
  });
  s.BuildDeletedKey(kRecordActive, id, s.deletedKey);
  s.BuildDeletedKey(kRecordDeleted, id, s.deletedKey2);
  if (!s.indexFile->VerifyIndexKey(kSysDeletedSlot, s.deletedKey.data(), slot)) {
    s.indexFile->Raise(kIndexPagesCorrupt);
  }

  if (s.hasBlobs) {
    // Emptying every blob and posting that frees their chains; the slot
    // keeps no block numbers once it is deleted.
    s.blobs.DeleteAllBlobs(s.stored.data());
    PostBlobs(s.stored.data());
    s.WriteSlot(slot, s.stored.data());
  }
  s.ForEachIndex(
      [&](int keySlot) { s.indexFile->RemoveIndexKey(keySlot, s.oldKeys[keySlot].data()); });
  s.indexFile->UpdateIndexKey(kSysDeletedSlot, s.deletedKey.data(), s.deletedKey2.data(), slot);
  s.indexFile->DecActualRecordCount();
  TRecord* held = s.dataFile->GetRecord(slot);
  s.dataFile->SetNextFreeRecord(held);
  s.dataFile->PutRecord(held);
  UnlockHeldRecord();
  AfterOwnChange();

  if (s.filter != nullptr) s.filter->RecordDeleted(*this, slot);
  if (reposition) {
    if (s.physical) {
      StoreU32(s.key.data(), static_cast<std::uint32_t>(slot));
      FindNearest(s.key.data());
    } else {
      FindNearest(s.slot == kSysDeletedSlot ? s.deletedKey.data() : s.oldKeys[s.slot].data());
    }
  } else {
    LosePosition(true, true);
  }
}

void TDataCursor::CancelRecord() {
  if (!s_->table) return;
  UnlockHeldRecord();
}

}  // namespace horvane::engine
