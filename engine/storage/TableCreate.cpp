// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/TableCreate.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/public/Collation.h"
#include "engine/public/EngineError.h"
#include "engine/storage/BlobFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FileList.h"
#include "engine/storage/IndexKey.h"

namespace horvane::engine {
namespace {

// Only spaces are trimmed: "  ab " gives begin 2 and last 3, so the result is "ab". An empty or
// all-blank name gives an empty string.
std::string TrimBlanks(const std::string& text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// The count serves both the blob-field limit and the choice of whether a blob file is created.
int CountBlobFields(const std::vector<TFieldDefinition>& fields) {
  return static_cast<int>(std::count_if(
      fields.begin(), fields.end(), [](const auto& field) { return field.DataType == etBlob; }));
}

void CheckPrimaryIndex(TIndexDefinition& primary, const std::vector<TFieldDefinition>& fields,
                       const std::string& tableName) {
  if (primary.KeyFieldCount == 0) {
    // No primary index: the slot is stored all zero.
    primary = EmptyIndexDefinition();
    return;
  }
  // A primary index is stored without a name and is always unique, whatever the caller set. Its
  // key size comes from CheckIndexKeyDefinition, called with false where the secondary indexes
  // pass true.
  SetIndexName(primary, "");
  primary.KeyUnique = 1;
  primary.KeySize =
      static_cast<std::uint16_t>(CheckIndexKeyDefinition(primary, fields, false, tableName));
}

void CheckSecondaryIndexes(TTableStructure& structure, const std::string& tableName) {
  // Only slots 1..SecondaryCount are checked. Each name is compared with earlier slots only, so of
  // two equal names the later slot is the one reported. Its key size is set once all its checks
  // pass.
  for (int slot = 1; slot <= structure.SecondaryCount; ++slot) {
    TIndexDefinition& index = structure.Indexes[static_cast<std::size_t>(slot)];
    const std::string name = GetIndexName(index);
    if (index.KeyFieldCount > kMaxKeyFields) RaiseEngineError(kIndexLimits, {tableName});
    if (TrimBlanks(name).empty()) RaiseEngineError(kMissingIndexName, {tableName});
    if (!ValidIndexNameStart(name)) RaiseEngineError(kInvalidIndexName, {name, tableName});
    for (int other = 1; other < slot; ++other) {
      if (SameIndexName(GetIndexName(structure.Indexes[static_cast<std::size_t>(other)]), name)) {
        RaiseEngineError(kDuplicateIndexName, {name, tableName});
      }
    }
    index.KeySize = static_cast<std::uint16_t>(
        CheckIndexKeyDefinition(index, structure.Fields, true, tableName));
  }
}

void CheckTextIndex(TTableStructure& structure, const std::string& tableName) {
  TIndexDefinition& text = structure.Indexes[kSysTextSlot];
  // A text slot with no name and no fields is filled with the defaults. Given fields are kept, but
  // the name, key size and compression are overwritten below whatever the caller set.
  if (text.NameLength == 0 && text.KeyFieldCount == 0) text = MakeTextIndexDefinition();
  // Only words of texts can be indexed by it.
  if (text.KeyFieldCount > kMaxKeyFields) RaiseEngineError(kIndexLimits, {tableName});
  for (int i = 0; i < text.KeyFieldCount; ++i) {
    // Key fields are found by FieldNo, not by position. A string field or a memo or formatted-memo
    // blob is accepted; anything else raises kInvalidIndexField.
    const int fieldNo = text.KeyFields[i];
    const auto it = std::find_if(structure.Fields.begin(), structure.Fields.end(),
                                 [&](const auto& field) { return field.FieldNo == fieldNo; });
    if (it == structure.Fields.end()) {
      RaiseEngineError(kInvalidIndexFieldNumber,
                       {std::to_string(fieldNo), kSysTextName, tableName});
    }
    const bool memo = it->DataType == etBlob && (it->SubType == stMemo || it->SubType == stFmtMemo);
    if (it->DataType != etString && !memo) {
      RaiseEngineError(kInvalidIndexField, {it->GetName(), kSysTextName, tableName});
    }
  }
  SetIndexName(text, kSysTextName);
  text.KeySize = kSysTextKeySize;
  text.KeyCompression = icFull;
}

// Closes every file of a creation and, when it failed, deletes them again.
class TCreatedFiles {
 public:
  // Without Commit, every added file is deleted, open or not. After Commit, only the files still
  // open are closed.
  ~TCreatedFiles() {
    for (TFileHandler* file : files_) {
      try {
        if (!committed_) {
          file->DeleteFile();
        } else if (file->IsOpen()) {
          file->CloseFile();
        }
      } catch (const EEngineError&) {
        // Cleaning up after an error: the first error is the one to report.
      }
    }
  }
  // Only pointers are kept, so the files must outlive this object. In EngineCreateTable it is
  // declared after the files and the blob pointer, so it is destroyed before them.
  void Add(TFileHandler& file) { files_.push_back(&file); }
  void Commit() { committed_ = true; }

 private:
  std::vector<TFileHandler*> files_;
  bool committed_ = false;
};

// Every index key slot back to empty, the file cut to its header; the text
// index parameters survive.
void EmptyIndexFile(TIndexFile& index) {
  // The text index parameters are read before the page buffers are dropped, and written back after
  // the file is cut at kIndexHeaderSize.
  const TTextIndexParams params = index.ReadTextIndexParams();
  index.FreePageBuffers();
  // Every slot's root, free and data-root page numbers go to 0, the next page to append starts at
  // 1 again, and the record count goes to 0.
  for (int slot = 0; slot < kIndexSlotCount; ++slot) {
    index.SetRootPageNumber(slot, 0);
    index.SetNextFreePageNumber(slot, 0);
    index.SetDataRootPageNumber(slot, 0);
  }
  index.SetNextEndingPageNumber(1);
  index.SetActualRecordCount(0);
  index.WriteAt(kIndexHeaderSize, nullptr, 0);
  index.WriteTextIndexParams(params);
  index.FlushPageBuffers(true);
}

}  // namespace

// The data header, index file and blob header are cleared, then the table's buffers are flushed
// once before NoteChange is called.
void EmptyOpenTable(TDataTable& table) {
  table.DataFile().ClearHeader();
  EmptyIndexFile(table.IndexFile());
  if (TBlobFile* blob = table.BlobFile()) blob->ClearHeader();
  table.FlushBuffers();
  table.NoteChange();
}

std::array<TIndexDefinition, kIndexSlotCount> TTableStructure::EmptyIndexSlots() {
  std::array<TIndexDefinition, kIndexSlotCount> slots;
  slots.fill(EmptyIndexDefinition());
  return slots;
}

TIndexDefinition MakeTextIndexDefinition() {
  TIndexDefinition text = EmptyIndexDefinition();
  SetIndexName(text, kSysTextName);
  text.KeySize = kSysTextKeySize;
  text.KeyCompression = icFull;
  return text;
}

void CheckTableStructure(TTableStructure& structure, const TTableParameters& parameters,
                         const std::string& tableName) {
  // No cipher is offered: an encrypted table could not be read back as one.
  if (parameters.Encrypted) RaiseEngineError(kInvalidPassword, {tableName});
  if (!LanguageAvailable(parameters.LanguageID, parameters.SortID)) {
    RaiseEngineError(kLanguageDriverMissing, {tableName});
  }
  if (structure.Fields.size() > static_cast<std::size_t>(kMaxFieldCount) ||
      parameters.LastAutoIncValue < -1) {
    RaiseEngineError(kFieldLimits, {tableName});
  }
  if (structure.SecondaryCount < 0 || structure.SecondaryCount > kMaxSecondaryIndexes) {
    RaiseEngineError(kIndexLimits, {tableName});
  }
  // A block size that IsValidBlockSize rejects, a size of 0 and too many blob fields all raise the
  // same kTooManyBlobFields error.
  if (!TBlobFile::IsValidBlockSize(parameters.BlobBlockSize) || parameters.BlobBlockSize == 0 ||
      CountBlobFields(structure.Fields) > kMaxBlobFields) {
    RaiseEngineError(kTooManyBlobFields, {tableName});
  }
  // Offsets are assigned before the index checks, which then receive the fields as
  // AssignFieldOffsets left them.
  AssignFieldOffsets(structure.Fields, tableName);
  CheckPrimaryIndex(structure.Indexes[kPrimaryIndexSlot], structure.Fields, tableName);
  CheckSecondaryIndexes(structure, tableName);
  // Slots after the last secondary index, up to the Sys Deleted slot, are reset, so descriptors
  // left beyond SecondaryCount are never stored.
  for (int slot = structure.SecondaryCount + 1; slot < kSysDeletedSlot; ++slot) {
    structure.Indexes[static_cast<std::size_t>(slot)] = EmptyIndexDefinition();
  }
  CheckTextIndex(structure, tableName);
}

void CheckMaintenanceAccess(const TTableAccess& access) {
  // Exclusive access is tested first, so a non-exclusive read-only cursor reports
  // kMustBeExclusive.
  if (!access.Exclusive) RaiseEngineError(kMustBeExclusive, {access.TableName});
  if (access.ReadOnly) RaiseEngineError(kAccessDenied, {access.TableName});
}

// The structure is taken by value, so the normalisation done by CheckTableStructure never reaches
// the caller's copy.
void EngineCreateTable(const TTableAccess& access, TTableStructure structure,
                       const TTableParameters& parameters) {
  const std::string& tableName = access.TableName;
  CheckMaintenanceAccess(access);
  CheckTableStructure(structure, parameters, tableName);
  // Existence is tested only after every check, so with Overwrite set a refused structure never
  // deletes the existing table.
  if (EngineTableExists(tableName, access.InMemory)) {
    if (!parameters.Overwrite) RaiseEngineError(kTableExists, {tableName});
    EngineDeleteTable(tableName, access.InMemory);
  }

  const TTableFileNames names = GetTableFileNames(tableName);
  TDataFile data(names.Data, access.InMemory);
  TIndexFile index(names.Index, access.InMemory);
  std::unique_ptr<TBlobFile> blob;
  data.SetTableName(tableName);
  index.SetTableName(tableName);
  TCreatedFiles created;

  // Each file is added to the guard before it is created, so a creation that throws half way still
  // hands that file to DeleteFile.
  created.Add(data);
  data.CreateDataFile(parameters.LanguageID, parameters.SortID, parameters.UserMajorVersion,
                      parameters.UserMinorVersion, false, parameters.Password,
                      parameters.Description, parameters.BlobBlockSize, structure.Fields);
  created.Add(index);
  index.CreateFile();
  // Index descriptors go in slot order: primary, then secondaries 1..SecondaryCount, then the text
  // descriptor, set directly into its slot.
  index.AddPrimaryIndex(structure.Indexes[kPrimaryIndexSlot]);
  for (int slot = 1; slot <= structure.SecondaryCount; ++slot) {
    index.AddSecondaryIndex(structure.Indexes[static_cast<std::size_t>(slot)]);
  }
  index.SetIndexDefinition(kSysTextSlot, structure.Indexes[kSysTextSlot]);
  if (CountBlobFields(structure.Fields) > 0) {
    blob = std::make_unique<TBlobFile>(names.Blob, access.InMemory);
    blob->SetTableName(tableName);
    blob->SetBlockSize(parameters.BlobBlockSize);
    created.Add(*blob);
    blob->CreateFile();
  }

  index.WriteTextIndexParams(structure.TextIndexParams.value_or(GetDefaultTextIndexParams()));
  data.FlushBuffers();
  index.FlushPageBuffers(true);
  if (blob) {
    blob->FlushBlockBuffers();
    blob->WriteHeader(true);
  }
  // Commit comes only after every flush, so a failure in any create, write or flush before it
  // deletes all the files made so far.
  created.Commit();
}

bool EngineTableExists(const std::string& tableName, bool inMemory) {
  return TDataDirectory::Instance().DataTableExists(tableName, inMemory);
}

void EngineDeleteTable(const std::string& tableName, bool inMemory) {
  TDataDirectory::Instance().DeleteDataTable(tableName, inMemory);
}

void EngineEmptyTable(const TTableAccess& access, TDataTable* openTable) {
  CheckMaintenanceAccess(access);
  TDataDirectory& directory = TDataDirectory::Instance();
  TDataTable* open = directory.FindOpenTable(access.TableName, access.InMemory);
  if (open != nullptr) {
    // An open table may be emptied only through the caller's own table object, with at most one
    // cursor and exclusive access. The write lock is held while it is emptied.
    if (open != openTable || open->CursorCount() > 1 || !open->Exclusive()) {
      RaiseEngineError(kTableInUse, {access.TableName});
    }
    TTableWriteLock lock(*open);
    EmptyOpenTable(*open);
    return;
  }
  // A closed table is acquired just for this. It is released on both the normal and the exception
  // path, and on the exception path the exception is then rethrown.
  TDataTable* table = directory.AcquireTable(access.TableName, access.InMemory, true, false);
  try {
    EmptyOpenTable(*table);
  } catch (...) {
    directory.ReleaseTable(table);
    throw;
  }
  directory.ReleaseTable(table);
}

}  // namespace horvane::engine
