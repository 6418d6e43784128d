// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Creating, deleting, emptying and testing for a table: the engine side of
// the table component's maintenance operations.
//
// A table is described by its field definitions (768-byte records, in field
// order) and 33 index descriptor slots: slot 0 the primary index (all zero
// for a table without one), slots 1..SecondaryCount the secondary indexes,
// slot 32 the text index "Sys Text". Slot 31 ("Sys Deleted") is the index
// file's own and is ignored here.
//
// Every check runs before the first file is made: a refused structure
// leaves nothing behind, and a creation that fails half way deletes what it
// made.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/FieldDefinition.h"
#include "engine/storage/IndexDefinition.h"
#include "engine/storage/IndexFile.h"

namespace horvane::engine {

// The table and how the operation's temporary cursor would hold it.
struct TTableAccess {
  std::string TableName;
  bool InMemory = true;
  bool Exclusive = true;
  bool ReadOnly = false;
};

// Header settings of a table being created or restructured.
struct TTableParameters {
  std::uint16_t LanguageID = 0;
  std::uint16_t SortID = 0;
  std::uint16_t UserMajorVersion = 1;
  std::uint16_t UserMinorVersion = 0;
  bool Encrypted = false;
  std::string Password;
  std::string Description;
  std::int32_t BlobBlockSize = 512;
  // Restructure only: the new last record ID, -1 to keep the table's.
  std::int32_t LastAutoIncValue = -1;
  // Create only: an existing table is replaced instead of refused.
  bool Overwrite = false;
  // Restructure only: a disk table copied into a new structure is deleted
  // rather than kept under a backup name. Memory tables keep no backup.
  bool SuppressBackups = true;
};

struct TTableStructure {
  std::vector<TFieldDefinition> Fields;
  std::array<TIndexDefinition, kIndexSlotCount> Indexes = EmptyIndexSlots();
  int SecondaryCount = 0;
  // The engine's defaults when absent.
  std::optional<TTextIndexParams> TextIndexParams;

  static std::array<TIndexDefinition, kIndexSlotCount> EmptyIndexSlots();
};

// The "Sys Text" descriptor table creation puts in slot 32: the name, key
// size 68, full compression, no fields.
TIndexDefinition MakeTextIndexDefinition();

// Runs the structure checks shared by creation and restructuring, in this
// order, and normalises the structure on the way (field offsets and sizes,
// key sizes, unique primary index, "Sys Text" defaults):
//   10015 encryption (no cipher is offered, so any encrypted table)
//   15878 a language ID without a collation
//   9492  more than 1024 fields, or a last autoinc value below -1
//   9487  more than 30 secondary indexes
//   9498  a blob block size outside 64..65553, or more than 128 blob fields
//   the field checks (10038, 10000, 10006, 9477)
//   the index checks: 9487, 10010, 10022, 10027, 10023, 12292, 10026
void CheckTableStructure(TTableStructure& structure, const TTableParameters& parameters,
                         const std::string& tableName);

// The access rules of a maintenance cursor: 10253 unless exclusive, 11013
// when read-only.
void CheckMaintenanceAccess(const TTableAccess& access);

// Creates the table's data, index and (with blob fields) blob files. 13060
// when the table exists (open, or its data file present) and Overwrite is
// off; with Overwrite an existing table is deleted first (10031 while open).
void EngineCreateTable(const TTableAccess& access, TTableStructure structure,
                       const TTableParameters& parameters);

// True when the table is open through some cursor or its data file exists.
bool EngineTableExists(const std::string& tableName, bool inMemory);

// Deletes the three files; 10031 while any cursor has the table open.
void EngineDeleteTable(const std::string& tableName, bool inMemory);

// Removes every record: the data file is cut back to header and
// definitions, the index file to its header and text-index parameters, the
// blob file to its header, and the counters start again. The table must be
// closed, or open only through the caller's exclusive cursor, whose table
// object is passed as `openTable` (10031 when another cursor holds it).
class TDataTable;
void EngineEmptyTable(const TTableAccess& access, TDataTable* openTable = nullptr);

// Empties an open table in place, whatever cursors stand on it; the caller
// holds the table's write lock. For loading an empty table image.
void EmptyOpenTable(TDataTable& table);

}  // namespace horvane::engine
