// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Record operations and navigation of TDataCursor on in-memory tables.

#include "engine/cursor/DataCursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/BlobBuffer.h"
#include "engine/storage/BlobFile.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FileHandler.h"
#include "engine/storage/IndexIntegrity.h"
#include "tests/engine/TableFixture.h"

namespace horvane::engine {
namespace {

using test::AppendLine;
using test::GetLine;
using test::IdsInOrder;
using test::TLine;

// A time table with one cursor open on it, dropped afterwards.
class TimeTableTest : public ::testing::Test {
 protected:
  // Only cursor_ is opened here. Tests that need other_ open it themselves, and TearDown closes
  // both in either case.
  void SetUp() override {
    name_ = test::UniqueTableName("lines");
    test::CreateTimeTable(name_);
    Open(cursor_);
  }
  void TearDown() override {
    cursor_.CloseCursor();
    other_.CloseCursor();
    test::DropMemoryTable(name_);
  }
  void Open(TDataCursor& cursor) {
    cursor.SetDatabaseName("Memory");
    cursor.SetTableName(name_);
    cursor.OpenCursor();
  }
  // The size comes from cursor_, but the buffer also serves other_, since both cursors are open on
  // the same table.
  std::vector<std::uint8_t> Buffer() const {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(cursor_.GetRecordSize()));
  }
  std::int32_t CurrentId(TDataCursor& cursor) {
    auto record = Buffer();
    EXPECT_EQ(cursor.GetCurrentRecord(record.data()), 0);
    return TDataCursor::GetRecordID(record.data());
  }
  // Moves `cursor` onto the record with that ID by walking the order.
  void GoToId(TDataCursor& cursor, std::int32_t id) {
    auto record = Buffer();
    cursor.SetToBegin();
    // The walk runs in the cursor's current index order. A non-zero status at the end stops the
    // loop, so an absent ID fails the test instead of looping forever.
    while (cursor.GetNextRecord(record.data()) == 0) {
      if (TDataCursor::GetRecordID(record.data()) == id) return;
    }
    FAIL() << "no record " << id;
  }
  void ExpectIntact() { EXPECT_EQ(test::TableProblems(cursor_), ""); }

  std::string name_;
  TDataCursor cursor_;
  TDataCursor other_;
};

TEST_F(TimeTableTest, IdsStartAtOneAndContinueAfterEveryRecordIsDeleted) {
  EXPECT_EQ(AppendLine(cursor_, {"SMITH", "08:00AM", "04:30PM", 30600000}), 1);
  EXPECT_EQ(AppendLine(cursor_, {"JONES", "09:00AM", "05:00PM", 28800000}), 2);
  EXPECT_EQ(AppendLine(cursor_, {"", "10:00", "11:00", 3600000}), 3);

  // "Record Number" is the record ID.
  auto record = Buffer();
  // With no index set the order is by ID, so the first IDs are 1, 2, 3 in append order.
  GoToId(cursor_, 2);
  ASSERT_EQ(cursor_.GetCurrentRecord(record.data()), 0);
  std::int32_t recordNumber = 0;
  // GetField is expected to answer false here and to copy the four-byte field value into
  // recordNumber.
  EXPECT_FALSE(cursor_.GetField(test::kRecordNumberField, record.data(),
                                reinterpret_cast<std::uint8_t*>(&recordNumber)));
  EXPECT_EQ(recordNumber, 2);

  cursor_.SetToBegin();
  // A nullptr buffer moves the cursor without copying the record. After each delete the loop
  // rewinds, so the next read takes whatever record is now first.
  while (cursor_.GetNextRecord(nullptr) == 0) {
    cursor_.DeleteRecord();
    cursor_.SetToBegin();
  }
  EXPECT_EQ(cursor_.GetRecordCount(), 0);
  // After the table is emptied the next ID is 4, not 1.
  EXPECT_EQ(AppendLine(cursor_, {"SMITH", "01:00", "02:00", 3600000}), 4);
  ExpectIntact();
}

TEST_F(TimeTableTest, AppendedRecordIsCurrentAndReadsBackUnchanged) {
  AppendLine(cursor_, {"ADAMS", "07:00", "08:00", 3600000});
  const TLine line{"SMITH", "08:00AM", "04:30PM", 30600000};
  const std::int32_t id = AppendLine(cursor_, line);
  auto record = Buffer();
  ASSERT_EQ(cursor_.GetCurrentRecord(record.data()), 0);
  EXPECT_EQ(TDataCursor::GetRecordID(record.data()), id);
  const TLine back = GetLine(cursor_, record.data());
  EXPECT_EQ(back.Employee, line.Employee);
  EXPECT_EQ(back.Start, line.Start);
  EXPECT_EQ(back.Stop, line.Stop);
  EXPECT_EQ(back.ElapsedMs, line.ElapsedMs);
  // With no index the order is by ID, so the second append stands at record number 2.
  EXPECT_EQ(cursor_.GetRecordNumber(), 2);
}

TEST_F(TimeTableTest, EditingTheEmployeeMovesTheLineInEmployeeOrderAndTheCursorStaysOnIt) {
  AppendLine(cursor_, {"BAKER", "", "", 0});
  AppendLine(cursor_, {"CLARK", "", "", 0});
  AppendLine(cursor_, {"DAVIS", "", "", 0});
  cursor_.SetIndexName("employee");  // names compare ignoring case
  GoToId(cursor_, 1);
  EXPECT_EQ(cursor_.GetRecordNumber(), 1);

  auto record = Buffer();
  // The true argument takes the edit lock, which the later ModifyRecord releases.
  ASSERT_EQ(cursor_.GetCurrentRecord(record.data(), true), 0);
  test::PutString(cursor_, record.data(), test::kEmployeeField, "ZIMMER");
  cursor_.ModifyRecord(record.data());

  // ZIMMER sorts after CLARK and DAVIS, so ID 1 moves from number 1 to number 3. Being last, the
  // next read from it hits the end.
  EXPECT_EQ(CurrentId(cursor_), 1);
  EXPECT_EQ(cursor_.GetRecordNumber(), 3);
  EXPECT_EQ(cursor_.GetNextRecord(nullptr), kEndOfTable);
  EXPECT_EQ(IdsInOrder(cursor_), (std::vector<std::int32_t>{2, 3, 1}));
  // Clearing the index returns to ID order, which an edit of the employee does not change.
  cursor_.SetIndexName("");
  EXPECT_EQ(IdsInOrder(cursor_), (std::vector<std::int32_t>{1, 2, 3}));
  ExpectIntact();
}

TEST_F(TimeTableTest, ChangingTheIndexKeepsTheCurrentRecord) {
  AppendLine(cursor_, {"ZED", "", "", 0});
  AppendLine(cursor_, {"AMY", "", "", 0});
  AppendLine(cursor_, {"MAX", "", "", 0});
  GoToId(cursor_, 3);
  // ID 3 is MAX. In Employee order AMY, MAX, ZED it becomes number 2, and the switch keeps the
  // cursor on it.
  cursor_.SetIndexName("Employee");
  EXPECT_EQ(CurrentId(cursor_), 3);
  EXPECT_EQ(cursor_.GetRecordNumber(), 2);
  // An unknown index name throws. The try block that follows checks that the code is
  // kInvalidIndexName.
  EXPECT_THROW(cursor_.SetIndexName("Nowhere"), EEngineError);
  try {
    cursor_.SetIndexName("Nowhere");
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kInvalidIndexName);
  }
}

TEST_F(TimeTableTest, RecordThatTheIndexNamesButIsMarkedDeletedIsReportedNotRead) {
  for (const char* who : {"A", "B", "C"}) AppendLine(cursor_, {who, "", "", 0});
  // Closing the only cursor writes the table out to its files, so the reopened cursor reads back
  // the byte changed below.
  cursor_.CloseCursor();
  // Damage the stored bytes: slot 2 claims to be deleted while every index
  // still lists it.
  TFileHandler file(GetTableFileNames(name_).Data, true);
  file.OpenFile();
  const std::uint8_t deleted = 1;
  file.WriteAt(127 + 768 * 5 + 65, &deleted, 1);
  file.CloseFile();

  Open(cursor_);
  auto record = Buffer();
  cursor_.SetToBegin();
  // The first record reads normally. Reading the second, the damaged slot, throws
  // kIndexPagesCorrupt instead of returning a record.
  ASSERT_EQ(cursor_.GetNextRecord(record.data()), 0);
  try {
    cursor_.GetNextRecord(record.data());
    FAIL() << "read a deleted slot as a record";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kIndexPagesCorrupt);
  }
  EXPECT_NE(test::TableProblems(cursor_), "");
  // Positioning by record number still reaches ID 3 beyond the damaged slot.
  EXPECT_TRUE(cursor_.SetToRecordNumber(3));
  EXPECT_EQ(CurrentId(cursor_), 3);
}

TEST_F(TimeTableTest, TableOutlivesItsLastCursorAndExclusiveOpensWaitForIt) {
  // 1000 lines spread over 13 employee names put many duplicate keys into the Employee index.
  for (int i = 0; i < 1000; ++i) AppendLine(cursor_, {"E" + std::to_string(i % 13), "", "", i});
  other_.SetDatabaseName("Memory");
  other_.SetTableName(name_);
  other_.SetExclusive(true);
  try {
    other_.OpenCursor();
    FAIL() << "opened exclusively a table another cursor has open";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kAccessDenied);
  }
  // The refused open leaves other_ closed, with its names and exclusive flag still set for the
  // retry below.
  EXPECT_FALSE(other_.IsOpen());

  // Closing the last cursor writes everything; the next open reads the
  // table back from its files alone.
  cursor_.CloseCursor();
  // FindOpenTable answers nullptr because the table left memory with its last cursor, while
  // DataTableExists still finds its files.
  EXPECT_EQ(TDataDirectory::Instance().FindOpenTable(name_, true), nullptr);
  EXPECT_TRUE(TDataDirectory::Instance().DataTableExists(name_, true));
  // The same exclusive open now succeeds, because no cursor has the table open.
  other_.OpenCursor();
  EXPECT_EQ(other_.GetRecordCount(), 1000);
  other_.SetIndexName("Employee");
  EXPECT_EQ(test::IdsInOrder(other_).size(), 1000u);
  EXPECT_EQ(test::TableProblems(other_), "");
}

struct DeleteCase {
  const char* label;
  std::int32_t deletedId;
  // expectedCurrent is the ID the cursor should stand on after the delete.
  std::int32_t expectedCurrent;  // 0: at the end
};

class DeletePositionTest : public TimeTableTest,
                           public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeletePositionTest, DeletingLeavesTheCursorOnTheSuccessorOrAtTheEnd) {
  // A–D get IDs 1–4 in ID order. Deleting 1 leaves the cursor on 2 and deleting 2 leaves it on 3.
  // Deleting 4 leaves it at the end, from which a prior read reaches 3.
  for (const char* who : {"A", "B", "C", "D"}) AppendLine(cursor_, {who, "", "", 0});
  GoToId(cursor_, GetParam().deletedId);
  cursor_.DeleteRecord();
  if (GetParam().expectedCurrent == 0) {
    auto record = Buffer();
    EXPECT_TRUE(cursor_.Eof());
    EXPECT_EQ(cursor_.GetCurrentRecord(record.data()), kEndOfTable);
    ASSERT_EQ(cursor_.GetPriorRecord(record.data()), 0);
    EXPECT_EQ(TDataCursor::GetRecordID(record.data()), 3);
  } else {
    EXPECT_EQ(CurrentId(cursor_), GetParam().expectedCurrent);
  }
  EXPECT_EQ(cursor_.GetRecordCount(), 3);
  ExpectIntact();
}

// The name generator turns each case's label into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Positions, DeletePositionTest,
                         ::testing::Values(DeleteCase{"first", 1, 2}, DeleteCase{"middle", 2, 3},
                                           DeleteCase{"last", 4, 0}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(TimeTableTest, EmployeeOrderKeepsEachEmployeesLinesInIdOrderWhateverTheCase) {
  AppendLine(cursor_, {"smith", "", "", 0});
  AppendLine(cursor_, {"ADAMS", "", "", 0});
  AppendLine(cursor_, {"SMITH", "", "", 0});
  AppendLine(cursor_, {"Smith", "", "", 0});
  AppendLine(cursor_, {"adams", "", "", 0});
  AppendLine(cursor_, {"", "", "", 0});
  // Names compare ignoring case, so the three Smith spellings tie and keep ID order 1, 3, 4, and
  // the two Adams keep 2, 5.
  cursor_.SetIndexName("Employee");
  // The blank employee sorts first (null before any value).
  EXPECT_EQ(IdsInOrder(cursor_), (std::vector<std::int32_t>{6, 2, 5, 1, 3, 4}));
}

TEST_F(TimeTableTest, EmptyTableHasNoRecordAtEitherEnd) {
  auto record = Buffer();
  // Setting a byte in advance lets the test see that the failed read zeroed the buffer.
  record[20] = 0x55;
  cursor_.SetToBegin();
  EXPECT_TRUE(cursor_.Bof());
  EXPECT_TRUE(cursor_.Eof());
  EXPECT_EQ(cursor_.GetNextRecord(record.data()), kEndOfTable);
  EXPECT_EQ(record[20], 0) << "a failed read clears the caller's buffer";
  EXPECT_EQ(cursor_.GetPriorRecord(record.data()), kBeginningOfTable);
  EXPECT_EQ(cursor_.GetCurrentRecord(record.data()), kNoCurrentRecord);
  EXPECT_EQ(cursor_.GetRecordCount(), 0);
  EXPECT_EQ(cursor_.GetRecordNumber(), 0);
  // With no records, SetToRecordNumber answers false even for number 1.
  EXPECT_FALSE(cursor_.SetToRecordNumber(1));
  EXPECT_TRUE(cursor_.GetBookmark().empty());
}

TEST_F(TimeTableTest, ReadsAtTheEndsAnswerStatusCodesAndChangesThereAreRefused) {
  AppendLine(cursor_, {"A", "", "", 0});
  auto record = Buffer();
  cursor_.SetToBegin();
  // SetToBegin puts the cursor before the first record, so reading the current record answers
  // kBeginningOfTable although the table holds one. SetToEnd likewise gives kEndOfTable.
  EXPECT_EQ(cursor_.GetCurrentRecord(record.data()), kBeginningOfTable);
  cursor_.SetToEnd();
  EXPECT_EQ(cursor_.GetCurrentRecord(record.data()), kEndOfTable);
  try {
    cursor_.DeleteRecord();
    FAIL() << "deleted at the end";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kEndOfTable);
  }
  // The refused delete at the end leaves the one record in place.
  EXPECT_EQ(cursor_.GetRecordCount(), 1);
}

TEST_F(TimeTableTest, BookmarkOfADeletedRecordLandsOnItsSuccessor) {
  for (const char* who : {"A", "B", "C"}) AppendLine(cursor_, {who, "", "", 0});
  GoToId(cursor_, 2);
  const TBookmark mark = cursor_.GetBookmark();
  ASSERT_EQ(static_cast<int>(mark.size()), cursor_.GetBookmarkSize());

  cursor_.SetToBegin();
  // A bookmark to a live record answers true and lands on it.
  EXPECT_TRUE(cursor_.SetToBookmark(mark));
  EXPECT_EQ(CurrentId(cursor_), 2);

  Open(other_);
  GoToId(other_, 2);
  other_.DeleteRecord();
  cursor_.SetToBegin();
  // Once other_ has deleted ID 2, the bookmark answers false, yet it still moves cursor_ onto the
  // successor, ID 3.
  EXPECT_FALSE(cursor_.SetToBookmark(mark));
  EXPECT_EQ(CurrentId(cursor_), 3);
}

TEST_F(TimeTableTest, BookmarksCompareInIndexOrder) {
  // B gets ID 1 and A gets ID 2. With no index the bookmarks compare in ID order, not by name, so
  // first against second answers -1.
  for (const char* who : {"B", "A"}) AppendLine(cursor_, {who, "", "", 0});
  GoToId(cursor_, 1);
  const TBookmark first = cursor_.GetBookmark();
  GoToId(cursor_, 2);
  const TBookmark second = cursor_.GetBookmark();
  EXPECT_EQ(cursor_.CompareBookmarks(first, second), -1);
  EXPECT_EQ(cursor_.CompareBookmarks(second, first), 1);
  EXPECT_EQ(cursor_.CompareBookmarks(first, first), 0);
}

TEST_F(TimeTableTest, RecordNumbersFollowTheKeyCountsAcrossManyPages) {
  constexpr int kLines = 1500;  // several leaves of the primary index
  for (int i = 0; i < kLines; ++i) AppendLine(cursor_, {"E" + std::to_string(i % 7), "", "", i});
  EXPECT_EQ(cursor_.GetRecordCount(), kLines);
  // Record number n is ID n here. The checks cover both ends and several numbers inside the order.
  for (int n : {1, 2, 453, 454, 455, 1000, kLines}) {
    ASSERT_TRUE(cursor_.SetToRecordNumber(n)) << n;
    EXPECT_EQ(CurrentId(cursor_), n);
    EXPECT_EQ(cursor_.GetRecordNumber(), n);
  }
  // Numbers 0 and kLines + 1 are out of range. They answer false and leave the cursor at Bof and
  // Eof respectively.
  EXPECT_FALSE(cursor_.SetToRecordNumber(0));
  EXPECT_TRUE(cursor_.Bof());
  EXPECT_FALSE(cursor_.SetToRecordNumber(kLines + 1));
  EXPECT_TRUE(cursor_.Eof());

  cursor_.SetToEnd();
  int seen = 0;
  std::int32_t previous = kLines + 1;
  // Walking back from the end must meet every record exactly once, with IDs strictly falling.
  while (cursor_.GetPriorRecord(nullptr) == 0) {
    const std::int32_t id = CurrentId(cursor_);
    EXPECT_LT(id, previous);
    previous = id;
    ++seen;
  }
  EXPECT_EQ(seen, kLines);
  ExpectIntact();
}

// After an append the cursor stands where a search for the new record's
// key puts another cursor: the same record, record number and bookmark, in
// either index, through page splits and with deleted slots being reused.
TEST_F(TimeTableTest, AppendStandsWhereASearchForTheNewRecordLands) {
  const char* const kNames[] = {"adams", "Baker", "CLARK", "davis", "Evans", "FOX", "b", "Z"};
  // The check runs once with no index and once with Employee. Records from the first pass stay in
  // the table for the second.
  for (const char* index : {"", "Employee"}) {
    SCOPED_TRACE(std::string("index '") + index + "'");
    cursor_.SetIndexName(index);
    Open(other_);
    other_.SetIndexName(index);
    std::uint32_t seed = 7;
    // A small linear congruential generator with its own seed. Each pass restarts it at 7, so both
    // passes draw the same sequence, and the shift drops the low bits.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    auto record = Buffer();
    for (int i = 0; i < 2500; ++i) {
      // Every ninth step (i = 8, 17, ...) first deletes a record chosen at random. Its number, 1 +
      // next() % count, lies in 1..count.
      if (i % 9 == 8) {
        // Delete a record somewhere, so that a later append reuses its slot.
        ASSERT_TRUE(cursor_.SetToRecordNumber(1 + static_cast<int>(next() % cursor_.GetRecordCount())));
        cursor_.DeleteRecord();
      }
      const std::int32_t id = AppendLine(cursor_, {kNames[next() % 8], "", "", i});
      ASSERT_EQ(CurrentId(cursor_), id) << i;
      const TBookmark bookmark = cursor_.GetBookmark();
      // other_ reaches the new record only through the bookmark. Both cursors must then agree on
      // the record number and on the bookmark itself.
      ASSERT_TRUE(other_.SetToBookmark(bookmark)) << i;
      ASSERT_EQ(CurrentId(other_), id) << i;
      ASSERT_EQ(cursor_.GetRecordNumber(), other_.GetRecordNumber()) << i;
      ASSERT_EQ(cursor_.GetBookmark(), other_.GetBookmark()) << i;
      // Stepping on from the new record meets what the search's cursor meets.
      const int status = cursor_.GetNextRecord(record.data());
      ASSERT_EQ(status, other_.GetNextRecord(nullptr)) << i;
      if (status == 0) {
        ASSERT_EQ(CurrentId(other_), TDataCursor::GetRecordID(record.data())) << i;
      }
    }
    ExpectIntact();
    other_.CloseCursor();
  }
}

// The record with its number and bookmark in one look answers what the
// three separate reads answer: after the cursor's own append and edit,
// whose positioning has just read the record, and after another cursor
// changed the record underneath, when it must be read again.
TEST_F(TimeTableTest, CurrentRecordWithPositionAnswersAsTheSeparateReads) {
  // Each call compares ReadCurrentPosition with GetCurrentRecord, with the slot's stored bytes,
  // with GetRecordNumber and with GetBookmark. Only Employee and Start are checked, so callers
  // pass "" and 0 for the other fields.
  auto expectAsSeparateReads = [this](TDataCursor& cursor, const TLine& line) {
    auto together = Buffer();
    bool onRecord = false;
    std::int32_t number = -1;
    TBookmark bookmark;
    ASSERT_EQ(cursor.ReadCurrentPosition(together.data(), onRecord, number, bookmark), 0);
    EXPECT_TRUE(onRecord);
    const TLine read = GetLine(cursor, together.data());
    EXPECT_EQ(read.Employee, line.Employee);
    EXPECT_EQ(read.Start, line.Start);
    auto apart = Buffer();
    ASSERT_EQ(cursor.GetCurrentRecord(apart.data()), 0);
    EXPECT_EQ(together, apart);
    // Both may answer the copy the last positioning read: it must be the
    // record as its slot holds it.
    auto stored = Buffer();
    ASSERT_TRUE(cursor.ReadPhysicalRecord(cursor.GetPhysicalRecordNumber(), stored.data()));
    EXPECT_EQ(together, stored);
    EXPECT_EQ(number, cursor.GetRecordNumber());
    EXPECT_EQ(bookmark, cursor.GetBookmark());
  };
  Open(other_);
  auto record = Buffer();
  bool onRecord = false;
  std::int32_t number = -1;
  // Preset values let the test see that a call without a current record leaves number and bookmark
  // untouched.
  TBookmark bookmark{7};
  // No record: a status, and nothing else changed.
  EXPECT_EQ(cursor_.ReadCurrentPosition(record.data(), onRecord, number, bookmark),
            kNoCurrentRecord);
  EXPECT_FALSE(onRecord);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(bookmark, TBookmark{7});

  // The same sequence runs under the primary index, under index slot 1 and under no index.
  for (const int slot : {kPrimaryIndexSlot, 1, kNoIndexSlot}) {
    SCOPED_TRACE("index slot " + std::to_string(slot));
    cursor_.SetIndexPos(slot);
    other_.SetIndexPos(slot);
    for (const char* who : {"M", "C", "X"}) {
      AppendLine(cursor_, {who, "08:00", "09:00", 3600000});
      expectAsSeparateReads(cursor_, {who, "08:00", "", 0});
    }
    // An edit that moves the record in "Employee" order.
    ASSERT_EQ(cursor_.GetCurrentRecord(record.data(), true), 0);
    // Renaming the record to "A" moves it to the front in Employee order.
    test::PutString(cursor_, record.data(), test::kEmployeeField, "A");
    cursor_.ModifyRecord(record.data());
    expectAsSeparateReads(cursor_, {"A", "08:00", "", 0});

    // The other cursor read the record before this cursor changed it (not
    // its keys, so that it stays on the record).
    const std::int32_t id = TDataCursor::GetRecordID(record.data());
    // other_ reads the record here, so its copy predates the next edit made through cursor_.
    GoToId(other_, id);
    expectAsSeparateReads(other_, {"A", "08:00", "", 0});
    ASSERT_EQ(cursor_.GetCurrentRecord(record.data(), true), 0);
    // Only Start changes, not a key, so other_ stays on the record and must read it again to see
    // 07:15.
    test::PutString(cursor_, record.data(), test::kStartField, "07:15");
    cursor_.ModifyRecord(record.data());
    expectAsSeparateReads(other_, {"A", "07:15", "", 0});
    // Past the end the dataset's fallback takes over; nothing is set.
    other_.SetToEnd();
    number = -1;
    EXPECT_EQ(other_.ReadCurrentPosition(record.data(), onRecord, number, bookmark), kEndOfTable);
    EXPECT_FALSE(onRecord);
    EXPECT_EQ(number, -1);
  }
  ExpectIntact();
}

TEST_F(TimeTableTest, SecondCursorSeesChangesAtItsNextPositioning) {
  for (const char* who : {"A", "B", "C"}) AppendLine(cursor_, {who, "", "", 0});
  Open(other_);
  GoToId(other_, 2);
  EXPECT_EQ(other_.GetRecordNumber(), 2);

  // Deleting ID 1 and appending D (ID 4) leaves other_ on ID 2, which is now number 1, while the
  // count stays 3.
  GoToId(cursor_, 1);
  cursor_.DeleteRecord();
  AppendLine(cursor_, {"D", "", "", 0});
  // The other cursor stays on its record, whose position moved.
  EXPECT_EQ(CurrentId(other_), 2);
  EXPECT_EQ(other_.GetRecordNumber(), 1);
  EXPECT_EQ(other_.GetRecordCount(), 3);
  EXPECT_EQ(IdsInOrder(other_), (std::vector<std::int32_t>{2, 3, 4}));
}

TEST_F(TimeTableTest, EditLocksKeepOtherCursorsFromDeletingAndStaleCopiesAreRefused) {
  AppendLine(cursor_, {"A", "", "", 0});
  Open(other_);
  GoToId(other_, 1);
  GoToId(cursor_, 1);
  auto record = Buffer();
  // cursor_ now holds the edit lock on ID 1.
  ASSERT_EQ(cursor_.GetCurrentRecord(record.data(), true), 0);

  try {
    other_.DeleteRecord();
    FAIL() << "deleted a record held for editing";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kRecordInUse);
  }
  test::PutString(cursor_, record.data(), test::kEmployeeField, "B");
  cursor_.ModifyRecord(record.data());  // releases the lock

  // The other cursor's copy is now stale: editing or deleting it is refused
  // until it reads the record again.
  try {
    // other_'s copy was read before the edit, so asking to lock it throws kRecordChanged.
    other_.GetCurrentRecord(record.data(), true);
    FAIL() << "locked a changed record";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kRecordChanged);
  }
  // A plain reread refreshes other_'s copy, after which its delete is accepted.
  ASSERT_EQ(other_.GetCurrentRecord(record.data()), 0);
  EXPECT_EQ(GetLine(other_, record.data()).Employee, "B");
  other_.DeleteRecord();
  EXPECT_EQ(cursor_.GetRecordCount(), 0);
  ExpectIntact();
}

// A table with a unique secondary index, to provoke key violations.
class UniqueCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = test::UniqueTableName("codes");
    // The ByCode index refuses a second record with the same Code.
    test::CreateMemoryTable(name_,
                            {{"ID", ftAutoInc}, {"Code", ftString, 8}, {"Note", ftString, 20}},
                            {{"", "ID", true, true}, {"ByCode", "Code", false, true}});
    // The database name is given in capitals here, and the open still succeeds.
    cursor_.SetDatabaseName("MEMORY");
    cursor_.SetTableName(name_);
    cursor_.OpenCursor();
  }
  void TearDown() override {
    cursor_.CloseCursor();
    test::DropMemoryTable(name_);
  }
  std::int32_t Append(const std::string& code) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
    cursor_.InitRecord(record.data());
    // Fields are numbered from 1, so field 2 is Code.
    test::PutString(cursor_, record.data(), 2, code);
    cursor_.AppendRecord(record.data());
    // AppendRecord fills the new auto-increment ID into the caller's buffer, which is read back
    // here.
    return TDataCursor::GetRecordID(record.data());
  }
  std::string name_;
  TDataCursor cursor_;
};

TEST_F(UniqueCodeTest, DuplicateKeyIsRefusedAndLeavesEveryIndexAsItWas) {
  Append("X1");
  Append("X2");
  const std::string before = std::to_string(cursor_.GetRecordCount());
  try {
    Append("X1");
    FAIL() << "appended a duplicate";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kKeyViolation);
    EXPECT_STREQ(e.what(),
                 ("Engine Error # 9729 Duplicate key found in the index 'ByCode' of the table '" +
                  name_ + "'")
                     .c_str());
  }
  // The refused append leaves the count as it was.
  EXPECT_EQ(std::to_string(cursor_.GetRecordCount()), before);
  EXPECT_EQ(test::TableProblems(cursor_), "");
  // No ID was used up by the refused record.
  EXPECT_EQ(Append("X3"), 3);

  // Changing a record to a taken key is refused the same way.
  cursor_.SetIndexName("ByCode");
  cursor_.SetToBegin();
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
  // In ByCode order the first record is X1, ID 1. Changing it to X2 throws, and the order stays 1,
  // 2, 3.
  ASSERT_EQ(cursor_.GetNextRecord(record.data()), 0);
  test::PutString(cursor_, record.data(), 2, "X2");
  EXPECT_THROW(cursor_.ModifyRecord(record.data()), EEngineError);
  EXPECT_EQ(test::IdsInOrder(cursor_), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(test::TableProblems(cursor_), "");
}

// A table without any index walks and reuses nothing: physical order.
TEST(PhysicalOrderTest, TableWithoutIndexesWalksSlotsAndNeverReusesThem) {
  const std::string name = test::UniqueTableName("plain");
  test::CreateMemoryTable(name, {{"Number", ftInteger}, {"Note", ftString, 10}}, {});
  TDataCursor cursor;
  cursor.SetDatabaseName("Memory");
  cursor.SetTableName(name);
  cursor.OpenCursor();
  // With no index, navigation follows the physical slots.
  EXPECT_TRUE(cursor.GetPhysicalNavigation());
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  for (const char* note : {"one", "two", "three"}) {
    cursor.InitRecord(record.data());
    test::PutString(cursor, record.data(), 2, note);
    cursor.AppendRecord(record.data());
  }
  ASSERT_TRUE(cursor.SetToRecordNumber(2));
  cursor.DeleteRecord();
  // Deleting slot 2 leaves the cursor on slot 3, and the next append takes a new slot rather than
  // the freed one.
  EXPECT_EQ(cursor.GetPhysicalRecordNumber(), 3) << "the successor in slot order";
  cursor.InitRecord(record.data());
  test::PutString(cursor, record.data(), 2, "four");
  cursor.AppendRecord(record.data());
  EXPECT_EQ(cursor.GetPhysicalRecordNumber(), 4) << "a new slot at the end";
  EXPECT_EQ(test::IdsInOrder(cursor), (std::vector<std::int32_t>{1, 3, 4}));
  // Right after that append the record number reads 0, while positioning by number 3 reports 3.
  EXPECT_EQ(cursor.GetRecordNumber(), 0);
  ASSERT_TRUE(cursor.SetToRecordNumber(3));
  EXPECT_EQ(cursor.GetRecordNumber(), 3);
  EXPECT_EQ(test::TableProblems(cursor), "");
  cursor.CloseCursor();
  test::DropMemoryTable(name);
}

TEST(BlobRecordTest, BlobContentsArePostedWithTheRecordAndFreedWithIt) {
  const std::string name = test::UniqueTableName("blobs");
  test::CreateMemoryTable(name, {{"Number", ftInteger}, {"Data", ftBlob}},
                          {{"", "Number", true, true}});
  TDataCursor cursor;
  cursor.SetDatabaseName("Memory");
  cursor.SetTableName(name);
  cursor.OpenCursor();
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor.GetRecordSize()));
  std::vector<std::uint8_t> contents(1000);
  // Multiplying by 7 and truncating to a byte gives a varied pattern, so bytes landing in the
  // wrong place change what is read back.
  for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<std::uint8_t>(i * 7);

  auto appendWithBlob = [&](std::int32_t number) {
    cursor.InitRecord(record.data());
    std::uint8_t value[4];
    StoreI32(value, number);
    cursor.PutField(1, record.data(), value);
    std::int64_t size = -1;
    // Opening the blob of a fresh record for writing reports size 0.
    ASSERT_EQ(cursor.OpenBlob(2, record.data(), size, kBlobOpenWrite), 0);
    EXPECT_EQ(size, 0);
    // All 1000 bytes go in at offset 0 before AppendRecord, which posts them with the record.
    ASSERT_EQ(cursor.PutBlob(2, record.data(), 0, static_cast<std::int64_t>(contents.size()),
                             contents.data()),
              0);
    cursor.AppendRecord(record.data());
    // The cursor stands on the new record as stored, blob block included.
    std::vector<std::uint8_t> current(record.size()), stored(record.size());
    ASSERT_EQ(cursor.GetCurrentRecord(current.data()), 0);
    ASSERT_TRUE(cursor.ReadPhysicalRecord(cursor.GetPhysicalRecordNumber(), stored.data()));
    EXPECT_EQ(current, stored);
    // The caller's buffer equals the stored record, blob block included, once AppendRecord
    // returns.
    EXPECT_EQ(current, record);
  };
  appendWithBlob(1);
  TBlobFile& blobs = *cursor.Table().BlobFile();
  EXPECT_EQ(blobs.GetPhysicalBlocksUsed(), 3) << "494 + 494 + 12 bytes";

  cursor.SetToBegin();
  ASSERT_EQ(cursor.GetNextRecord(record.data()), 0);
  std::int64_t size = 0;
  ASSERT_EQ(cursor.OpenBlob(2, record.data(), size, kBlobOpenRead), 0);
  ASSERT_EQ(size, 1000);
  std::vector<std::uint8_t> back(1000);
  std::int64_t read = 0;
  EXPECT_EQ(cursor.GetBlob(2, record.data(), 0, 1000, back.data(), read), 0);
  EXPECT_EQ(back, contents);
  EXPECT_EQ(cursor.FreeBlob(2, record.data()), 0);

  // Deleting the record puts its blob chain on the free list.
  cursor.DeleteRecord();
  EXPECT_NE(blobs.GetNextFreeBlockNumber(), 0) << "the chain went to the free list";
  appendWithBlob(2);
  // The second blob has the same size and takes the freed blocks, so the count of blocks in use
  // stays 3.
  EXPECT_EQ(blobs.GetPhysicalBlocksUsed(), 3) << "freed blocks are taken first";
  EXPECT_EQ(test::TableProblems(cursor), "");
  cursor.CloseCursor();
  test::DropMemoryTable(name);
}

}  // namespace
}  // namespace horvane::engine
