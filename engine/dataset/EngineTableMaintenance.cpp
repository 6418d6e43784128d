// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The table component's maintenance operations: creating, restructuring,
// deleting and emptying its table, and asking whether it exists. Each one
// turns the component's definition lists into the engine's stored forms and
// runs the engine operation for the component's table name and database.

#include <vector>

#include "engine/cursor/DataCursor.h"
#include "engine/dataset/TableEncoding.h"
#include "engine/dataset/TableRestructure.h"
#include "engine/public/EngineTable.h"
#include "engine/storage/IndexIntegrity.h"
#include "engine/storage/TableCreate.h"

namespace horvane::engine {
namespace {

// The temporary cursor of every maintenance operation holds the table
// exclusively and writably.
TTableAccess MaintenanceAccess(const TEngineTable& table) {
  return TTableAccess{table.TableName(), table.InMemory(), true, false};
}

}  // namespace

void TEngineTable::CreateTable() {
  CheckInactive();
  TTableStructure structure;
  if (fieldDefs_.Empty()) {
    // Persistent field objects stand in for missing definitions.
    for (int i = 0; i < FieldCount(); ++i) {
      const TEngineField& field = Fields(i);
      fieldDefs_.Add(field.FieldName(), field.DataType(), field.Size());
    }
  }
  int fieldNo = 0;
  for (const TFieldDef& item : fieldDefs_) {
    TFieldDefinition definition;
    EncodeFieldDefinition(definition, item.Name, item.DataType, item.Size);
    definition.FieldNo = static_cast<std::uint16_t>(++fieldNo);
    definition.Required = item.Required ? 1 : 0;
    structure.Fields.push_back(definition);
  }
  std::vector<TEncodedIndex> indexes;
  for (const TIndexDef& item : indexDefs_) {
    indexes.push_back(
        {EncodeIndexDefinition(item.Name, item.Fields, item.Options, icNone, structure.Fields),
         (item.Options & ixPrimary) != 0});
  }
  ArrangeIndexSlots(std::move(indexes), structure, TableName());
  EngineCreateTable(MaintenanceAccess(*this), std::move(structure), TTableParameters{});
}

void TEngineTable::RestructureTable(const TRestructureOptions& options) {
  CheckInactive();
  TTableStructure structure;
  for (const TRestructureFieldDef& item : restructureFieldDefs_) {
    TFieldDefinition definition;
    EncodeRestructureFieldDefinition(definition, item);
    structure.Fields.push_back(definition);
  }
  std::vector<TEncodedIndex> indexes;
  for (const TRestructureIndexDef& item : restructureIndexDefs_) {
    indexes.push_back({EncodeIndexDefinition(item.Name, item.Fields, item.Options, item.Compression,
                                             structure.Fields),
                       (item.Options & ixPrimary) != 0});
  }
  ArrangeIndexSlots(std::move(indexes), structure, TableName());

  TTableParameters parameters;
  parameters.LanguageID = options.LanguageID;
  parameters.SortID = options.SortID;
  parameters.UserMajorVersion = options.UserMajorVersion;
  parameters.UserMinorVersion = options.UserMinorVersion;
  parameters.Encrypted = options.Encrypted;
  parameters.Password = options.Password;
  parameters.Description = options.Description;
  parameters.BlobBlockSize = options.BlobBlockSize;
  parameters.LastAutoIncValue = options.LastAutoIncValue;
  parameters.SuppressBackups = options.SuppressBackups;
  EngineRestructureTable(MaintenanceAccess(*this), std::move(structure), parameters, OnDataLost,
                         OnRestructureProgress);
}

bool TEngineTable::Exists() const {
  if (Active()) return true;
  return EngineTableExists(TableName(), InMemory());
}

void TEngineTable::DeleteTable() {
  CheckInactive();
  EngineDeleteTable(TableName(), InMemory());
}

void TEngineTable::EmptyTable() {
  if (!Active()) {
    EngineEmptyTable(MaintenanceAccess(*this));
    return;
  }
  // The open component's own cursor does the work; its buffers go with
  // the records.
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  EngineEmptyTable(TTableAccess{TableName(), InMemory(), Exclusive(), ReadOnly()},
                   &cursor_->Table());
  Refresh();
}

std::vector<std::string> TEngineTable::CheckIntegrity() {
  std::vector<std::string> problems;
  for (const TIntegrityProblem& problem : cursor_->CheckTableIntegrity().Problems) {
    problems.push_back(problem.ToString());
  }
  return problems;
}

}  // namespace horvane::engine
