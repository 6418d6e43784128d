// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/engine/TableFixture.h"

#include <atomic>
#include <cstring>

#include "engine/base/Bytes.h"
#include "engine/public/EngineTable.h"
#include "engine/storage/IndexIntegrity.h"

namespace horvane::engine::test {

// The counter is shared by every call in the process and is atomic, so tests running at once still
// get distinct numbers; a stem of "lines" gives "lines1.dat", then "lines2.dat".
std::string UniqueTableName(const std::string& stem) {
  static std::atomic<int> counter{0};
  return stem + std::to_string(++counter) + ".dat";
}

// Each flag of TTestIndex adds its option bit, and CreateTable throws an EEngineError on a refused
// definition, as the create tests show.
void CreateMemoryTable(const std::string& name, const std::vector<TTestField>& fields,
                       const std::vector<TTestIndex>& indexes) {
  TEngineTable table;
  table.SetDatabaseName("Memory");
  table.SetTableName(name);
  for (const TTestField& field : fields) table.FieldDefs().Add(field.Name, field.Type, field.Size);
  for (const TTestIndex& index : indexes) {
    TIndexOptions options = 0;
    if (index.Primary) options |= ixPrimary;
    if (index.Unique) options |= ixUnique;
    if (index.CaseInsensitive) options |= ixCaseInsensitive;
    if (index.Descending) options |= ixDescending;
    table.IndexDefs().Add(index.Name, index.Fields, options);
  }
  table.CreateTable();
}

// The aggregate flags set Primary and Unique on the first index and CaseInsensitive on Employee,
// whose key is Employee ID alone.
void CreateTimeTable(const std::string& name) {
  CreateMemoryTable(
      name,
      {{"Record Number", ftAutoInc},
       {"Employee ID", ftString, 25},
       {"Start Time", ftString, 10},
       {"Stop Time", ftString, 10},
       {"Elapsed", ftTime}},
      {{"", "Record Number", true, true}, {"Employee", "Employee ID", false, false, true}});
}

void DropMemoryTable(const std::string& name) {
  TEngineTable table;
  table.SetDatabaseName("Memory");
  table.SetTableName(name);
  table.DeleteTable();
}

void PutString(const TDataCursor& cursor, std::uint8_t* record, int fieldNo,
               const std::string& text) {
  std::uint8_t value[256] = {};
  // At most 255 bytes are copied into the zeroed 256-byte buffer, so the value always ends with a
  // zero byte; longer text is cut at 255.
  std::memcpy(value, text.data(), std::min<std::size_t>(text.size(), 255));
  cursor.PutField(fieldNo, record, value);
}

std::string GetString(const TDataCursor& cursor, const std::uint8_t* record, int fieldNo) {
  std::uint8_t value[256] = {};
  // The text runs to the first zero byte, and the zeroed buffer ends it even if GetField writes
  // nothing.
  cursor.GetField(fieldNo, record, value);
  return std::string(reinterpret_cast<const char*>(value));
}

void PutLine(const TDataCursor& cursor, std::uint8_t* record, const TLine& line) {
  PutString(cursor, record, kEmployeeField, line.Employee);
  PutString(cursor, record, kStartField, line.Start);
  PutString(cursor, record, kStopField, line.Stop);
  std::uint8_t elapsed[4];
  // Elapsed is written as a 4-byte integer count of milliseconds.
  StoreI32(elapsed, line.ElapsedMs);
  cursor.PutField(kElapsedField, record, elapsed);
}

TLine GetLine(const TDataCursor& cursor, const std::uint8_t* record) {
  TLine line;
  line.Employee = GetString(cursor, record, kEmployeeField);
  line.Start = GetString(cursor, record, kStartField);
  line.Stop = GetString(cursor, record, kStopField);
  std::uint8_t elapsed[4] = {};
  cursor.GetField(kElapsedField, record, elapsed);
  line.ElapsedMs = LoadI32(elapsed);
  return line;
}

std::int32_t AppendLine(TDataCursor& cursor, const TLine& line) {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  // InitRecord comes first, giving the fields PutLine leaves unset, such as Record Number, their
  // initial state.
  cursor.InitRecord(record.data());
  PutLine(cursor, record.data(), line);
  cursor.AppendRecord(record.data());
  // The ID is read back from the buffer, so AppendRecord must have written it there.
  return TDataCursor::GetRecordID(record.data());
}

std::vector<std::int32_t> IdsInOrder(TDataCursor& cursor) {
  std::vector<std::int32_t> ids;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.SetToBegin();
  // Stops at the first nonzero answer from GetNextRecord, whether that is the end of the table or
  // an error.
  while (cursor.GetNextRecord(record.data()) == 0)
    ids.push_back(TDataCursor::GetRecordID(record.data()));
  return ids;
}

std::string TableProblems(TDataCursor& cursor) {
  return cursor.CheckTableIntegrity().ToString();
}

}  // namespace horvane::engine::test
