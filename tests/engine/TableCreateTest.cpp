// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/TableCreate.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/cursor/DataCursor.h"
#include "engine/dataset/TableRestructure.h"
#include "engine/public/EngineError.h"
#include "engine/public/EngineTable.h"
#include "engine/storage/BlobBuffer.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FileList.h"
#include "engine/storage/IndexIntegrity.h"

namespace horvane::engine {
namespace {

// Runs action and answers the code of the EEngineError it throws, or 0 when it returns normally;
// any other exception passes through to the test. This lets a refusal be compared in one line,
// e.g. a second CreateTable yields kTableExists.
template <typename F>
int ErrorCode(F&& action) {
  try {
    action();
  } catch (const EEngineError& error) {
    return error.Code();
  }
  return 0;
}

// A memory table component, deleted again after each test.
class TableCreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from the same memory table component, named timetrx.dat and opened
    // exclusively. The database name is "MEMORY" here, while the cursors use "Memory", so the
    // tests rely on both spellings reaching the same memory tables.
    table_.SetDatabaseName("MEMORY");
    table_.SetTableName(name_);
    table_.SetExclusive(true);
  }
  // Close comes first because deleting an open table is refused with kTableInUse, as a test below
  // checks. The existence check covers tests that deleted the table themselves or never created
  // it.
  void TearDown() override {
    table_.Close();
    if (EngineTableExists(name_, true)) EngineDeleteTable(name_, true);
  }

  // Opens a cursor on the table for inspection; closed by the caller.
  void Inspect(TDataCursor& cursor) {
    cursor.SetDatabaseName("Memory");
    cursor.SetTableName(name_);
    cursor.OpenCursor();
  }

  // The Employee index here keys on Employee ID then Record Number, unlike CreateTimeTable in the
  // fixture, which keys on Employee ID alone; the first test narrows it to Employee ID by
  // restructuring.
  void DefineTimeTable() {
    table_.FieldDefs().Add("Record Number", ftAutoInc);
    table_.FieldDefs().Add("Employee ID", ftString, 25);
    table_.FieldDefs().Add("Start Time", ftString, 10);
    table_.FieldDefs().Add("Stop Time", ftString, 10);
    table_.FieldDefs().Add("Elapsed", ftTime);
    table_.IndexDefs().Add("", "Record Number", ixPrimary | ixUnique);
    table_.IndexDefs().Add("Employee", "Employee ID;Record Number", ixCaseInsensitive);
  }

  // Fields takes a zero-based position, so 1 and 2 are Employee ID and Start Time, which is why
  // later checks of Employee ID see the EMP values. Record Number is left to the autoinc.
  void AppendRow(const std::string& first, const std::string& second) {
    table_.Append();
    table_.Fields(1).SetAsString(first);
    table_.Fields(2).SetAsString(second);
    table_.Post();
  }

  std::string name_ = "timetrx.dat";
  TEngineTable table_;
};

TEST_F(TableCreateTest, TimeTableCreatedThenRestructuredEndsWithTheStatedDefinitions) {
  DefineTimeTable();
  table_.CreateTable();
  // All five fields are listed under their current numbers, so every value maps to itself; only
  // the Employee index changes, losing its Record Number key field.
  TRestructureFieldDefs& fields = table_.RestructureFieldDefs();
  fields.Add({.FieldNo = 1, .Name = "Record Number", .DataType = ftAutoInc});
  fields.Add({.FieldNo = 2, .Name = "Employee ID", .DataType = ftString, .Size = 25});
  fields.Add({.FieldNo = 3, .Name = "Start Time", .DataType = ftString, .Size = 10});
  fields.Add({.FieldNo = 4, .Name = "Stop Time", .DataType = ftString, .Size = 10});
  fields.Add({.FieldNo = 5, .Name = "Elapsed", .DataType = ftTime});
  table_.RestructureIndexDefs().Add(
      {.Name = "", .Fields = "Record Number", .Options = ixPrimary | ixUnique});
  table_.RestructureIndexDefs().Add(
      {.Name = "Employee", .Fields = "Employee ID", .Options = ixCaseInsensitive});
  // 64 is asked for, yet the header below still reports 512.
  table_.RestructureTable({.BlobBlockSize = 64});

  // No blob fields: no blob file; the index file is its header and the
  // text-index parameter page.
  TFileList& files = TFileList::Instance();
  // These names differ in case from name_, so the checks rely on file-list lookups that ignore
  // case.
  EXPECT_TRUE(files.FileExists("timetrx.DAT", true));
  EXPECT_TRUE(files.FileExists("TIMETRX.IDX", true));
  EXPECT_FALSE(files.FileExists("timetrx.BLB", true));

  TDataCursor cursor;
  Inspect(cursor);
  TDataFile& data = cursor.Table().DataFile();
  const TDataHeader header = data.GetHeader();
  // The expected offsets add up to 65. Record Number starts at 5 and takes 4 bytes. Each string
  // takes its size plus 2: 25 becomes 27, from 9 to 36; 10 becomes 12, from 36 to 48 and from 48
  // to 60. Elapsed fills 60 to 65.
  EXPECT_EQ(int{header.RecordSize}, 65);
  EXPECT_EQ(int{header.FieldCount}, 5);
  EXPECT_EQ(int{header.BlobBlockSize}, 512) << "a table without blobs keeps its block size";
  // Nothing set the user version or the language, so these are the values creation and restructure
  // write by default.
  EXPECT_EQ(int{header.UserMajorVersion}, 1);
  EXPECT_EQ(int{header.UserMinorVersion}, 0);
  EXPECT_EQ(int{header.LastRecordID}, 0);
  EXPECT_EQ(int{header.LanguageID}, 0);
  EXPECT_EQ(data.GetFileSize(), 3967);

  struct TExpectedField {
    const char* name;
    std::uint8_t type;
    std::uint8_t subType;
    int size;
    int offset;
  };
  // Size is 0 for the fixed-size types and the declared length for strings; Record Number is
  // stored as an integer with the autoinc subtype rather than as a type of its own.
  const TExpectedField expected[] = {{"Record Number", etInteger, stAutoInc, 0, 5},
                                     {"Employee ID", etString, 0, 25, 9},
                                     {"Start Time", etString, 0, 10, 36},
                                     {"Stop Time", etString, 0, 10, 48},
                                     {"Elapsed", etTime, 0, 0, 60}};
  for (int i = 0; i < 5; ++i) {
    const TFieldDefinition& field = cursor.GetFieldDefinition(i + 1);
    EXPECT_EQ(int{field.FieldNo}, i + 1);
    EXPECT_EQ(field.GetName(), expected[i].name);
    EXPECT_EQ(field.DataType, expected[i].type) << expected[i].name;
    EXPECT_EQ(field.SubType, expected[i].subType) << expected[i].name;
    EXPECT_EQ(field.Size, expected[i].size) << expected[i].name;
    EXPECT_EQ(int{field.Offset}, expected[i].offset) << expected[i].name;
    EXPECT_EQ(field.Required, 0);
  }

  TIndexFile& index = cursor.Table().IndexFile();
  // GetIndexCount counts secondary indexes only: the primary sits in slot 0 and Employee in slot
  // 1, yet the count is 1.
  EXPECT_EQ(index.GetIndexCount(), 1);
  EXPECT_FALSE(index.GetNoPrimaryIndex());
  const TIndexDefinition& primary = index.GetIndexDefinition(0);
  EXPECT_EQ(GetIndexName(primary), "");
  // The unique primary key is the 5-byte integer alone, while Employee takes 27 for its
  // 25-character string plus 4, the 31 checked below.
  EXPECT_EQ(primary.KeySize, 5);
  EXPECT_EQ(primary.KeyUnique, 1);
  EXPECT_EQ(primary.KeyFieldCount, 1);
  EXPECT_EQ(primary.KeyFields[0], 1);
  const TIndexDefinition& employee = index.GetIndexDefinition(1);
  EXPECT_EQ(GetIndexName(employee), "Employee");
  EXPECT_EQ(employee.KeySize, 31) << "Employee ID alone, plus the record ID";
  EXPECT_EQ(employee.KeyFieldCount, 1);
  EXPECT_EQ(employee.KeyFields[0], 2);
  EXPECT_EQ(employee.KeyFields[1], 0);
  EXPECT_EQ(employee.KeyCaseInsensitive, 1);
  EXPECT_EQ(employee.KeyUnique, 0);
  EXPECT_EQ(employee.KeyCompression, icNone);
  // The system text index lives in its own slot, kSysTextSlot, outside the counted indexes, with
  // its data root on page 1 after the header page.
  EXPECT_EQ(GetIndexName(index.GetIndexDefinition(kSysTextSlot)), kSysTextName);
  EXPECT_EQ(index.GetIndexDefinition(kSysTextSlot).DataRootPageNumber, 1);
  // Two pages in all, as the comment above says, and the text-index parameters read back equal the
  // defaults.
  EXPECT_EQ(index.GetFileSize(), 8192);
  EXPECT_EQ(index.ReadTextIndexParams(), GetDefaultTextIndexParams());
  cursor.CloseCursor();
}

TEST_F(TableCreateTest, TimeTableRebuildsKeepAutoIncValuesAndIndexPages) {
  DefineTimeTable();
  table_.CreateTable();
  table_.Open();
  // 300 rows cycle through seven employees, EMP0 to EMP6, all starting at "08:00"; their record
  // numbers run from 1 to 300.
  for (int i = 0; i < 300; ++i) AppendRow("EMP" + std::to_string(i % 7), "08:00");
  table_.First();
  table_.Next();
  // First then Next lands on the second row in primary order, which is record number 2.
  table_.Delete();  // record number 2 is gone
  table_.Close();

  // The employee index becomes case-sensitive: an index rebuild on the
  // filled table, whose new tree reuses the old tree's pages.
  TTableStructure structure;
  // The page count before the rebuild, so that equal counts afterwards show the new tree reused
  // pages instead of growing the file.
  std::int32_t pagesUsed = 0;
  {
    TDataCursor cursor;
    Inspect(cursor);
    for (int n = 1; n <= cursor.GetFieldCount(); ++n) {
      structure.Fields.push_back(cursor.GetFieldDefinition(n));
    }
    // Slots 0 and 1 are copied whole from the stored definitions, so the case flag is the only
    // difference from the table; SecondaryCount 1 marks slot 1 as the last index used.
    structure.Indexes[0] = cursor.GetIndexDefinition(0);
    structure.Indexes[1] = cursor.GetIndexDefinition(1);
    structure.Indexes[1].KeyCaseInsensitive = 0;
    structure.SecondaryCount = 1;
    // A nonzero root shows the Employee tree already holds pages, so an equal page count after the
    // rebuild is not an empty index.
    EXPECT_NE(cursor.Table().IndexFile().GetRootPageNumber(1), 0);
    pagesUsed = cursor.Table().IndexFile().GetPhysicalPagesUsed();
    cursor.CloseCursor();
  }
  // Only an index option changed, and the engine answers with an index rebuild rather than a full
  // copy.
  EXPECT_EQ(EngineRestructureTable(TTableAccess{name_, true}, structure, {}),
            TRestructureKind::IndexRebuild);
  {
    TDataCursor cursor;
    Inspect(cursor);
    EXPECT_EQ(cursor.Table().IndexFile().GetPhysicalPagesUsed(), pagesUsed);
    EXPECT_TRUE(cursor.CheckTableIntegrity().Ok()) << cursor.CheckTableIntegrity().ToString();
    cursor.CloseCursor();
  }

  // Dropping "Stop Time" copies the records; the autoinc values stay.
  structure.Fields.erase(structure.Fields.begin() + 3);
  EXPECT_EQ(EngineRestructureTable(TTableAccess{name_, true}, structure, {}),
            TRestructureKind::FullRebuild);
  // A fresh component: the old one's field objects name the dropped field.
  TEngineTable table;
  table.SetDatabaseName("Memory");
  table.SetTableName(name_);
  table.Open();
  // 300 rows were appended and one was deleted.
  EXPECT_EQ(table.RecordCount(), 299);
  table.First();
  EXPECT_EQ(table.FieldByName("Record Number").AsInteger(), 1);
  table.Next();
  // Record number 2 was deleted before the rebuild, and the copy keeps the old numbers instead of
  // renumbering 1 to 299.
  EXPECT_EQ(table.FieldByName("Record Number").AsInteger(), 3);
  table.Last();
  EXPECT_EQ(table.FieldByName("Record Number").AsInteger(), 300);
  table.Append();
  table.Post();
  // The autoinc counter carries over the rebuild and continues after 300.
  EXPECT_EQ(table.FieldByName("Record Number").AsInteger(), 301);
  table.SetIndexName("Employee");
  table.First();
  // The appended row left Employee ID empty, so it sorts ahead of EMP0 in the Employee index.
  EXPECT_EQ(table.FieldByName("Employee ID").AsString(), "");
  table.Next();
  EXPECT_EQ(table.FieldByName("Employee ID").AsString(), "EMP0");
  table.Close();
  TDataCursor cursor;
  Inspect(cursor);
  // Checks the data and both index trees after the full rebuild.
  EXPECT_TRUE(cursor.CheckTableIntegrity().Ok()) << cursor.CheckTableIntegrity().ToString();
  cursor.CloseCursor();
}

TEST_F(TableCreateTest, CreatingAnExistingTableIsRefusedAndDeletingRemovesIt) {
  DefineTimeTable();
  EXPECT_FALSE(table_.Exists());
  table_.CreateTable();
  EXPECT_TRUE(table_.Exists());
  // The second create throws instead of overwriting the table.
  EXPECT_EQ(ErrorCode([&] { table_.CreateTable(); }), kTableExists);

  table_.Open();
  // Deleting by name is refused while table_ holds the table open, so the table has to be closed
  // first.
  EXPECT_EQ(ErrorCode([&] { EngineDeleteTable(name_, true); }), kTableInUse);
  table_.Close();
  table_.DeleteTable();
  EXPECT_FALSE(table_.Exists());
  // The index file goes together with the data file.
  EXPECT_FALSE(TFileList::Instance().FileExists("timetrx.IDX", true));
}

TEST_F(TableCreateTest, PrimaryIndexListedSecondMovesToSlotZero) {
  table_.FieldDefs().Add("Code", ftInteger);
  table_.FieldDefs().Add("Name", ftString, 20);
  table_.IndexDefs().Add("ByName", "Name", ixCaseInsensitive);
  // The primary comes second in the list; creation puts it in slot 0 and places the secondaries
  // after it in their listed order.
  table_.IndexDefs().Add("", "Code", ixPrimary | ixUnique);
  table_.IndexDefs().Add("ByNameCode", "Name;Code", 0);
  table_.CreateTable();

  TDataCursor cursor;
  Inspect(cursor);
  TIndexFile& index = cursor.Table().IndexFile();
  // Two secondaries are counted; the primary is not.
  EXPECT_EQ(index.GetIndexCount(), 2);
  EXPECT_EQ(index.GetIndexDefinition(0).KeyFields[0], 1);
  EXPECT_EQ(index.GetIndexDefinition(0).KeySize, 5);
  EXPECT_EQ(GetIndexName(index.GetIndexDefinition(1)), "ByName");
  EXPECT_EQ(GetIndexName(index.GetIndexDefinition(2)), "ByNameCode");
  // The 20-character Name takes 22, the Code integer 5, plus 4 because ByNameCode is not unique:
  // 31.
  EXPECT_EQ(index.GetIndexDefinition(2).KeySize, 22 + 5 + 4);
  cursor.CloseCursor();
}

TEST_F(TableCreateTest, TableWithoutIndexesHasNoPrimaryIndex) {
  table_.FieldDefs().Add("Code", ftInteger);
  table_.FieldDefs().Add("Notes", ftMemo);
  table_.CreateTable();
  // A memo field alone makes the blob file appear, while the first test, which has no blob field,
  // has none.
  EXPECT_TRUE(TFileList::Instance().FileExists("timetrx.BLB", true));
  TDataCursor cursor;
  Inspect(cursor);
  // Without a primary index, slot 0 stays empty with a key size of 0.
  EXPECT_TRUE(cursor.Table().IndexFile().GetNoPrimaryIndex());
  EXPECT_EQ(cursor.Table().IndexFile().GetIndexDefinition(0).KeySize, 0);
  EXPECT_EQ(cursor.Table().DataFile().GetBlobFieldCount(), 1);
  cursor.CloseCursor();
}

TEST_F(TableCreateTest, RefusedDefinitionsLeaveNothingBehind) {
  struct TCase {
    const char* what;
    // Captureless lambdas convert to this plain function pointer, so every case fits one array.
    void (*define)(TEngineTable&);
    int code;
  };
  const TCase cases[] = {
      {"memo key field",
       [](TEngineTable& t) {
         t.FieldDefs().Add("Notes", ftMemo);
         t.IndexDefs().Add("ByNotes", "Notes", 0);
       },
       kInvalidIndexField},
      {"unnamed secondary index",
       [](TEngineTable& t) {
         t.FieldDefs().Add("Code", ftInteger);
         t.IndexDefs().Add("", "Code", 0);
       },
       kMissingIndexName},
      {"key over 522 bytes",
       [](TEngineTable& t) {
         t.FieldDefs().Add("A", ftString, 250);
         t.FieldDefs().Add("B", ftString, 250);
         t.FieldDefs().Add("C", ftString, 30);
         t.IndexDefs().Add("Wide", "A;B;C", 0);
       },
       kInvalidKeySize},
      {"duplicate field names",
       [](TEngineTable& t) {
         t.FieldDefs().Add("Code", ftInteger);
         t.FieldDefs().Add("CODE", ftString, 5);
       },
       kInvalidFieldName},
      {"17 key fields",
       [](TEngineTable& t) {
         std::string names;
         for (int i = 0; i < 17; ++i) {
           t.FieldDefs().Add("F" + std::to_string(i), ftInteger);
           // Builds "F0;F1;...;F16", the ";"-separated form that IndexDefs takes.
           names += (i ? ";F" : "F") + std::to_string(i);
         }
         t.IndexDefs().Add("Many", names, 0);
       },
       kIndexLimits},
      {"31 secondary indexes",
       [](TEngineTable& t) {
         t.FieldDefs().Add("Code", ftInteger);
         // All 31 secondary indexes are on Code, so their number alone draws kIndexLimits.
         for (int i = 0; i < 31; ++i) t.IndexDefs().Add("I" + std::to_string(i), "Code", 0);
       },
       kIndexLimits},
      {"index on a field that does not exist",
       [](TEngineTable& t) {
         t.FieldDefs().Add("Code", ftInteger);
         t.IndexDefs().Add("ByName", "Name", 0);
       },
       kInvalidIndexFieldNumber},
      {"string of 300 characters",
       [](TEngineTable& t) { t.FieldDefs().Add("Long", ftString, 300); }, kInvalidFieldDefinition},
  };
  // The definitions are cleared between cases so that each case is checked alone; after every
  // refusal, neither the table nor its index file may remain.
  for (const TCase& c : cases) {
    table_.FieldDefs().Clear();
    table_.IndexDefs().Clear();
    c.define(table_);
    EXPECT_EQ(ErrorCode([&] { table_.CreateTable(); }), c.code) << c.what;
    EXPECT_FALSE(table_.Exists()) << c.what;
    EXPECT_FALSE(TFileList::Instance().FileExists("timetrx.IDX", true)) << c.what;
  }
}

TEST_F(TableCreateTest, RestructureRefusesBadHeaderValuesAndLeavesTheTable) {
  DefineTimeTable();
  table_.CreateTable();
  // This restructure would drop four fields, but each call below is refused on its header values
  // before anything changes.
  table_.RestructureFieldDefs().Add({.FieldNo = 1, .Name = "Record Number", .DataType = ftAutoInc});
  // A blob block size of 63 is answered with kTooManyBlobFields, while 64 passes that check in the
  // next calls.
  EXPECT_EQ(ErrorCode([&] { table_.RestructureTable({.BlobBlockSize = 63}); }), kTooManyBlobFields);
  EXPECT_EQ(
      ErrorCode([&] { table_.RestructureTable({.BlobBlockSize = 64, .LastAutoIncValue = -2}); }),
      kFieldLimits);
  // LanguageID 9 is answered with kLanguageDriverMissing.
  EXPECT_EQ(ErrorCode([&] { table_.RestructureTable({.LanguageID = 9, .BlobBlockSize = 64}); }),
            kLanguageDriverMissing);
  table_.Open();
  // While table_ is open the call fails with kTableInUse even though the structure is empty, so
  // the in-use refusal is reported ahead of any complaint about the structure.
  EXPECT_EQ(
      ErrorCode([&] {
        EngineRestructureTable(TTableAccess{name_, true}, TTableStructure{}, TTableParameters{});
      }),
      kTableInUse);
  table_.Close();
  TDataCursor cursor;
  Inspect(cursor);
  // Still five fields and one secondary index: none of the refused calls touched the table.
  EXPECT_EQ(cursor.GetFieldCount(), 5);
  EXPECT_EQ(cursor.GetIndexCount(), 1);
  cursor.CloseCursor();
}

// A table without an autoinc field or primary index, with three rows.
class RestructureTest : public TableCreateTest {
 protected:
  void SetUp() override {
    // The base SetUp names the component timetrx.dat; renaming it to Orders here also points
    // TearDown's deletion at Orders.
    TableCreateTest::SetUp();
    name_ = "Orders";
    table_.SetTableName(name_);
    table_.FieldDefs().Add("Code", ftInteger);
    table_.FieldDefs().Add("Name", ftString, 20);
    table_.FieldDefs().Add("Note", ftString, 20);
    table_.CreateTable();
    table_.Open();
    // "Smith" and "smith" differ only in case, which the unique-index test relies on; the record
    // IDs come out as 1, 2 and 3.
    Row(7, "Smith", "first");
    Row(8, "Jones", "second");
    Row(9, "smith", "third");
    table_.Close();
  }

  void Row(int code, const std::string& name, const std::string& note) {
    table_.Append();
    table_.FieldByName("Code").SetAsInteger(code);
    table_.FieldByName("Name").SetAsString(name);
    table_.FieldByName("Note").SetAsString(note);
    table_.Post();
  }

  // FieldNo names a source column of the current table (1 Code, 2 Name, 3 Note), so leaving a
  // number out drops that column, and a new name on an existing number renames it. Code is always
  // an integer and every other name a string of 20, matching the stored fields.
  TTableStructure Structure(const std::vector<std::pair<std::string, int>>& fields) {
    TTableStructure structure;
    for (const auto& [name, number] : fields) {
      TFieldDefinition field;
      field.SetName(name);
      field.FieldNo = static_cast<std::uint16_t>(number);
      field.DataType = name == "Code" ? etInteger : etString;
      field.Size = name == "Code" ? 0 : 20;
      structure.Fields.push_back(field);
    }
    return structure;
  }

  struct TRow {
    std::int32_t id;
    std::string note;
  };
  // Walks the physical slots from 1 to PhysicalRecordsUsed, skipping any slot for which
  // ReadPhysicalRecord answers false, and pairs each record's ID with its Note text. A
  // 20-character Note leaves the zeroed 256-byte buffer terminated.
  std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    TDataCursor cursor;
    Inspect(cursor);
    const int note = cursor.GetFieldNumber("Note");
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
    for (std::int32_t n = 1; n <= cursor.GetPhysicalRecordsUsed(); ++n) {
      if (!cursor.ReadPhysicalRecord(n, record.data())) continue;
      std::uint8_t value[256] = {};
      cursor.GetField(note, record.data(), value);
      rows.push_back({TDataCursor::GetRecordID(record.data()), reinterpret_cast<char*>(value)});
    }
    cursor.CloseCursor();
    return rows;
  }

  // true marks a memory table, as in TearDown's calls; the disk test passes false with a file
  // path.
  TTableAccess Access() const { return TTableAccess{name_, true}; }
};

TEST_F(RestructureTest, RemovingAFieldCopiesEveryRecordAndKeepsTheIds) {
  std::vector<std::string> lost;
  const TDataLostEvent handler = [&](TDataLossCause cause, const std::string& context, bool&,
                                     bool&) {
    EXPECT_EQ(cause, dlFieldDeletion);
    lost.push_back(context);
  };
  // Name (source field 2) is left out, so exactly one field deletion is reported, with the field's
  // name as its context.
  EXPECT_EQ(EngineRestructureTable(Access(), Structure({{"Code", 1}, {"Note", 3}}),
                                   TTableParameters{}, handler),
            TRestructureKind::FullRebuild);
  EXPECT_EQ(lost, std::vector<std::string>{"Name"});

  TDataCursor cursor;
  Inspect(cursor);
  EXPECT_EQ(cursor.GetFieldCount(), 2);
  // Note was source field 3 but is stored as field 2.
  EXPECT_EQ(int{cursor.GetFieldDefinition(2).FieldNo}, 2)
      << "stored fields are numbered by position";
  EXPECT_EQ(cursor.GetFieldDefinition(2).GetName(), "Note");
  // The last record ID stays 3, so new rows continue after the copied ones.
  EXPECT_EQ(cursor.Table().DataFile().GetLastRecordID(), 3);
  cursor.CloseCursor();
  const std::vector<TRow> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[0].note, "first");
  EXPECT_EQ(rows[2].id, 3);
  EXPECT_EQ(rows[2].note, "third");
  // No _Restructure1 file remains once the copy is done.
  EXPECT_FALSE(TFileList::Instance().FileExists("_Restructure1.DAT", true));
}

TEST_F(RestructureTest, StoppingTheCopyLeavesTheTableAsItWas) {
  const TDataLostEvent stop = [](TDataLossCause, const std::string&, bool& continueCopy, bool&) {
    // Refusing to go on at the first loss aborts the whole restructure.
    continueCopy = false;
  };
  try {
    EngineRestructureTable(Access(), Structure({{"Code", 1}, {"Note", 3}}), TTableParameters{},
                           stop);
    ADD_FAILURE() << "a stopped restructure must raise";
  } catch (const EEngineError& error) {
    // The error carries the dropped field and the table name as its context.
    EXPECT_EQ(error.Code(), kInvalidFieldDefinition);
    EXPECT_EQ(error.Context(), (std::vector<std::string>{"Name", "Orders"}));
  }
  TDataCursor cursor;
  Inspect(cursor);
  EXPECT_EQ(cursor.GetFieldCount(), 3);
  cursor.CloseCursor();
  // All three rows and all three fields are still there.
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_FALSE(TFileList::Instance().FileExists("_Restructure1.DAT", true));
}

TEST_F(RestructureTest, NewUniqueIndexDropsTheRecordsThatWouldDuplicateItsKeys) {
  TTableStructure structure = Structure({{"Code", 1}, {"Name", 2}, {"Note", 3}});
  // Slot 0 stays empty because there is no primary; slot 1 holds the new ByName index.
  structure.SecondaryCount = 1;
  TIndexDefinition& byName = structure.Indexes[1];
  SetIndexName(byName, "ByName");
  byName.KeyFieldCount = 1;
  byName.KeyFields[0] = 2;
  byName.KeyUnique = 1;
  // Case-insensitive and unique, so "Smith" (row 1) and "smith" (row 3) share a key.
  byName.KeyCaseInsensitive = 1;

  // Stopped: nothing changes and the key violation is the error.
  const TDataLostEvent stop = [](TDataLossCause, const std::string&, bool& continueCopy, bool&) {
    continueCopy = false;
  };
  EXPECT_EQ(ErrorCode([&] { EngineRestructureTable(Access(), structure, {}, stop); }),
            kKeyViolation);
  EXPECT_EQ(Rows().size(), 3u);

  std::vector<std::string> contexts;
  const TDataLostEvent record = [&](TDataLossCause cause, const std::string& context, bool&,
                                    bool&) {
    EXPECT_EQ(cause, dlKeyViolation);
    contexts.push_back(context);
  };
  EXPECT_EQ(EngineRestructureTable(Access(), structure, {}, record),
            TRestructureKind::IndexRebuild);
  // One record is lost, and it is reported under the index name.
  EXPECT_EQ(contexts, std::vector<std::string>{"ByName"});
  const std::vector<TRow> rows = Rows();
  // The later row, "smith", is the one dropped, while the first holder of the key, "Smith", stays.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].note, "first");
  EXPECT_EQ(rows[1].note, "second");

  table_.Open();
  table_.SetIndexName("ByName");
  table_.First();
  // In ByName order, with case ignored, Jones comes before Smith.
  EXPECT_EQ(table_.FieldByName("Name").AsString(), "Jones");
  table_.Next();
  EXPECT_EQ(table_.FieldByName("Name").AsString(), "Smith");
  EXPECT_EQ(table_.RecordCount(), 2);
  table_.Close();
}

TEST_F(RestructureTest, NewNamesAndHeaderValuesOnlyRewriteTheDefinitions) {
  TTableStructure structure = Structure({{"Code", 1}, {"Title", 2}, {"Note", 3}});
  TTableParameters parameters;
  parameters.UserMajorVersion = 3;
  parameters.Description = "orders";
  parameters.LastAutoIncValue = 50;
  // A rename, a version, a description and an autoinc value need no copy of the records, so only
  // the definitions are rewritten.
  EXPECT_EQ(EngineRestructureTable(Access(), structure, parameters),
            TRestructureKind::DefinitionsOnly);
  TDataCursor cursor;
  Inspect(cursor);
  EXPECT_EQ(cursor.GetFieldDefinition(2).GetName(), "Title");
  EXPECT_EQ(cursor.Table().DataFile().GetUserMajorVersion(), 3);
  EXPECT_EQ(cursor.Table().DataFile().GetDescription(), "orders");
  // The LastAutoIncValue parameter is what the header then reports as the last record ID.
  EXPECT_EQ(cursor.Table().DataFile().GetLastRecordID(), 50);
  cursor.CloseCursor();
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(RestructureTest, ComponentHandlerCanStopARestructure) {
  int asked = 0;
  // The component's own handler is called when RestructureTable would drop a field, and stopping
  // makes the call throw.
  table_.OnDataLost = [&](TDataLossCause cause, const std::string& context, bool& continueCopy,
                          bool&) {
    ++asked;
    EXPECT_EQ(cause, dlFieldDeletion);
    EXPECT_EQ(context, "Note");
    continueCopy = false;
  };
  // Only Code and Name are kept, so Note is the one field lost.
  table_.RestructureFieldDefs().Add({.FieldNo = 1, .Name = "Code", .DataType = ftInteger});
  table_.RestructureFieldDefs().Add(
      {.FieldNo = 2, .Name = "Name", .DataType = ftString, .Size = 20});
  // Any error code will do here; what matters is that the table keeps its three rows.
  EXPECT_NE(ErrorCode([&] { table_.RestructureTable({.BlobBlockSize = 512}); }), 0);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Rows().size(), 3u);

  // Told to stop asking, the handler is not called again and its last
  // answer (go on) holds.
  table_.OnDataLost = [&](TDataLossCause, const std::string&, bool&, bool& stopAsking) {
    ++asked;
    stopAsking = true;
  };
  // Now Name and Note are both dropped.
  table_.RestructureFieldDefs().Clear();
  table_.RestructureFieldDefs().Add({.FieldNo = 1, .Name = "Code", .DataType = ftInteger});
  table_.RestructureTable({.BlobBlockSize = 512});
  EXPECT_EQ(asked, 2) << "two fields dropped, one question";
  TDataCursor cursor;
  Inspect(cursor);
  EXPECT_EQ(cursor.GetFieldCount(), 1);
  // The three records survive with Code alone.
  EXPECT_EQ(cursor.Table().DataFile().GetPhysicalRecordsUsed(), 3);
  cursor.CloseCursor();
}

TEST_F(RestructureTest, FullRebuildCarriesBlobContentsAndConvertsValues) {
  // A table with a memo: one record with contents.
  const std::string memoTable = "Memos";
  TTableStructure structure;
  const std::pair<const char*, std::uint8_t> columns[] = {{"Code", etSmallInt}, {"Text", etBlob}};
  for (const auto& [name, type] : columns) {
    TFieldDefinition field;
    field.SetName(name);
    // FieldNo follows position: 1 is Code and 2 is Text.
    field.FieldNo = static_cast<std::uint16_t>(structure.Fields.size() + 1);
    field.DataType = type;
    // A blob with the memo subtype; its size stays 0.
    field.SubType = type == etBlob ? stMemo : 0;
    structure.Fields.push_back(field);
  }
  EngineCreateTable(TTableAccess{memoTable, true}, structure, TTableParameters{});
  // With 64-byte blocks after the rebuild, 2000 bytes need at least 32 blocks, so the copy has to
  // carry content spread over many blocks.
  const std::string contents(2000, 'x');
  {
    TDataCursor cursor;
    cursor.SetDatabaseName("Memory");
    cursor.SetTableName(memoTable);
    cursor.OpenCursor();
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
    // Two records, with codes 12 and -3, each carrying the same memo.
    for (std::int16_t code : {12, -3}) {
      cursor.InitRecord(record.data());
      std::uint8_t value[2];
      StoreI16(value, code);
      cursor.PutField(1, record.data(), value);
      std::int64_t size = 0;
      // The blob is opened for writing before PutBlob fills it from offset 0.
      ASSERT_EQ(cursor.OpenBlob(2, record.data(), size, kBlobOpenWrite), 0);
      ASSERT_EQ(cursor.PutBlob(2, record.data(), 0, static_cast<std::int64_t>(contents.size()),
                               reinterpret_cast<const std::uint8_t*>(contents.data())),
                0);
      // With Reposition false, the cursor is not moved to the new record.
      cursor.AppendRecord(record.data(), {.Reposition = false});
    }
    cursor.CloseCursor();
  }

  // Code becomes a word: 12 fits, -3 does not and is dropped.
  structure.Fields[0].DataType = etWord;
  std::vector<std::string> conversions;
  const TDataLostEvent handler = [&](TDataLossCause cause, const std::string& context, bool&,
                                     bool&) {
    EXPECT_EQ(cause, dlFieldConversion);
    conversions.push_back(context);
  };
  TTableParameters parameters;
  parameters.BlobBlockSize = 64;
  EXPECT_EQ(EngineRestructureTable(TTableAccess{memoTable, true}, structure, parameters, handler),
            TRestructureKind::FullRebuild);
  EXPECT_EQ(conversions, std::vector<std::string>{"Code"});

  TDataCursor cursor;
  cursor.SetDatabaseName("Memory");
  cursor.SetTableName(memoTable);
  cursor.OpenCursor();
  // Unlike the first test, which has no blobs, this table has a blob field, so the requested 64 is
  // stored.
  EXPECT_EQ(cursor.Table().DataFile().GetBlobBlockSize(), 64);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  std::vector<int> codes;
  for (std::int32_t n = 1; n <= cursor.GetPhysicalRecordsUsed(); ++n) {
    ASSERT_TRUE(cursor.ReadPhysicalRecord(n, record.data()));
    std::uint8_t value[8] = {};
    // A nonzero answer from GetField is recorded as -1, standing for the value lost in conversion;
    // the record itself stays, with its memo intact.
    codes.push_back(cursor.GetField(1, record.data(), value) ? -1 : LoadU16(value));
    std::int64_t size = 0;
    ASSERT_EQ(cursor.OpenBlob(2, record.data(), size, kBlobOpenRead), 0);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::int64_t read = 0;
    cursor.GetBlob(2, record.data(), 0, size, reinterpret_cast<std::uint8_t*>(text.data()), read);
    // Each blob opened for reading is freed before the next record is read.
    cursor.FreeBlob(2, record.data());
    EXPECT_EQ(text, contents);
  }
  EXPECT_EQ(codes, (std::vector<int>{12, -1}));
  cursor.CloseCursor();
  EngineDeleteTable(memoTable, true);
}

TEST_F(RestructureTest, EmptyTableRemovesEveryRecordAndRestartsTheIds) {
  // Called on the closed component, EmptyTable leaves the table with no records.
  table_.EmptyTable();
  EXPECT_TRUE(Rows().empty());
  table_.Open();
  EXPECT_EQ(table_.RecordCount(), 0);
  Row(1, "New", "again");
  // It also works while the component is open.
  table_.EmptyTable();
  EXPECT_EQ(table_.RecordCount(), 0);
  Row(2, "Newer", "once more");
  table_.Close();
  const std::vector<TRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  // Only the second row remains, and it got ID 1, so emptying restarted the IDs instead of
  // continuing after the first row.
  EXPECT_EQ(rows[0].id, 1);
}

TEST(DiskRestructureTest, FullRebuildKeepsTheOldFilesAsABackupUnlessSuppressed) {
  // mkdtemp replaces the XXXXXX in place, so the template must be a writable array; the folder it
  // makes is unique to this run.
  char folderTemplate[] = "/tmp/horvane-keys-XXXXXX";
  const char* made = ::mkdtemp(folderTemplate);
  ASSERT_NE(made, nullptr);
  const std::string folder = made;
  const std::string table = folder + "/Orders.DAT";
  // false with a full file path selects a table on disk.
  const TTableAccess access{table, false};
  auto define = [](std::vector<const char*> names) {
    TTableStructure structure;
    for (const char* name : names) {
      TFieldDefinition field;
      field.SetName(name);
      field.FieldNo = static_cast<std::uint16_t>(structure.Fields.size() + 1);
      field.DataType = etInteger;
      structure.Fields.push_back(field);
    }
    return structure;
  };
  EngineCreateTable(access, define({"A", "B", "C"}), TTableParameters{});

  TTableParameters keep;
  keep.SuppressBackups = false;
  // With SuppressBackups false, the old files are kept under the suffix _Backup1, beside the
  // rebuilt Orders.DAT.
  EXPECT_EQ(EngineRestructureTable(access, define({"A", "B"}), keep),
            TRestructureKind::FullRebuild);
  EXPECT_TRUE(std::filesystem::exists(folder + "/Orders_Backup1.DAT"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/Orders_Backup1.IDX"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/Orders.DAT"));

  // These are default parameters, and no second backup appears, so the default suppresses backups.
  EXPECT_EQ(EngineRestructureTable(access, define({"A"}), TTableParameters{}),
            TRestructureKind::FullRebuild);
  EXPECT_FALSE(std::filesystem::exists(folder + "/Orders_Backup2.DAT"));
  TDataCursor cursor;
  // Opened by its path alone, with no database name.
  cursor.SetTableName(table);
  cursor.OpenCursor();
  EXPECT_EQ(cursor.GetFieldCount(), 1);
  cursor.CloseCursor();
  // Removes the table files and any backups along with the folder.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace horvane::engine
