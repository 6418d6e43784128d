// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/StreamTable.h"

#include <vector>

#include "data/DM.h"
#include "engine/public/Collation.h"

namespace horvane {

using namespace engine;

namespace {

// One field a table must have: its name, compared without regard to case, its type, and a size
// that is checked only when it is not 0.
struct TExpectedField {
  const char* Name;
  TFieldType DataType;
  int Size;
};

// The container's fields in stored order; CreateStreamTable builds the table from this list and
// CheckStreamTableFields checks against it, so a change here changes both.
constexpr TExpectedField kStreamFields[] = {
    {"Record Number", ftInteger, 0},       {"Pay Period Beginning Date", ftDate, 0},
    {"Pay Period Ending Date", ftDate, 0}, {"Trx Stream Blob", ftBlob, 0},
    {"Empl Stream Blob", ftBlob, 0},       {"Desc Stream Blob", ftBlob, 0},
    {"Settings Stream Blob", ftBlob, 0},
};

// The time card table's fields in order; only the three string fields have their size checked (25,
// 10 and 10).
constexpr TExpectedField kTimeCardFields[] = {
    {"Record Number", ftAutoInc, 0}, {"Employee ID", ftString, 25}, {"Start Time", ftString, 10},
    {"Stop Time", ftString, 10},     {"Elapsed", ftTime, 0},
};

template <std::size_t N>
std::string CheckFields(TEngineTable& table, const TExpectedField (&expected)[N]) {
  // The count is checked first so the loop may read every expected position; a table with 6 fields
  // against the container's 7 gives "the table has 6 fields instead of 7".
  if (table.FieldCount() != static_cast<int>(N)) {
    return "the table has " + std::to_string(table.FieldCount()) + " fields instead of " +
           std::to_string(N);
  }
  for (std::size_t i = 0; i < N; ++i) {
    TEngineField& field = table.Fields(static_cast<int>(i));
    if (!SameNameIgnoringCase(field.FieldName(), expected[i].Name) ||
        field.DataType() != expected[i].DataType ||
        (expected[i].Size != 0 && field.Size() != expected[i].Size)) {
      // Positions are reported from 1, so a mismatch at index 0 names field 1.
      return "field " + std::to_string(i + 1) + " is \"" + field.FieldName() +
             "\" of another type or size than \"" + expected[i].Name + "\"";
    }
  }
  return {};
}

}  // namespace

void DropMemoryTable(const std::string& tableName) {
  try {
    TEngineTable table;
    table.SetDatabaseName(std::string(kMemoryDatabase));
    table.SetTableName(tableName);
    // Only an existing table is deleted, so the first create of a session finds nothing to drop
    // and raises nothing here.
    if (table.Exists()) table.DeleteTable();
  } catch (const std::exception&) {
    // Nothing more can be done; the next create reports what is in the way.
  }
}

void CreateStreamTable(std::string_view tableName) {
  // A leftover of that name from an earlier save or load is dropped first, so the create starts
  // from no table.
  DropMemoryTable(std::string(tableName));
  TEngineTable table;
  table.SetDatabaseName(std::string(kMemoryDatabase));
  table.SetTableName(std::string(tableName));
  TFieldDefs& fields = table.FieldDefs();
  // Only names and types are passed: every entry's size is 0.
  for (const TExpectedField& field : kStreamFields) fields.Add(field.Name, field.DataType);
  table.CreateTable();
}

void DropStreamTable(TEngineTable& streamTab) {
  try {
    // A failing close is ignored so that the drop below still runs.
    streamTab.Close();
  } catch (const std::exception&) {
  }
  DropMemoryTable(streamTab.TableName());
}

std::string CheckStreamTableFields(TEngineTable& table) {
  return CheckFields(table, kStreamFields);
}

std::string CheckTimeCardStructure(TEngineTable& table) {
  // The indexes are looked at only once the fields match.
  if (std::string problem = CheckFields(table, kTimeCardFields); !problem.empty()) return problem;
  const std::vector<TIndexDef> indexes = table.GetIndexDefs();
  // A sound table has exactly two indexes: an unnamed primary one on "Record Number" and one named
  // "Employee" on "Employee ID" that ignores case; the options need only contain those flags.
  const bool sound = indexes.size() == 2 && indexes[0].Name.empty() &&
                     SameNameIgnoringCase(indexes[0].Fields, "Record Number") &&
                     (indexes[0].Options & ixPrimary) &&
                     SameNameIgnoringCase(indexes[1].Name, "Employee") &&
                     SameNameIgnoringCase(indexes[1].Fields, "Employee ID") &&
                     (indexes[1].Options & ixCaseInsensitive);
  return sound ? std::string() : "the indexes are not those of a time card table";
}

}  // namespace horvane
