// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TDataCursor: identity, open and close, layout, fields and index choice.

#include "engine/cursor/DataCursor.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/base/Bytes.h"
#include "engine/cursor/DataCursorState.h"
#include "engine/public/Collation.h"
#include "engine/public/EngineError.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/Record.h"

namespace horvane::engine {

// --- data file access --------------------------------------------------------

namespace {

// Slots a walk in ascending order reads at a time: one read of the file
// instead of sixteen; a seek, which lands far from the slot before, still
// reads its slot alone.
constexpr std::int32_t kWindowSlots = 16;

}  // namespace

// Copies slot `number` into `out`, from the read-ahead window when it can. A hit needs the same
// change stamp and a number inside the window: with first 10 and count 16, slots 10..25 hit, and
// slot 17 is copied from offset 7 * recordSize.
void TDataCursor::TState::ReadSlot(std::int32_t number, std::uint8_t* out) {
  // A slot read ahead under the same change stamp was a used slot then and
  // still is: any change moves the stamp.
  const auto size = static_cast<std::size_t>(recordSize);
  // The stamp is read once, so the hit test and a new window's stamp describe the same state of
  // the table.
  const std::uint64_t now = table->ChangeStamp();
  if (window.stamp == now && number >= window.first && number - window.first < window.count) {
    std::memcpy(out, window.bytes.data() + static_cast<std::size_t>(number - window.first) * size,
                size);
    return;
  }
  // A number outside the used slots comes from damaged index pages or
  // links; it must not make the data file grow.
  const std::int32_t used = dataFile->GetPhysicalRecordsUsed();
  // ReadSlot raises here, while ReadPhysicalRecord only answers false for a number out of range.
  if (number < 1 || number > used) {
    RaiseEngineError(kRecordBuffersCorrupt, {tableName});
  }
  // A miss counts as ascending when it lies 1..16 slots after the previous miss. With lastMiss 10,
  // slot 26 qualifies and slot 27 does not. Every miss moves lastMiss, whether or not it fills a
  // window.
  const bool ascending = number > window.lastMiss && number - window.lastMiss <= kWindowSlots;
  window.lastMiss = number;
  // Only an in-memory data file fills a window; any other miss, or a miss out of order, copies its
  // one slot.
  if (!ascending || !dataFile->InMemory()) {
    dataFile->CopyRecord(number, out);
    return;
  }
  // The window stops at the last used slot: with 100 used, a miss at 95 reads 6 slots.
  const std::int32_t count = std::min(kWindowSlots, used - number + 1);
  window.bytes.resize(static_cast<std::size_t>(kWindowSlots) * size);
  // The count is zeroed before the read. If ReadRecords raises, the window then matches no number,
  // even though it keeps its old stamp.
  window.count = 0;
  dataFile->ReadRecords(number, count, window.bytes.data());
  window.first = number;
  window.count = count;
  window.stamp = now;
  std::memcpy(out, window.bytes.data(), size);
}

// Checks the number against the used slots, takes the held record for that slot, overwrites all
// recordSize bytes, marks it dirty and hands it back to the data file. A slot the file cannot give
// raises too.
void TDataCursor::TState::WriteSlot(std::int32_t number, const std::uint8_t* in) {
  if (number < 1 || number > dataFile->GetPhysicalRecordsUsed()) {
    RaiseEngineError(kRecordBuffersCorrupt, {tableName});
  }
  TRecord* held = dataFile->GetRecord(number);
  if (held == nullptr) RaiseEngineError(kRecordBuffersCorrupt, {tableName});
  std::memcpy(held->Data(), in, static_cast<std::size_t>(recordSize));
  held->MarkDirty();
  dataFile->PutRecord(held);
}

std::int32_t TDataCursor::TState::PhysicalRecordsUsed() const {
  return dataFile->GetPhysicalRecordsUsed();
}

// Builds the key of index slot `keySlot` from a whole record. The deleted-records slot has its own
// builder, and every other slot uses the key context OpenCursor made at that slot's index.
void TDataCursor::TState::BuildKey(int keySlot, const std::uint8_t* rec,
                                   std::span<std::uint8_t> out) const {
  const std::span<const std::uint8_t> recordSpan(rec, static_cast<std::size_t>(recordSize));
  if (keySlot == kSysDeletedSlot) {
    GetDeletedKeyValues(recordSpan, out, recordSpan);
    return;
  }
  keyContexts[static_cast<std::size_t>(keySlot)].GetKeyValues(recordSpan, out, recordSpan);
}

// Builds a deleted-records key from a header alone: the status byte at offset 0 and the ID at
// offset 5. The rest of the header stays zero.
void TDataCursor::TState::BuildDeletedKey(std::uint8_t status, std::int32_t id,
                                          std::span<std::uint8_t> out) const {
  std::uint8_t header[kRecordHeaderSize] = {};
  header[0] = status;
  StoreI32(header + 5, id);
  const std::span<const std::uint8_t> headerSpan(header, sizeof header);
  GetDeletedKeyValues(headerSpan, out, headerSpan);
}

// --- construction and identity
// -------------------------------------------------

TDataCursor::TDataCursor() : s_(std::make_unique<TState>()) {}

// CloseCursor may raise while flushing; that failure is swallowed here.
TDataCursor::~TDataCursor() {
  try {
    CloseCursor();
  } catch (...) {
    // Closing flushes; a destructor cannot report a failure.
  }
}

// Identity can change only while closed; inMemory follows the name, "Memory" in any case.
void TDataCursor::SetDatabaseName(const std::string& name) {
  if (s_->table) RaiseEngineError(kTableInUse, {s_->tableName});
  s_->databaseName = name;
  s_->inMemory = SameNameIgnoringCase(name, "Memory");
}
const std::string& TDataCursor::GetDatabaseName() const {
  return s_->databaseName;
}
bool TDataCursor::GetInMemory() const {
  return s_->inMemory;
}
// Like the database name, the table name is fixed while the table is open.
void TDataCursor::SetTableName(const std::string& name) {
  if (s_->table) RaiseEngineError(kTableInUse, {s_->tableName});
  s_->tableName = name;
}
const std::string& TDataCursor::GetTableName() const {
  return s_->tableName;
}
void TDataCursor::SetExclusive(bool exclusive) {
  s_->exclusive = exclusive;
}
bool TDataCursor::GetExclusive() const {
  return s_->exclusive;
}
void TDataCursor::SetReadOnly(bool readOnly) {
  s_->readOnly = readOnly;
}
bool TDataCursor::GetReadOnly() const {
  return s_->readOnly;
}
void TDataCursor::SetKeepAutoIncValues(bool keep) {
  s_->keepAutoInc = keep;
}

// --- open and close
// --------------------------------------------------------------

void TDataCursor::OpenCursor() {
  // Opening an open cursor does nothing. The table is acquired before the try, so every failure
  // after this point releases it again.
  if (s_->table) return;
  TState& s = *s_;
  TDataTable* table =
      TDataDirectory::Instance().AcquireTable(s.tableName, s.inMemory, s.exclusive, s.readOnly);
  try {
    s.table = table;
    s.dataFile = &table->DataFile();
    s.indexFile = &table->IndexFile();
    s.recordSize = s.dataFile->GetRecordSize();
    const auto definitions = s.dataFile->Definitions();
    s.fields.assign(definitions.begin(), definitions.end());
    s.collation = TCollationIds{s.dataFile->GetLanguageID(), s.dataFile->GetSortID()};
    // keyContexts gets exactly kIndexSlotCount entries, indexed by slot. Unused slots get a
    // default context, so lookups by slot number stay in range.
    s.keyContexts.clear();
    s.keyContexts.reserve(kIndexSlotCount);
    for (int slot = 0; slot < kIndexSlotCount; ++slot) {
      const TIndexDefinition& d = s.indexFile->GetIndexDefinition(slot);
      // A slot gets a real context when it is the deleted-records slot, the primary slot of a
      // table with a primary index, or a secondary slot 1..IndexCount.
      const bool used = slot == kSysDeletedSlot || (slot == kPrimaryIndexSlot && s.HasPrimary()) ||
                        (slot >= 1 && slot <= s.IndexCount());
      if (used) {
        s.keyContexts.push_back(MakeKeyContext(slot, d, s.fields, s.collation.LanguageID,
                                               s.collation.SortID, s.tableName));
      } else {
        s.keyContexts.emplace_back();
      }
    }
    s.physicalContext = MakePhysicalKeyContext(s.collation.LanguageID, s.collation.SortID);
    const auto size = static_cast<std::size_t>(s.recordSize);
    s.record.assign(size, 0);
    s.stored.assign(size, 0);
    s.key.assign(kMaxKeySize + 8, 0);
    s.deletedKey.assign(kSysDeletedKeySize, 0);
    s.deletedKey2.assign(kSysDeletedKeySize, 0);
    // Each slot's old and new key buffers take the key size of that slot's context.
    for (int slot = 0; slot < kIndexSlotCount; ++slot) {
      const auto keySize = static_cast<std::size_t>(s.keyContexts[slot].KeySize);
      s.oldKeys[slot].assign(keySize, 0);
      s.newKeys[slot].assign(keySize, 0);
    }
    s.hasBlobs = table->HasBlobs();
    if (s.hasBlobs) {
      TDataFile* dataFile = s.dataFile;
      // The signature source captures the data file pointer itself, not the state.
      s.blobs.Attach(
          s.fields, table->BlobFile(), [dataFile] { return dataFile->GetNextFreeBlobSignature(); },
          s.tableName);
    }
    s.stamp = table->ChangeStamp();
    // A table made again under the same name counts its changes anew.
    s.window = {};
    s.lockedRecord = 0;
    // A fresh cursor walks the primary order and stands at BOF; EOF is set too when the table has
    // no records.
    SelectSlot(kPrimaryIndexSlot);
    LosePosition(true, GetRecordCountLocked() == 0);
  } catch (...) {
    if (s.hasBlobs) s.blobs.Detach();
    s.hasBlobs = false;
    s.table = nullptr;
    s.dataFile = nullptr;
    s.indexFile = nullptr;
    TDataDirectory::Instance().ReleaseTable(table);
    throw;
  }
}

// The edit lock is given back while the table is still bound. The filter is only forgotten, since
// the caller owns it. The table is released last, after every pointer into it is cleared.
void TDataCursor::CloseCursor() {
  TState& s = *s_;
  if (!s.table) return;
  UnlockHeldRecord();
  s.filter = nullptr;
  if (s.hasBlobs) s.blobs.Detach();
  s.hasBlobs = false;
  TDataTable* table = s.table;
  s.table = nullptr;
  s.dataFile = nullptr;
  s.indexFile = nullptr;
  s.context = nullptr;
  s.hasPosition = false;
  s.bof = s.eof = true;
  TDataDirectory::Instance().ReleaseTable(table);
}

bool TDataCursor::IsOpen() const {
  return s_->table != nullptr;
}

TDataTable& TDataCursor::Table() {
  CheckOpenCursor();
  return *s_->table;
}

const TDataTable& TDataCursor::Table() const {
  CheckOpenCursor();
  return *s_->table;
}

// --- layout and fields
// -------------------------------------------------------------

int TDataCursor::GetRecordSize() const {
  return s_->recordSize;
}

int TDataCursor::GetFieldCount() const {
  return static_cast<int>(s_->fields.size());
}

// Field numbers are 1-based: field n is at index n - 1.
const TFieldDefinition& TDataCursor::GetFieldDefinition(int fieldNo) const {
  if (fieldNo < 1 || fieldNo > GetFieldCount()) {
    throw std::out_of_range("field number " + std::to_string(fieldNo));
  }
  return s_->fields[static_cast<std::size_t>(fieldNo - 1)];
}

// The 0-based index from FindFieldByName becomes a field number.
int TDataCursor::GetFieldNumber(const std::string& name) const {
  return FindFieldByName(s_->fields, name) + 1;
}

bool TDataCursor::GetField(int fieldNo, const std::uint8_t* record, std::uint8_t* value) const {
  return InternalGetField(GetFieldDefinition(fieldNo), record, value);
}

const std::uint8_t* TDataCursor::FieldValue(int fieldNo, const std::uint8_t* record,
                                            bool& isNull) const {
  return InternalFieldValue(GetFieldDefinition(fieldNo), record, isNull);
}

void TDataCursor::PutField(int fieldNo, std::uint8_t* record, const std::uint8_t* value,
                           bool blobHasData) const {
  InternalPutField(GetFieldDefinition(fieldNo), record, value, blobHasData, s_->collation);
}

void TDataCursor::PutFieldText(int fieldNo, std::uint8_t* record, std::string_view text) const {
  InternalPutText(GetFieldDefinition(fieldNo), record, text, s_->collation);
}

std::uint8_t TDataCursor::GetRecordStatus(const std::uint8_t* record) {
  return engine::GetRecordStatus(record);
}
std::int32_t TDataCursor::GetRecordNo(const std::uint8_t* record) {
  return engine::GetRecordNo(record);
}
std::int32_t TDataCursor::GetRecordID(const std::uint8_t* record) {
  return engine::GetRecordID(record);
}
void TDataCursor::PutRecordID(std::uint8_t* record, std::int32_t id) {
  engine::PutRecordID(record, id);
}

// --- indexes
// -------------------------------------------------------------------------

int TDataCursor::GetIndexCount() const {
  CheckOpenCursor();
  return s_->IndexCount();
}

bool TDataCursor::HasPrimaryIndex() const {
  CheckOpenCursor();
  return s_->HasPrimary();
}

const TIndexDefinition& TDataCursor::GetIndexDefinition(int slot) const {
  CheckOpenCursor();
  return s_->indexFile->GetIndexDefinition(slot);
}

// The context pointer points into the state: the physical context, or the slot's entry in
// keyContexts. It stays valid while keyContexts is not rebuilt.
void TDataCursor::SelectSlot(int slot) {
  TState& s = *s_;
  s.slot = slot;
  s.physical = slot == kNoIndexSlot || (slot == kPrimaryIndexSlot && !s.HasPrimary());
  s.context = s.physical ? &s.physicalContext : &s.keyContexts[static_cast<std::size_t>(slot)];
}

// Accepts the no-index slot, the primary slot, the deleted-records slot or a secondary slot
// 1..IndexCount; any other slot raises 10022. The record is copied before the slot changes,
// because its key must be built for the new order.
void TDataCursor::SetIndexPos(int slot) {
  CheckOpenCursor();
  TState& s = *s_;
  const bool valid = slot == kNoIndexSlot || slot == kPrimaryIndexSlot || slot == kSysDeletedSlot ||
                     (slot >= 1 && slot <= s.IndexCount());
  if (!valid) RaiseEngineError(kInvalidIndexName, {std::to_string(slot), s.tableName});
  TTableReadLock lock(*s.table);
  Synchronize();
  // The current record stays current: find it again in the new order.
  const bool onRecord = s.hasPosition && !s.bof && !s.eof;
  const std::vector<std::uint8_t> current = s.record;
  SelectSlot(slot);
  // The filter rebuilds after the slot changes, before the current record is looked up again.
  if (s.FilterActive()) s.filter->Rebuild(*this);
  if (!onRecord) {
    LosePosition(true, GetRecordCountLocked() == 0);
    return;
  }
  // In physical order the key is the slot number as 4 bytes; otherwise it is the new index's key
  // of the copied record.
  if (s.physical) {
    StoreU32(s.key.data(), static_cast<std::uint32_t>(s.recordNumber));
  } else {
    s.BuildKey(slot, current.data(), s.key);
  }
  // Only the first GetBookmarkSize bytes of the key are used. They are copied out so that the key
  // handed to FindNearest is separate from the cursor's working key buffer.
  const std::vector<std::uint8_t> key(s.key.begin(), s.key.begin() + GetBookmarkSize());
  FindNearest(key.data());
}

void TDataCursor::SetIndexName(const std::string& name) {
  CheckOpenCursor();
  TState& s = *s_;
  // The empty name stands for the primary index.
  if (name.empty()) {
    SetIndexPos(kPrimaryIndexSlot);
    return;
  }
  // Only secondary slots are searched by name, so no name ever selects the primary or
  // deleted-records slot.
  for (int slot = 1; slot <= s.IndexCount(); ++slot) {
    if (SameNameIgnoringCase(engine::GetIndexName(s.indexFile->GetIndexDefinition(slot)), name)) {
      SetIndexPos(slot);
      return;
    }
  }
  RaiseEngineError(kInvalidIndexName, {name, s.tableName});
}

std::string TDataCursor::GetIndexName() const {
  CheckOpenCursor();
  const TState& s = *s_;
  // Physical order and the primary index both answer the empty name.
  if (s.physical || s.slot == kPrimaryIndexSlot) return std::string();
  return engine::GetIndexName(s.indexFile->GetIndexDefinition(s.slot));
}

bool TDataCursor::GetPhysicalNavigation() const {
  return s_->physical;
}

// --- collaborators
// -----------------------------------------------------------------

void TDataCursor::SetRecordFilter(TCursorRecordFilter* filter) {
  // The filter is stored even while closed. When open, the filter is rebuilt, and a cursor on a
  // record finds it again from its current key; any other cursor goes back to BOF.
  TState& s = *s_;
  s.filter = filter;
  if (!s.table) return;
  TTableReadLock lock(*s.table);
  if (s.FilterActive()) s.filter->Rebuild(*this);
  if (s.hasPosition && !s.bof && !s.eof) {
    const std::vector<std::uint8_t> key(s.key.begin(), s.key.begin() + GetBookmarkSize());
    FindNearest(key.data());
  } else {
    LosePosition(true, GetRecordCountLocked() == 0);
  }
}

// An out-of-range number answers false instead of raising. Only status kRecordActive counts as an
// active record.
bool TDataCursor::ReadPhysicalRecord(std::int32_t recordNumber, std::uint8_t* buffer) {
  CheckOpenCursor();
  TState& s = *s_;
  if (recordNumber < 1 || recordNumber > s.PhysicalRecordsUsed()) return false;
  TTableReadLock lock(*s.table);
  s.ReadSlot(recordNumber, buffer);
  return buffer[0] == kRecordActive;
}

std::int32_t TDataCursor::GetPhysicalRecordsUsed() const {
  CheckOpenCursor();
  return s_->PhysicalRecordsUsed();
}

}  // namespace horvane::engine
