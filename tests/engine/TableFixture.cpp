#include "tests/engine/TableFixture.h"

#include <atomic>
#include <cstring>

#include "engine/BlobFile.h"
#include "engine/Bytes.h"
#include "engine/DataFile.h"
#include "engine/Database.h"
#include "engine/FieldDefinition.h"
#include "engine/IndexFile.h"
#include "engine/IndexIntegrity.h"
#include "engine/IndexKey.h"
#include "engine/Record.h"

namespace horvane::engine::test {
namespace {

std::vector<std::string> SplitFields(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= list.size()) {
    const auto end = list.find(';', start);
    names.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}

TIndexDefinition IndexDefinitionOf(const TTestIndex& index,
                                   const std::vector<TFieldDefinition>& fields,
                                   const std::string& table) {
  TIndexDefinition d = EmptyIndexDefinition();
  SetIndexName(d, index.Name);
  d.KeyUnique = index.Primary || index.Unique ? 1 : 0;
  d.KeyCaseInsensitive = index.CaseInsensitive ? 1 : 0;
  d.KeyDescending = index.Descending ? 1 : 0;
  int count = 0;
  for (const std::string& name : SplitFields(index.Fields)) {
    const int at = FindFieldByName(fields, name);
    d.KeyFields[count] = static_cast<std::uint16_t>(at + 1);
    d.KeyFieldDescending[count] = index.Descending ? 1 : 0;
    ++count;
  }
  d.KeyFieldCount = static_cast<std::uint8_t>(count);
  d.KeySize = static_cast<std::uint16_t>(CheckIndexKeyDefinition(d, fields, !index.Primary, table));
  return d;
}

}  // namespace

std::string UniqueTableName(const std::string& stem) {
  static std::atomic<int> counter{0};
  return stem + std::to_string(++counter) + ".dat";
}

void CreateMemoryTable(const std::string& name, const std::vector<TTestField>& fields,
                       const std::vector<TTestIndex>& indexes) {
  std::vector<TFieldDefinition> definitions(fields.size());
  bool blobs = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TFieldDefinition& d = definitions[i];
    d.FieldNo = static_cast<std::uint16_t>(i + 1);
    d.SetName(fields[i].Name);
    const TEngineType type = EngineTypeOf(fields[i].Type);
    d.DataType = type.DataType;
    d.SubType = type.SubType;
    d.Size = KeepsDeclaredSize(fields[i].Type) ? static_cast<std::uint8_t>(fields[i].Size) : 0;
    blobs = blobs || d.DataType == etBlob;
  }
  AssignFieldOffsets(definitions, name);
  const TTableFileNames names = GetTableFileNames(name);

  TDataFile data(names.Data, true);
  data.SetTableName(name);
  data.CreateDataFile(0, 0, 1, 0, false, "", "", 512, definitions);
  data.FlushBuffers();
  data.CloseFile();

  TIndexFile index(names.Index, true);
  index.SetTableName(name);
  index.CreateFile();
  bool primary = false;
  for (const TTestIndex& i : indexes) {
    if (!i.Primary) continue;
    index.AddPrimaryIndex(IndexDefinitionOf(i, definitions, name));
    primary = true;
  }
  if (!primary) index.AddPrimaryIndex(EmptyIndexDefinition());
  for (const TTestIndex& i : indexes) {
    if (!i.Primary) index.AddSecondaryIndex(IndexDefinitionOf(i, definitions, name));
  }
  TIndexDefinition text = EmptyIndexDefinition();
  SetIndexName(text, kSysTextName);
  text.KeySize = kSysTextKeySize;
  text.KeyCompression = icFull;
  index.SetIndexDefinition(kSysTextSlot, text);
  index.WriteTextIndexParams(GetDefaultTextIndexParams());
  index.FlushPageBuffers(true);
  index.CloseFile();

  if (blobs) {
    TBlobFile blob(names.Blob, true);
    blob.SetTableName(name);
    blob.SetBlockSize(512);
    blob.CreateFile();
    blob.WriteHeader(true);
    blob.CloseFile();
  }
}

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
  TDataDirectory::Instance().DeleteDataTable(name, true);
}

void PutString(const TDataCursor& cursor, std::uint8_t* record, int fieldNo,
               const std::string& text) {
  std::uint8_t value[256] = {};
  std::memcpy(value, text.data(), std::min<std::size_t>(text.size(), 255));
  cursor.PutField(fieldNo, record, value);
}

std::string GetString(const TDataCursor& cursor, const std::uint8_t* record, int fieldNo) {
  std::uint8_t value[256] = {};
  cursor.GetField(fieldNo, record, value);
  return std::string(reinterpret_cast<const char*>(value));
}

void PutLine(const TDataCursor& cursor, std::uint8_t* record, const TLine& line) {
  PutString(cursor, record, kEmployeeField, line.Employee);
  PutString(cursor, record, kStartField, line.Start);
  PutString(cursor, record, kStopField, line.Stop);
  std::uint8_t elapsed[4];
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
  cursor.InitRecord(record.data());
  PutLine(cursor, record.data(), line);
  cursor.AppendRecord(record.data());
  return TDataCursor::GetRecordID(record.data());
}

std::vector<std::int32_t> IdsInOrder(TDataCursor& cursor) {
  std::vector<std::int32_t> ids;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  cursor.SetToBegin();
  while (cursor.GetNextRecord(record.data()) == 0)
    ids.push_back(TDataCursor::GetRecordID(record.data()));
  return ids;
}

std::string TableProblems(TDataCursor& cursor) {
  return cursor.CheckTableIntegrity().ToString();
}

}  // namespace horvane::engine::test
