// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/dataset/TableRestructure.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/cursor/DataCursor.h"
#include "engine/public/Collation.h"
#include "engine/public/EngineError.h"
#include "engine/storage/BlobBuffer.h"
#include "engine/storage/BlobFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FieldConversion.h"
#include "engine/storage/FileList.h"
#include "engine/storage/IndexKey.h"
#include "engine/storage/Record.h"

namespace horvane::engine {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Ends a restructure that the data-lost handler stopped; carries the error
// behind the loss.
struct TRestructureStopped {
  // Engine error code raised once the stop reaches EngineRestructureTable.
  int code;
  // Context strings passed with the code to RaiseEngineError; the copier puts the restructured
  // table's name last.
  std::vector<std::string> context;
};

// Wraps the data-lost handler. Once the handler sets its stop-asking flag, later reports are not
// passed to it and repeat the last answer it gave.
class TLossReporter {
 public:
  explicit TLossReporter(const TDataLostEvent& handler) : handler_(handler) {}

  // Answers whether the restructure goes on.
  bool Report(TDataLossCause cause, const std::string& context) {
    // Without a handler every loss is accepted and the restructure always goes on.
    if (!handler_) return true;
    if (!asking_) return lastAnswer_;
    // Both flags start at their defaults, so a handler that leaves them alone answers "go on" and
    // keeps being asked.
    bool continueCopy = true;
    bool stopAsking = false;
    handler_(cause, context, continueCopy, stopAsking);
    lastAnswer_ = continueCopy;
    // The current answer is still returned; only later reports skip the handler.
    if (stopAsking) asking_ = false;
    return continueCopy;
  }

 private:
  // Held by reference, so the handler must outlive the reporter; EngineRestructureTable passes its
  // own parameter.
  const TDataLostEvent& handler_;
  bool asking_ = true;
  bool lastAnswer_ = true;
};

// What the table is before the restructure.
struct TOldTable {
  // Header of the data file as it was on opening, used for the encryption, blob, language and sort
  // comparisons.
  TDataHeader header;
  std::vector<TFieldDefinition> fields;
  // Every slot is copied, used or not, so primary, secondary and text slots can be compared by
  // index.
  std::array<TIndexDefinition, kIndexSlotCount> indexes;
  // Number of secondary indexes in use; slots above it are treated as new.
  int indexCount = 0;
  bool noPrimaryIndex = false;
  TTextIndexParams textParams;
  // Active record count; zero skips the key-violation pass and the dropped-field reports.
  std::int32_t activeRecords = 0;
};

// Field names are not compared, so a rename alone does not force a full rebuild. The default,
// minimum and maximum values are compared without regard to case.
bool FieldChanged(const TFieldDefinition& a, const TFieldDefinition& b) {
  return a.FieldNo != b.FieldNo || a.DataType != b.DataType || a.SubType != b.SubType ||
         a.PhysicalSize != b.PhysicalSize || a.PhysicalDecimals != b.PhysicalDecimals ||
         a.Required != b.Required || a.CharCase != b.CharCase ||
         !SameNameIgnoringCase(a.GetDefaultValue(), b.GetDefaultValue()) ||
         !SameNameIgnoringCase(a.GetMinValue(), b.GetMinValue()) ||
         !SameNameIgnoringCase(a.GetMaxValue(), b.GetMaxValue());
}

// Descriptors differ in what they define; their page numbers do not count.
bool IndexChanged(const TIndexDefinition& a, const TIndexDefinition& b) {
  // Key fields are compared as 16-bit numbers, and every entry of both arrays is compared,
  // including entries past KeyFieldCount.
  return GetIndexName(a) != GetIndexName(b) || a.KeySize != b.KeySize ||
         a.KeyDescending != b.KeyDescending || a.KeyCaseInsensitive != b.KeyCaseInsensitive ||
         a.KeyUnique != b.KeyUnique || a.KeyCompression != b.KeyCompression ||
         a.KeyFieldCount != b.KeyFieldCount || a.NoKeyCounts != b.NoKeyCounts ||
         !std::equal(std::begin(a.KeyFieldDescending), std::end(a.KeyFieldDescending),
                     std::begin(b.KeyFieldDescending)) ||
         !std::equal(
             std::begin(a.KeyFields), std::end(a.KeyFields), std::begin(b.KeyFields),
             [](const auto& x, const auto& y) { return std::uint16_t(x) == std::uint16_t(y); });
}

// Snapshot taken right after opening, before any definition is changed, so later comparisons see
// the stored state.
TOldTable ReadOldTable(TDataTable& table) {
  TOldTable old;
  TDataFile& data = table.DataFile();
  TIndexFile& index = table.IndexFile();
  old.header = data.GetHeader();
  old.fields.assign(data.Definitions().begin(), data.Definitions().end());
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    old.indexes[static_cast<std::size_t>(slot)] = index.GetIndexDefinition(slot);
  }
  old.indexCount = index.GetIndexCount();
  old.noPrimaryIndex = index.GetNoPrimaryIndex();
  old.textParams = index.ReadTextIndexParams();
  old.activeRecords = index.GetActualRecordCount();
  return old;
}

// A full rebuild copies every record into a new table. It is needed when encryption, the blob
// block size, language, sort order, the number of fields or any field definition differs. Index
// changes alone never call for it.
bool NeedsFullRebuild(const TOldTable& old, const TTableStructure& structure,
                      const TTableParameters& parameters) {
  const TDataHeader& header = old.header;
  // The block size is a property of the blob file: without blob fields
  // there is nothing to re-block.
  const bool blobBlocksChange =
      header.BlobFieldCount > 0 &&
      TBlobFile::EffectiveBlockSize(header.BlobBlockSize) != parameters.BlobBlockSize;
  // Example: a table with 5 fields restructured to 6 returns true here without comparing fields
  // one by one.
  if ((header.Encrypted != 0) != parameters.Encrypted || blobBlocksChange ||
      header.LanguageID != parameters.LanguageID || header.SortID != parameters.SortID ||
      old.fields.size() != structure.Fields.size()) {
    return true;
  }
  // Fields are compared by position; both lists are numbered by position by this point, so a
  // changed type or size at any position triggers a rebuild.
  for (std::size_t i = 0; i < old.fields.size(); ++i) {
    if (FieldChanged(old.fields[i], structure.Fields[i])) return true;
  }
  return false;
}

// The slots whose definition changes (0..n and 32); surplus old slots are
// not listed.
std::vector<int> ChangedIndexSlots(const TOldTable& old, const TTableStructure& structure) {
  // The primary slot is always compared, even when it has no key fields.
  std::vector<int> changed;
  if (IndexChanged(old.indexes[kPrimaryIndexSlot], structure.Indexes[kPrimaryIndexSlot])) {
    changed.push_back(kPrimaryIndexSlot);
  }
  // A slot above the old count is listed even if its definition equals what the old slot holds,
  // because the old table did not use it.
  for (int slot = 1; slot <= structure.SecondaryCount; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    if (slot > old.indexCount || IndexChanged(old.indexes[s], structure.Indexes[s])) {
      changed.push_back(slot);
    }
  }
  // The text slot is compared separately because it lies outside the secondary range.
  if (IndexChanged(old.indexes[kSysTextSlot], structure.Indexes[kSysTextSlot])) {
    changed.push_back(kSysTextSlot);
  }
  return changed;
}

// The pages an index uses: its tree and its free chain. Each page is taken
// once; a page number outside the file stops the walk with 8965.
std::vector<std::int32_t> CollectIndexPages(TIndexFile& index, int slot) {
  // Walks the tree depth first with an explicit stack; branch entries 1..EntryCount hold child
  // page numbers.
  std::vector<std::int32_t> pages;
  std::set<std::int32_t> seen;
  std::vector<std::int32_t> pending;
  if (index.GetRootPageNumber(slot) != 0) pending.push_back(index.GetRootPageNumber(slot));
  while (!pending.empty()) {
    const std::int32_t number = pending.back();
    pending.pop_back();
    // The seen set keeps a page that is reachable twice, or a cycle, from being listed or walked
    // again.
    if (!seen.insert(number).second) continue;
    pages.push_back(number);
    TPage* page = index.GetPage(slot, number);
    if (page->IsBranch()) {
      for (int entry = 1; entry <= page->EntryCount(); ++entry) {
        pending.push_back(page->GetRecordNumber(entry));
      }
    }
    // Each page is released as soon as its children are queued.
    index.PutPage(page);
  }
  // The free chain and the data chain are linked through right siblings.
  for (std::int32_t chain :
       {index.GetNextFreePageNumber(slot), index.GetDataRootPageNumber(slot)}) {
    // A chain ends at page 0 or at the first page already collected, which also ends a looped
    // chain.
    for (std::int32_t number = chain; number != 0 && seen.insert(number).second;) {
      pages.push_back(number);
      TPage* page = index.GetPage(slot, number);
      const std::int32_t next = page->RightPageNumber();
      index.PutPage(page);
      number = next;
    }
  }
  return pages;
}

// Gives a slot a new definition; the pages of its old tree and free chain
// go onto the new definition's free chain so that the file stays tidy.
void ReplaceIndexDefinition(TIndexFile& index, int slot, const TIndexDefinition& definition) {
  // Pages are collected before the definition is replaced, since the walk reads the root and chain
  // numbers from the old definition.
  const std::vector<std::int32_t> pages = CollectIndexPages(index, slot);
  // Buffered pages are written out before the slot changes, so no page still held for the old
  // definition is written back later.
  index.FlushPageBuffers();
  index.SetIndexDefinition(slot, definition);
  for (std::int32_t number : pages) {
    TPage* page = index.GetPage(slot, number, true);
    // Each old page is pushed onto the new definition's free chain, so the space is reused rather
    // than lost.
    index.SetNextFreePage(slot, page);
    index.PutPage(page);
  }
}

// A copy of the index file's bytes, put back when an index rebuild fails.
class TIndexBackup {
 public:
  // Flushes first so the copied bytes include pages still held in buffers. The whole index file is
  // held in memory.
  explicit TIndexBackup(TIndexFile& index) : index_(index) {
    index_.FlushPageBuffers();
    bytes_.resize(static_cast<std::size_t>(index_.GetSize()));
    index_.ReadAt(0, bytes_.data(), static_cast<std::int64_t>(bytes_.size()));
  }
  void Restore() {
    // Buffered pages are dropped so none of them overwrite the restored bytes.
    index_.FreePageBuffers();
    index_.WriteAt(0, bytes_.data(), static_cast<std::int64_t>(bytes_.size()));
    // A zero-length write at the saved size follows the restored bytes.
    index_.WriteAt(static_cast<std::int64_t>(bytes_.size()), nullptr, 0);
    // Reloads the in-memory header from the restored bytes so it matches the file again.
    index_.ReadHeader();
  }

 private:
  TIndexFile& index_;
  TBytes bytes_;
};

// Field definitions are written by 1-based position, then the header gets the password,
// description, last auto-increment value and user version.
void StoreDefinitionsAndHeader(TDataTable& table, const TTableStructure& structure,
                               const TTableParameters& parameters, std::int32_t lastAutoInc) {
  TDataFile& data = table.DataFile();
  for (std::size_t i = 0; i < structure.Fields.size(); ++i) {
    data.UpdateFieldDefinitionByPos(static_cast<int>(i) + 1, structure.Fields[i]);
  }
  data.UpdateHeader(parameters.Password, parameters.Description, lastAutoInc,
                    parameters.UserMajorVersion, parameters.UserMinorVersion);
}

// Records whose keys would collide in a changed unique index, with that
// index's name; each record is listed once.
std::vector<std::pair<std::int32_t, std::string>> FindKeyViolations(
    TDataCursor& cursor, const std::vector<TKeyContext>& contexts) {
  // One map per key context, each ordered by that context's own key comparison. Keys that compare
  // equal under its collation or case rules therefore collide even when their bytes differ.
  std::vector<std::pair<std::int32_t, std::string>> violations;
  std::vector<std::map<TBytes, std::int32_t, std::function<bool(const TBytes&, const TBytes&)>>>
      seen;
  for (const TKeyContext& context : contexts) {
    seen.emplace_back([&context](const TBytes& a, const TBytes& b) {
      return context.CompareKeys(a.data(), b.data(), context.KeySize) < 0;
    });
  }
  TBytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
  // Every physical record slot is scanned; slots that read back false are skipped.
  for (std::int32_t number = 1; number <= cursor.GetPhysicalRecordsUsed(); ++number) {
    if (!cursor.ReadPhysicalRecord(number, record.data())) continue;
    for (std::size_t i = 0; i < contexts.size(); ++i) {
      const TKeyContext& context = contexts[i];
      // Only unique indexes and the primary index are checked; other contexts cannot collide.
      if (!context.KeyUnique && context.IndexSlot != kPrimaryIndexSlot) continue;
      TBytes key(context.KeySize);
      context.GetKeyValues(record, key, record);
      // The first record with a key keeps it and later ones are violations. Example: records 3 and
      // 7 share a key, so 7 is listed. The break lists a record once even if several indexes
      // reject it.
      if (!seen[i].emplace(std::move(key), number).second) {
        violations.emplace_back(number, context.IndexName);
        break;
      }
    }
  }
  return violations;
}

void DeleteRecords(TDataCursor& cursor, const std::vector<std::int32_t>& numbers) {
  if (numbers.empty()) return;
  // With no index active, the 4-byte bookmark below positions the cursor by physical record
  // number.
  cursor.SetIndexPos(kNoIndexSlot);
  for (std::int32_t number : numbers) {
    std::uint8_t bookmark[4];
    StoreU32(bookmark, static_cast<std::uint32_t>(number));
    // A record whose bookmark cannot be set is skipped. Reposition is off because deletion goes by
    // number, not by cursor order.
    if (cursor.SetToBookmark(bookmark)) cursor.DeleteRecord({.Reposition = false});
  }
}

void RebuildIndexes(TDataCursor& cursor, const TOldTable& old, const TTableStructure& structure,
                    const TTableParameters& parameters, std::int32_t lastAutoInc,
                    TLossReporter& losses) {
  // Key contexts are built only for changed slots; unchanged indexes keep their trees as they are.
  TDataTable& table = cursor.Table();
  const std::string& tableName = table.Name();
  const std::vector<int> changed = ChangedIndexSlots(old, structure);
  std::vector<TKeyContext> contexts;
  for (int slot : changed) {
    // The text slot gets a new definition below but no keys from this loop.
    if (slot == kSysTextSlot) continue;
    // A primary slot without key fields means the table has no primary index, so there is nothing
    // to key.
    if (slot == kPrimaryIndexSlot && structure.Indexes[slot].KeyFieldCount == 0) continue;
    contexts.push_back(MakeKeyContext(slot, structure.Indexes[static_cast<std::size_t>(slot)],
                                      structure.Fields, parameters.LanguageID, parameters.SortID,
                                      tableName));
  }

  // Records that cannot be keyed uniquely go first, through the cursor, so
  // that every index they are in loses them consistently.
  if (old.activeRecords > 0 && !contexts.empty()) {
    // Each violation is reported before any record is deleted. A stop therefore throws with the
    // data file untouched.
    std::vector<std::int32_t> doomed;
    for (const auto& [number, indexName] : FindKeyViolations(cursor, contexts)) {
      if (!losses.Report(dlKeyViolation, indexName)) {
        throw TRestructureStopped{kKeyViolation, {indexName, tableName}};
      }
      doomed.push_back(number);
    }
    // Deletion happens before the backup is taken, so a failed rebuild later restores the index
    // file but not these records.
    DeleteRecords(cursor, doomed);
  }

  TIndexFile& index = table.IndexFile();
  TIndexBackup backup(index);
  try {
    const TTextIndexParams textParams =
        structure.TextIndexParams.value_or(GetDefaultTextIndexParams());
    for (int slot : changed) {
      const TIndexDefinition& definition = structure.Indexes[static_cast<std::size_t>(slot)];
      // Slots are replaced in the order ChangedIndexSlots listed them: primary, secondaries, then
      // text.
      ReplaceIndexDefinition(index, slot, definition);
      if (slot == kPrimaryIndexSlot) index.SetNoPrimaryIndex(definition.KeyFieldCount == 0);
    }
    // Old secondary slots beyond the new count are emptied, and their pages go onto the empty
    // definition's free chain.
    for (int slot = structure.SecondaryCount + 1; slot <= old.indexCount; ++slot) {
      ReplaceIndexDefinition(index, slot, EmptyIndexDefinition());
    }
    index.SetIndexCount(structure.SecondaryCount);
    const bool textSlotChanged =
        std::find(changed.begin(), changed.end(), kSysTextSlot) != changed.end();
    // Text parameters are written when the text slot changed or the parameters differ; otherwise
    // the stored ones stay.
    if (textSlotChanged || !(textParams == old.textParams)) index.WriteTextIndexParams(textParams);

    TBytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    // Every physical record is read again, after the deletions above, and gets a key in each
    // changed slot under its record number.
    for (std::int32_t number = 1; number <= cursor.GetPhysicalRecordsUsed(); ++number) {
      if (contexts.empty() || !cursor.ReadPhysicalRecord(number, record.data())) continue;
      for (const TKeyContext& context : contexts) {
        TBytes key(context.KeySize);
        context.GetKeyValues(record, key, record);
        index.AddIndexKey(context.IndexSlot, key.data(), number);
      }
    }
    // Definitions and header are written only after all keys are in, inside the try, so a failure
    // here also restores the index file.
    StoreDefinitionsAndHeader(table, structure, parameters, lastAutoInc);
    table.FlushBuffers();
  } catch (...) {
    backup.Restore();
    throw;
  }
}

// The numbers of restructure items name the old fields their values come
// from; a stored table numbers its fields by position. Answers the old
// numbers, per position, and renumbers the fields and the key fields.
std::vector<int> NumberFieldsByPosition(TTableStructure& structure) {
  // Example: items numbered 3, 1, 0 give sources [3, 1, 0] and become fields 1, 2, 3. A key field
  // naming 3 becomes 1. With duplicate numbers, the later position wins in the map.
  std::vector<int> sources;
  std::map<int, int> positions;
  for (std::size_t i = 0; i < structure.Fields.size(); ++i) {
    sources.push_back(structure.Fields[i].FieldNo);
    positions[structure.Fields[i].FieldNo] = static_cast<int>(i) + 1;
    structure.Fields[i].FieldNo = static_cast<std::uint16_t>(i + 1);
  }
  for (TIndexDefinition& index : structure.Indexes) {
    for (int k = 0; k < UsedKeyFieldCount(index); ++k) {
      const auto it = positions.find(index.KeyFields[k]);
      // A key field whose number names no item is left as it is.
      if (it != positions.end()) index.KeyFields[k] = static_cast<std::uint16_t>(it->second);
    }
  }
  return sources;
}

// --- full rebuild ------------------------------------------------------------

// A table name beside `tableName` (same folder) that no table uses yet.
std::string UnusedTableName(const std::string& tableName, bool inMemory, const std::string& stem) {
  // Example: "data/Orders.DAT" with stem "_Restructure" tries "data/_Restructure1.DAT", then 2, 3
  // and so on until a name is free.
  const std::size_t slash = tableName.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : tableName.substr(0, slash + 1);
  for (int n = 1;; ++n) {
    const std::string name = folder + stem + std::to_string(n) + ".DAT";
    if (!EngineTableExists(name, inMemory)) return name;
  }
}

// Answers the first auto-increment field by number, or 0 if the table has none.
std::int32_t FindAutoIncField(const TDataCursor& cursor) {
  for (int fieldNo = 1; fieldNo <= cursor.GetFieldCount(); ++fieldNo) {
    if (cursor.GetFieldDefinition(fieldNo).IsAutoInc()) return fieldNo;
  }
  return 0;
}

class TRecordCopier {
 public:
  // `sources` names, per field of the new table, the number of the old
  // field whose values it takes (0: none).
  // Errors name `tableName`, the table being restructured, rather than the
  // temporary table the records go to.
  TRecordCopier(TDataCursor& from, TDataCursor& to, const std::vector<int>& sources,
                TLossReporter& losses, std::string tableName)
      : from_(from), to_(to), losses_(losses), tableName_(std::move(tableName)) {
    // A new field takes every old field whose stored FieldNo equals its source number, so one old
    // field may feed several new ones.
    for (int newNo = 1; newNo <= to_.GetFieldCount(); ++newNo) {
      const int fieldNumber = sources[static_cast<std::size_t>(newNo - 1)];
      if (fieldNumber == 0) continue;
      for (int oldNo = 1; oldNo <= from_.GetFieldCount(); ++oldNo) {
        if (from_.GetFieldDefinition(oldNo).FieldNo == fieldNumber) {
          pairs_.emplace_back(oldNo, newNo);
        }
      }
    }
    // Old fields that feed no new field are kept in dropped_ for ReportDroppedFields.
    for (int oldNo = 1; oldNo <= from_.GetFieldCount(); ++oldNo) {
      const bool kept = std::any_of(pairs_.begin(), pairs_.end(),
                                    [oldNo](const auto& pair) { return pair.first == oldNo; });
      if (!kept) dropped_.push_back(oldNo);
    }
    newAutoInc_ = FindAutoIncField(to_);
  }

  void CopyRecord(const std::uint8_t* oldRecord) {
    TBytes record(static_cast<std::size_t>(to_.GetRecordSize()));
    // The new record starts from its initialised values, so fields without a source or with a null
    // value keep them.
    to_.InitRecord(record.data());
    bool idFromAutoInc = false;
    bool openedBlobs = false;
    for (const auto& [oldNo, newNo] : pairs_) {
      const TFieldDefinition& from = from_.GetFieldDefinition(oldNo);
      const TFieldDefinition& to = to_.GetFieldDefinition(newNo);
      // Values pass through fixed 256-byte buffers, zeroed so short values leave no stale bytes.
      std::uint8_t value[256] = {};
      if (from_.GetField(oldNo, oldRecord, value)) continue;  // null keeps the default
      // Blob to blob goes through CopyBlob; a blob into any other type goes through conversion
      // like other fields.
      if (from.DataType == etBlob && to.DataType == etBlob) {
        openedBlobs |= CopyBlob(oldNo, oldRecord, newNo, record.data());
        continue;
      }
      std::uint8_t converted[256];
      // On a failed conversion, if the handler says go on, the field keeps its initialised value
      // and the record is still appended.
      if (!ConvertFieldValue(from, value, to, converted)) {
        Lose(dlFieldConversion, to.GetName(), kInvalidFieldDefinition);
        continue;
      }
      to_.PutField(newNo, record.data(), converted);
      if (newNo == newAutoInc_) idFromAutoInc = true;
    }
    // Without an auto-increment field, the record keeps its old record ID.
    if (newAutoInc_ == 0) PutRecordID(record.data(), GetRecordID(oldRecord));
    // False only when the new table has an auto-increment field that received no value from the
    // old record.
    to_.SetKeepAutoIncValues(newAutoInc_ == 0 || idFromAutoInc);
    try {
      // Key and validity checks run on append; a failure here loses only this record.
      to_.AppendRecord(record.data(), {.Reposition = false});
    } catch (const EEngineError& error) {
      // The record is dropped, and with it the blobs opened for it.
      if (openedBlobs) to_.CancelBlobs(record.data());
      // The first context entry names the field or index involved; without one, the error message
      // is reported.
      const std::string context = error.Context().empty() ? error.what() : error.Context()[0];
      // Key violations and range or required checks get their own loss causes; anything else is
      // reported as unknown with the message.
      switch (error.Code()) {
        case kKeyViolation:
          Lose(dlKeyViolation, context, error.Code(), error.Context());
          break;
        case kBelowMinimum:
        case kAboveMaximum:
        case kRequiredValue:
          Lose(dlValidityCheckFail, context, error.Code(), error.Context());
          break;
        default:
          Lose(dlUnknown, error.what(), error.Code(), error.Context());
          break;
      }
    }
  }

  // Each dropped field is reported once. If the handler stops, the error carries
  // kInvalidFieldDefinition and the field name.
  void ReportDroppedFields() {
    for (int oldNo : dropped_) {
      const std::string name = from_.GetFieldDefinition(oldNo).GetName();
      Lose(dlFieldDeletion, name, kInvalidFieldDefinition);
    }
  }

 private:
  // Returns when the handler lets the copy go on; otherwise throws the stop.
  void Lose(TDataLossCause cause, const std::string& context, int code,
            std::vector<std::string> errorContext = {}) {
    if (losses_.Report(cause, context)) return;
    if (errorContext.empty()) {
      // With no error context, the loss context and the restructured table name are used.
      errorContext = {context, tableName_};
    } else if (errorContext.back() == to_.GetTableName()) {
      errorContext.back() = tableName_;
    }
    throw TRestructureStopped{code, std::move(errorContext)};
  }

  // Reads the old blob whole and opens the new record's blob with the same
  // contents; appending the record writes it. Answers whether it did.
  bool CopyBlob(int oldNo, const std::uint8_t* oldRecord, int newNo, std::uint8_t* newRecord) {
    // Works on a copy of the old record, so the caller's buffer is never changed by opening the
    // blob.
    TBytes source(oldRecord, oldRecord + from_.GetRecordSize());
    std::int64_t size = 0;
    CheckBlob(from_.OpenBlob(oldNo, source.data(), size, kBlobOpenRead));
    TBytes contents(static_cast<std::size_t>(size));
    std::int64_t read = 0;
    const int code = from_.GetBlob(oldNo, source.data(), 0, size, contents.data(), read);
    // The blob is freed before the read's code is checked, so a failed read still releases it.
    from_.FreeBlob(oldNo, source.data());
    CheckBlob(code);
    // An empty old blob opens nothing; the new field keeps its initialised value and nothing needs
    // cancelling.
    if (size == 0) return false;
    std::int64_t newSize = 0;
    CheckBlob(to_.OpenBlob(newNo, newRecord, newSize, kBlobOpenWrite));
    CheckBlob(to_.PutBlob(newNo, newRecord, 0, size, contents.data()));
    return true;
  }

  void CheckBlob(int code) const {
    // Blob failures raise at once, naming the restructured table, and are not passed to the loss
    // handler.
    if (code != 0) RaiseEngineError(code, {tableName_});
  }

  TDataCursor& from_;
  TDataCursor& to_;
  TLossReporter& losses_;
  std::string tableName_;
  std::vector<std::pair<int, int>> pairs_;
  std::vector<int> dropped_;
  int newAutoInc_ = 0;
};

void OpenMaintenanceCursor(TDataCursor& cursor, const std::string& tableName, bool inMemory) {
  // In-memory tables are opened through the "Memory" database. Maintenance needs the table
  // exclusive and writable.
  cursor.SetDatabaseName(inMemory ? "Memory" : "");
  cursor.SetTableName(tableName);
  cursor.SetExclusive(true);
  cursor.SetReadOnly(false);
  cursor.OpenCursor();
}

void RenameTableFiles(const std::string& from, const std::string& to, bool inMemory) {
  const TTableFileNames source = GetTableFileNames(from);
  const TTableFileNames target = GetTableFileNames(to);
  TFileList& files = TFileList::Instance();
  const std::pair<const std::string*, const std::string*> renames[] = {
      {&source.Data, &target.Data}, {&source.Index, &target.Index}, {&source.Blob, &target.Blob}};
  for (const auto& [old, renamed] : renames) {
    // Absent files, such as a blob file for a table without blobs, are skipped.
    if (!files.FileExists(*old, inMemory)) continue;
    const int code = files.RenameFile(*old, *renamed, inMemory);
    // A negative code means failure; its magnitude is raised, naming the target table.
    if (code < 0) RaiseEngineError(-code, {to});
  }
}

void FullRebuild(TDataCursor& oldCursor, const TTableAccess& access,
                 const TTableStructure& structure, const std::vector<int>& sources,
                 const TTableParameters& parameters, std::int32_t lastAutoInc,
                 TLossReporter& losses, const TRestructureProgressEvent& onProgress) {
  // Records go to a new table beside the old one, which stays intact until every record is copied.
  const std::string temporary = UnusedTableName(access.TableName, access.InMemory, "_Restructure");
  TTableParameters createParameters = parameters;
  // Overwrite is off so creating the temporary never replaces an existing table.
  createParameters.Overwrite = false;
  EngineCreateTable(TTableAccess{temporary, access.InMemory, true, false}, structure,
                    createParameters);
  TDataCursor newCursor;
  try {
    OpenMaintenanceCursor(newCursor, temporary, access.InMemory);
    TRecordCopier copier(oldCursor, newCursor, sources, losses, access.TableName);
    // Dropped fields count as lost data only when the old table holds records.
    if (oldCursor.Table().IndexFile().GetActualRecordCount() > 0) copier.ReportDroppedFields();
    TBytes record(static_cast<std::size_t>(oldCursor.GetRecordSize()));
    for (std::int32_t number = 1; number <= oldCursor.GetPhysicalRecordsUsed(); ++number) {
      if (oldCursor.ReadPhysicalRecord(number, record.data())) copier.CopyRecord(record.data());
    }
    TDataTable& table = newCursor.Table();
    // The header gets the auto-increment value chosen by the caller, not the one left by the
    // appends.
    table.DataFile().UpdateHeader(parameters.Password, parameters.Description, lastAutoInc,
                                  parameters.UserMajorVersion, parameters.UserMinorVersion);
    table.FlushBuffers();
    newCursor.CloseCursor();
  } catch (...) {
    newCursor.CloseCursor();
    EngineDeleteTable(temporary, access.InMemory);
    throw;
  }
  // The old cursor is closed before its files are deleted or renamed.
  oldCursor.CloseCursor();
  // In-memory tables and tables with backups suppressed lose their old files outright.
  if (access.InMemory || parameters.SuppressBackups) {
    EngineDeleteTable(access.TableName, access.InMemory);
  } else {
    // Example: "Orders.DAT" gives stem "Orders" after the last four characters are dropped, and
    // the old files become "Orders_Backup1.DAT" or the next free number.
    const std::string base = GetTableFileNames(access.TableName).Data;
    const std::size_t slash = base.find_last_of('/');
    const std::string stem = base.substr(slash == std::string::npos ? 0 : slash + 1);
    RenameTableFiles(
        access.TableName,
        UnusedTableName(access.TableName, false, stem.substr(0, stem.size() - 4) + "_Backup"),
        false);
  }
  // The temporary table's files take the original name last.
  RenameTableFiles(temporary, access.TableName, access.InMemory);
  if (onProgress) onProgress(100);
}

}  // namespace

// Answers which of three paths ran: full rebuild, index rebuild, or definitions only.
TRestructureKind EngineRestructureTable(const TTableAccess& access, TTableStructure structure,
                                        const TTableParameters& parameters,
                                        const TDataLostEvent& onDataLost,
                                        const TRestructureProgressEvent& onProgress) {
  const std::string& tableName = access.TableName;
  // A table open anywhere in this process is refused before any check or file access.
  if (TDataDirectory::Instance().FindOpenTable(tableName, access.InMemory) != nullptr) {
    RaiseEngineError(kTableInUse, {tableName});
  }
  CheckMaintenanceAccess(access);
  CheckTableStructure(structure, parameters, tableName);
  if (!EngineTableExists(tableName, access.InMemory)) {
    RaiseEngineError(kTableNotFound, {tableName});
  }
  // Renumbering comes before any comparison, so old and new fields are both numbered by position.
  const std::vector<int> sources = NumberFieldsByPosition(structure);

  TDataCursor cursor;
  OpenMaintenanceCursor(cursor, tableName, access.InMemory);
  TLossReporter losses(onDataLost);
  try {
    TDataTable& table = cursor.Table();
    const TOldTable old = ReadOldTable(table);
    // -1 asks for the data file's last record ID; any other value is used as given.
    const std::int32_t lastAutoInc = parameters.LastAutoIncValue == -1
                                         ? table.DataFile().GetLastRecordID()
                                         : parameters.LastAutoIncValue;
    if (NeedsFullRebuild(old, structure, parameters)) {
      FullRebuild(cursor, access, structure, sources, parameters, lastAutoInc, losses, onProgress);
      return TRestructureKind::FullRebuild;
    }
    // Indexes change when the secondary count differs, any slot's definition differs, or the text
    // parameters differ, defaults standing in when none are given.
    const bool indexesChange =
        structure.SecondaryCount != old.indexCount || !ChangedIndexSlots(old, structure).empty() ||
        !(structure.TextIndexParams.value_or(GetDefaultTextIndexParams()) == old.textParams);
    if (indexesChange) {
      RebuildIndexes(cursor, old, structure, parameters, lastAutoInc, losses);
      cursor.CloseCursor();
      return TRestructureKind::IndexRebuild;
    }
    // Only definitions and header change; no record or index page is touched.
    StoreDefinitionsAndHeader(table, structure, parameters, lastAutoInc);
    table.FlushBuffers();
    cursor.CloseCursor();
    return TRestructureKind::DefinitionsOnly;
  } catch (const TRestructureStopped& stopped) {
    cursor.CloseCursor();
    RaiseEngineError(stopped.code, stopped.context);
  } catch (...) {
    // Other failures close the cursor and are passed on unchanged.
    cursor.CloseCursor();
    throw;
  }
}

}  // namespace horvane::engine
