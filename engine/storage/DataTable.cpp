// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/DataTable.h"

#include <utility>

#include "engine/public/EngineError.h"
#include "engine/storage/BlobFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/IndexFile.h"
#include "engine/storage/IndexKey.h"

namespace horvane::engine {

TDataTable::TDataTable(std::string tableName, bool inMemory)
    : name_(std::move(tableName)), inMemory_(inMemory) {}

// Close does nothing on a table that is not open, so destroying a closed or never-opened table
// touches no files.
TDataTable::~TDataTable() {
  try {
    Close();
  } catch (...) {
    // Closing flushes; a destructor cannot report a failure.
  }
}

void TDataTable::Open(bool exclusive, bool readOnly, bool checkHeaders) {
  // A second Open on an open table keeps the first call's exclusive and read-only settings.
  if (open_) return;
  const TTableFileNames names = GetTableFileNames(name_);
  try {
    dataFile_ = std::make_unique<TDataFile>(names.Data, inMemory_, exclusive, readOnly);
    dataFile_->SetTableName(name_);
    dataFile_->OpenFile();
    if (checkHeaders) dataFile_->CheckHeader();

    indexFile_ = std::make_unique<TIndexFile>(names.Index, inMemory_, exclusive, readOnly);
    indexFile_->SetTableName(name_);
    // The qualified call runs TFileHandler's OpenFile rather than any TIndexFile override; the
    // index header is then read as its own step.
    indexFile_->TFileHandler::OpenFile();
    indexFile_->ReadHeader();
    if (checkHeaders) {
      indexFile_->CheckHeaderVersion();
      indexFile_->CheckHeader();
    }
    dataFile_->SetHasPrimaryIndex(!indexFile_->GetNoPrimaryIndex());
    // Key orders need both the data file's language and field definitions and the index file's
    // definitions, so this comes after both headers are read.
    InstallKeyOrder();

    // A blob file is made only when the data file defines blob fields, and it takes its block size
    // from the data header.
    if (dataFile_->GetBlobFieldCount() > 0) {
      blobFile_ = std::make_unique<TBlobFile>(names.Blob, inMemory_, exclusive, readOnly);
      blobFile_->SetTableName(name_);
      blobFile_->SetBlockSize(dataFile_->GetHeader().BlobBlockSize);
      blobFile_->OpenFile();
      if (checkHeaders) blobFile_->CheckHeader();
    }
  } catch (...) {
    // CloseFiles copes with a half-finished open: it resets only the files that were made and
    // closes only those reported open.
    CloseFiles();
    throw;
  }
  // The table counts as open only once every file has opened.
  open_ = true;
  exclusive_ = exclusive;
}

void TDataTable::InstallKeyOrder() {
  // Byte order is the key order of every table with language ID 0; other
  // languages order the keys of each index through its key context.
  keyContexts_.clear();
  comparers_.clear();
  const std::uint16_t language = dataFile_->GetLanguageID();
  if (language == 0) return;
  const auto fields = dataFile_->Definitions();
  // Each context is stored before its comparer, which refers to it. Both are owned here, so the
  // comparer pointer handed to the index file stays valid until CloseFiles.
  auto install = [&](int slot) {
    keyContexts_.push_back(std::make_unique<TKeyContext>(
        MakeKeyContext(slot, indexFile_->GetIndexDefinition(slot), fields, language,
                       dataFile_->GetSortID(), name_)));
    comparers_.push_back(std::make_unique<TKeyContextComparer>(*keyContexts_.back()));
    indexFile_->SetKeyComparer(slot, comparers_.back().get());
  };
  if (!indexFile_->GetNoPrimaryIndex()) install(0);
  // Index slots run from 1 through GetIndexCount inclusive; kSysTextSlot then gets a key order
  // too.
  for (int slot = 1; slot <= indexFile_->GetIndexCount(); ++slot) install(slot);
  install(kSysTextSlot);
}

void TDataTable::CloseFiles() {
  if (blobFile_) {
    if (blobFile_->IsOpen()) blobFile_->CloseFile();
    blobFile_.reset();
  }
  // The index file goes before the comparers are cleared below, so it never holds a pointer to a
  // destroyed comparer.
  if (indexFile_) {
    if (indexFile_->IsOpen()) indexFile_->CloseFile();
    indexFile_.reset();
  }
  if (dataFile_) {
    if (dataFile_->IsOpen()) dataFile_->CloseFile();
    dataFile_.reset();
  }
  comparers_.clear();
  keyContexts_.clear();
}

void TDataTable::Close() {
  if (!open_) return;
  // Clearing the flag first means a throwing flush still closes the files, and a later Close or
  // the destructor does nothing.
  open_ = false;
  try {
    FlushBuffers();
  } catch (...) {
    CloseFiles();
    throw;
  }
  CloseFiles();
  recordLocks_.clear();
}

void TDataTable::FlushBuffers() {
  dataFile_->FlushBuffers();
  indexFile_->FlushPageBuffers();
  if (blobFile_) {
    blobFile_->FlushBlockBuffers();
    blobFile_->WriteHeader();
  }
}

void TDataTable::FlushRecords() {
  dataFile_->SettleBuffers();
  if (blobFile_) {
    blobFile_->FlushBlockBuffers();
    blobFile_->WriteHeader();
  }
}

void TDataTable::ReloadBuffers() {
  dataFile_->ReadHeader();
  indexFile_->FreePageBuffers();
  indexFile_->ReadHeader();
  if (blobFile_) {
    blobFile_->FreeBlockBuffers();
    blobFile_->ReadHeader();
  }
  recordLocks_.clear();
  // Cached state was dropped, so the stamp moves on and cursors notice the reload.
  NoteChange();
}

// --- edit locks
// ----------------------------------------------------------------------

const TDataCursor* TDataTable::RecordLockOwner(std::int32_t recordNumber) const {
  const auto it = recordLocks_.find(recordNumber);
  return it == recordLocks_.end() ? nullptr : it->second;
}

bool TDataTable::LockRecord(std::int32_t recordNumber, const TDataCursor* owner) {
  const auto [it, inserted] = recordLocks_.emplace(recordNumber, owner);
  // emplace never replaces an owner. A second lock by the same cursor succeeds; one by another
  // cursor fails.
  return inserted || it->second == owner;
}

void TDataTable::UnlockRecord(std::int32_t recordNumber, const TDataCursor* owner) {
  const auto it = recordLocks_.find(recordNumber);
  // An unlock by a cursor that does not hold the record is ignored.
  if (it != recordLocks_.end() && it->second == owner) recordLocks_.erase(it);
}

}  // namespace horvane::engine
