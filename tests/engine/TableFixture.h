// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Shared test support: in-memory tables for cursor and dataset tests, time
// lines in record buffers, and the table integrity check as a test
// assertion.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/cursor/DataCursor.h"
#include "engine/public/FieldTypes.h"

namespace horvane::engine::test {

struct TTestField {
  std::string Name;
  TFieldType Type = ftString;
  int Size = 0;
};

struct TTestIndex {
  std::string Name;    // empty with Primary
  std::string Fields;  // field names joined by ";"
  bool Primary = false;
  bool Unique = false;
  bool CaseInsensitive = false;
  bool Descending = false;
};

// A table name no other test of the process uses.
std::string UniqueTableName(const std::string& stem);

// Creates the in-memory table `name` with those fields and indexes.
void CreateMemoryTable(const std::string& name, const std::vector<TTestField>& fields,
                       const std::vector<TTestIndex>& indexes);

// The program's time table: "Record Number" (autoinc), "Employee ID"
// (string 25), "Start Time" and "Stop Time" (string 10), "Elapsed" (time);
// primary index on "Record Number", case-insensitive "Employee" on
// "Employee ID".
void CreateTimeTable(const std::string& name);

// Deletes a table's memory files.
void DropMemoryTable(const std::string& name);

// Field numbers of the time table.
inline constexpr int kRecordNumberField = 1;
inline constexpr int kEmployeeField = 2;
inline constexpr int kStartField = 3;
inline constexpr int kStopField = 4;
inline constexpr int kElapsedField = 5;

struct TLine {
  std::string Employee;
  std::string Start;
  std::string Stop;
  std::int32_t ElapsedMs = 0;
};

// Fills a fresh record buffer of the time table.
void PutLine(const TDataCursor& cursor, std::uint8_t* record, const TLine& line);
TLine GetLine(const TDataCursor& cursor, const std::uint8_t* record);
void PutString(const TDataCursor& cursor, std::uint8_t* record, int fieldNo,
               const std::string& text);
std::string GetString(const TDataCursor& cursor, const std::uint8_t* record, int fieldNo);

// Appends a line through `cursor` and answers its record ID.
std::int32_t AppendLine(TDataCursor& cursor, const TLine& line);

// Record IDs in the cursor's order, from the first record to the last.
std::vector<std::int32_t> IdsInOrder(TDataCursor& cursor);

// Runs the full integrity check of the cursor's table; an empty string
// when it is sound, else the problems.
std::string TableProblems(TDataCursor& cursor);

}  // namespace horvane::engine::test
