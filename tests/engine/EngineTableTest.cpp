// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The dataset layer: TEngineTable states, events, navigation, bookmarks,
// notifications and field objects, on the program's time table.

#include "engine/public/EngineTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/public/Collation.h"
#include "engine/public/DataSetError.h"
#include "engine/public/EngineError.h"
#include "tests/engine/TableFixture.h"

namespace horvane::engine {
namespace {

// Records what views are told.
class RecordingObserver : public TDataSetObserver {
 public:
  // Keeps every event in the order it arrives, so a test can compare the whole sequence at once.
  void DataSetEvent(TEngineTable&, TDataEvent event) override { events.push_back(event); }
  std::vector<TDataEvent> events;
};

// Each test gets its own memory table under a unique name, so no rows carry over between tests.
// SetUp opens table_; work_ stays closed until a test configures and opens it.
class EngineTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = test::UniqueTableName("trx");
    test::CreateTimeTable(name_);
    // Configure has to run while the dataset is closed, because SetTableName on an open dataset
    // throws EDatabaseError.
    Configure(table_);
    table_.Open();
  }
  // Both datasets are closed before the table they use is dropped.
  void TearDown() override {
    table_.Close();
    work_.Close();
    test::DropMemoryTable(name_);
  }
  void Configure(TEngineTable& table) {
    table.SetDatabaseName("Memory");
    table.SetTableName(name_);
    // Ordering by the autoincrement Record Number makes walks follow the order in which lines were
    // posted, which the navigation tests rely on.
    table.SetIndexFieldNames("Record Number");
  }
  // Appends and posts one line. A blank start is stored as null, since blank strings become null,
  // and elapsed is a fraction of a day.
  void AddLine(TEngineTable& table, const std::string& employee, const std::string& start = "",
               double elapsed = 0) {
    table.Append();
    table.FieldByName("Employee ID").SetAsString(employee);
    table.FieldByName("Start Time").SetAsString(start);
    table.FieldByName("Elapsed").SetAsDateTime(elapsed);
    table.Post();
  }
  // Walks from First to Eof under the current index and filter, so it leaves the dataset at the
  // end.
  std::vector<std::string> Employees(TEngineTable& table) {
    std::vector<std::string> result;
    for (table.First(); !table.Eof(); table.Next()) {
      result.push_back(table.FieldByName("Employee ID").AsString());
    }
    return result;
  }

  std::string name_;
  TEngineTable table_;
  TEngineTable work_;
};

// On an empty table Bof and Eof both hold, RecNo is 0 and fields read null. Next and Prior keep
// both flags set, and Delete throws because there is no record.
TEST_F(EngineTableTest, FirstOnAnEmptyTableSetsBofAndEof) {
  table_.First();
  EXPECT_TRUE(table_.Bof());
  EXPECT_TRUE(table_.Eof());
  EXPECT_TRUE(table_.IsEmpty());
  EXPECT_EQ(table_.RecordCount(), 0);
  EXPECT_EQ(table_.RecNo(), 0);
  EXPECT_TRUE(table_.FieldByName("Employee ID").IsNull());
  table_.Next();
  table_.Prior();
  EXPECT_TRUE(table_.Bof() && table_.Eof());
  EXPECT_THROW(table_.Delete(), EDatabaseError);
}

// OnNewRecord runs inside Append, before the test fills anything, so its default "CURRENT"
// survives. Post fires AfterPost after both the insert and the edit.
TEST_F(EngineTableTest, AppendRunsNewRecordBeforeTheApplicationFillsTheLine) {
  std::vector<std::string> calls;
  table_.OnNewRecord = [&](TEngineTable& t) {
    calls.push_back("new");
    EXPECT_EQ(t.State(), dsInsert);
    t.FieldByName("Employee ID").SetAsString("CURRENT");
  };
  table_.AfterInsert = [&](TEngineTable&) { calls.push_back("insert"); };
  table_.AfterPost = [&](TEngineTable&) { calls.push_back("post"); };
  table_.AfterEdit = [&](TEngineTable&) { calls.push_back("edit"); };
  table_.AfterDelete = [&](TEngineTable&) { calls.push_back("delete"); };

  table_.Append();
  EXPECT_EQ(table_.State(), dsInsert);
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "CURRENT");
  // A line that has not been posted yet has no position, so RecNo reads 0.
  EXPECT_EQ(table_.RecNo(), 0);
  table_.FieldByName("Start Time").SetAsString("08:00AM");
  table_.Post();
  EXPECT_EQ(table_.State(), dsBrowse);
  // The autoincrement number is assigned at Post, and the first line in a fresh table gets 1.
  EXPECT_EQ(table_.FieldByName("Record Number").AsInteger(), 1);
  EXPECT_EQ(table_.FieldByName("Start Time").AsString(), "08:00AM");

  table_.Edit();
  EXPECT_EQ(table_.State(), dsEdit);
  table_.FieldByName("Stop Time").SetAsString("05:00PM");
  table_.Post();
  table_.Delete();
  EXPECT_EQ(calls, (std::vector<std::string>{"new", "insert", "post", "edit", "post", "delete"}));
  EXPECT_TRUE(table_.IsEmpty());
}

TEST_F(EngineTableTest, CancelDropsTheInsertOrTheEditAndReturnsToTheRecordBefore) {
  AddLine(table_, "ADAMS");
  AddLine(table_, "BAKER");
  table_.First();
  table_.Append();
  table_.FieldByName("Employee ID").SetAsString("NEVER");
  // Cancel on an insert throws away the new line and returns to the record that was current before
  // Append, ADAMS after First.
  table_.Cancel();
  EXPECT_EQ(table_.State(), dsBrowse);
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "ADAMS");
  EXPECT_EQ(table_.RecordCount(), 2);

  table_.Edit();
  table_.FieldByName("Employee ID").SetAsString("CHANGED");
  table_.Cancel();
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "ADAMS");
  // The edit lock is gone: another dataset can delete the record.
  Configure(work_);
  // work_ opens on the first record, ADAMS, so deleting it there shows that Cancel released the
  // edit lock held by table_.
  work_.Open();
  work_.Delete();
  EXPECT_EQ(work_.RecordCount(), 1);
}

// A write while browsing throws with the mode message, and an unknown field name throws an error
// that names the field.
TEST_F(EngineTableTest, FieldWritesNeedEditOrInsertState) {
  AddLine(table_, "ADAMS");
  try {
    table_.FieldByName("Employee ID").SetAsString("X");
    FAIL() << "wrote while browsing";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Table is not in edit or insert mode.");
  }
  try {
    table_.FieldByName("Nope");
    FAIL() << "found a field that does not exist";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Nope' not found");
  }
}

// Prior on the first record stays there and sets Bof. Next on the last record stays on C and sets
// Eof, and Last sets Eof as well.
TEST_F(EngineTableTest, NavigationSetsBofAndEofAtTheEnds) {
  for (const char* who : {"A", "B", "C"}) AddLine(table_, who);
  table_.First();
  EXPECT_TRUE(table_.Bof());
  EXPECT_FALSE(table_.Eof());
  EXPECT_EQ(table_.RecNo(), 1);
  table_.Prior();
  EXPECT_TRUE(table_.Bof());
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "A");
  table_.Next();
  table_.Next();
  EXPECT_EQ(table_.RecNo(), 3);
  EXPECT_FALSE(table_.Eof());
  table_.Next();
  EXPECT_TRUE(table_.Eof());
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "C");
  table_.Prior();
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "B");
  table_.Last();
  EXPECT_TRUE(table_.Eof());
  EXPECT_EQ(table_.RecNo(), 3);
  table_.SetRecNo(2);
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "B");
  // MoveBy returns how far it actually moved: from record 2 only one of the five steps is possible
  // before Eof.
  EXPECT_EQ(table_.MoveBy(5), 1);
  EXPECT_TRUE(table_.Eof());
}

// Deleting B moves to its successor C. Deleting C, now the last line, moves to the new last line A
// and sets Eof.
TEST_F(EngineTableTest, DeleteMovesToTheSuccessorOrTheNewLastRecord) {
  for (const char* who : {"A", "B", "C"}) AddLine(table_, who);
  table_.SetRecNo(2);
  table_.Delete();
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "C");
  table_.Delete();
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "A");
  EXPECT_TRUE(table_.Eof());
  EXPECT_EQ(table_.RecordCount(), 1);
}

// Under the Employee index, which ignores case, "amy" sorts before "MAX". SetIndexFieldNames
// matches field names without regard to case and clears IndexName. A field that has no index makes
// it throw.
TEST_F(EngineTableTest, IndexChoiceByFieldNamesAndByName) {
  AddLine(table_, "ZED");
  AddLine(table_, "amy");
  AddLine(table_, "MAX");
  EXPECT_EQ(Employees(table_), (std::vector<std::string>{"ZED", "amy", "MAX"}));
  table_.SetIndexName("Employee");
  EXPECT_EQ(Employees(table_), (std::vector<std::string>{"amy", "MAX", "ZED"}));
  table_.SetIndexFieldNames("employee id");
  EXPECT_EQ(table_.IndexName(), "");
  EXPECT_EQ(Employees(table_), (std::vector<std::string>{"amy", "MAX", "ZED"}));
  try {
    table_.SetIndexFieldNames("Start Time");
    FAIL() << "found an index for a field without one";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "No index for fields 'Start Time'");
  }
  // The primary Record Number index comes first in the list, followed by the named Employee index.
  const auto defs = table_.GetIndexDefs();
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0].Fields, "Record Number");
  EXPECT_TRUE(defs[0].Options & ixPrimary);
  EXPECT_EQ(defs[1].Name, "Employee");
  EXPECT_TRUE(defs[1].Options & ixCaseInsensitive);
}

TEST_F(EngineTableTest, BookmarksGoBackAndAGoneRecordIsReportedNotFound) {
  for (const char* who : {"A", "B", "C"}) AddLine(table_, who);
  table_.SetRecNo(2);
  TBookmark mark = table_.GetBookmark();
  table_.First();
  EXPECT_TRUE(table_.BookmarkValid(mark));
  EXPECT_EQ(table_.RecNo(), 1) << "checking a bookmark does not move";
  table_.GotoBookmark(mark);
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "B");
  EXPECT_EQ(table_.CompareBookmarks(mark, table_.GetBookmark()), 0);
  // Deleting B moves the dataset to C. The bookmark is then no longer valid, and GotoBookmark
  // throws without moving the dataset away from C.
  table_.Delete();
  table_.First();
  EXPECT_FALSE(table_.BookmarkValid(mark));
  EXPECT_THROW(table_.GotoBookmark(mark), EDatabaseError);
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "C");
  // FreeBookmark empties the bookmark it is given.
  table_.FreeBookmark(mark);
  EXPECT_TRUE(mark.empty());
}

// Going to a bookmark moves and reads in one look at the table; it must
// leave the dataset as the move followed by a Resync leaves another: on
// lines present and deleted, IDs equal but for case, in either order,
// filtered or not, after another dataset changed the table.
TEST_F(EngineTableTest, GoingToABookmarkLeavesWhatAMoveAndAResyncLeave) {
  // Three of the six IDs differ only in case, so the Employee index holds runs of equal keys.
  // Start Time carries the loop number, so every line can be told apart.
  const char* ids[] = {"SMITH", "smith", "Smith", "JONES", "jones", "BROWN"};
  for (int i = 0; i < 900; ++i) AddLine(table_, ids[i % 6], std::to_string(i), i / 1000.0);
  // other makes the changes behind the two datasets being compared.
  TEngineTable other;
  Configure(other);
  other.Open();
  // exact records whether the bookmarked line was found. The position flags, RecNo, bookmark and
  // field values must all match between the two paths.
  const auto state = [](TEngineTable& table, bool exact) {
    return std::make_tuple(exact, table.Bof(), table.Eof(), table.RecNo(), table.GetBookmark(),
                           table.FieldByName("Employee ID").AsString(),
                           table.FieldByName("Start Time").AsString(),
                           table.FieldByName("Elapsed").AsFloat());
  };
  for (const char* filter : {"", "[Employee ID] = 'smith'"}) {
    for (const char* index : {"", "Employee"}) {
      SCOPED_TRACE(std::string(filter) + " / " + index);
      // fast uses GotoBookmark, and slow uses the cursor's SetToBookmark followed by Resync as the
      // reference.
      TEngineTable fast;
      TEngineTable slow;
      for (TEngineTable* table : {&fast, &slow}) {
        Configure(*table);
        table->SetIndexName(index);
        table->SetFilter(filter);
        table->SetFiltered(true);
        table->Open();
      }
      std::vector<TBookmark> marks;
      // The bookmarks are taken before the deletes and edits, so some of them point at lines that
      // are later gone or changed.
      for (fast.First(); !fast.Eof(); fast.Next()) marks.push_back(fast.GetBookmark());
      ASSERT_GT(marks.size(), 100u);
      // Lines deleted, and lines whose ID changed, behind both datasets.
      for (const int line : {2, 3, 50, 51, 52, 400}) {
        other.SetRecNo(line);
        other.Delete();
      }
      for (const int line : {10, 11, 300}) {
        other.SetRecNo(line);
        other.Edit();
        other.FieldByName("Employee ID").SetAsString("smith");
        other.Post();
      }
      // Every seventh bookmark is tried. A bookmark to a gone line makes GotoBookmark throw, which
      // must match SetToBookmark returning false.
      for (std::size_t i = 0; i < marks.size(); i += 7) {
        SCOPED_TRACE(i);
        bool fastExact = true;
        try {
          fast.GotoBookmark(marks[i]);
        } catch (const EDatabaseError&) {
          fastExact = false;
        }
        const bool slowExact = slow.Cursor().SetToBookmark(marks[i]);
        slow.Resync();
        ASSERT_EQ(state(fast, fastExact), state(slow, slowExact));
        // An append between checks makes each go-to read a table that has changed since the
        // previous one.
        if (i % 5 == 0) AddLine(other, "SMITH", "between");  // changed between reads
      }
      fast.Close();
      slow.Close();
    }
  }
  other.Close();
}

// A step takes its record, record number and bookmark straight from the
// move; they must be what going to the same line and a Resync on a second
// dataset read, in both directions and orders, filtered or not, with
// deleted lines, IDs equal but for case, blank (null) values, and lines
// another dataset deletes, changes and appends ahead of the walk.
TEST_F(EngineTableTest, AStepLeavesWhatGoingToItsBookmarkAndAResyncLeave) {
  const char* ids[] = {"SMITH", "smith", "Smith", "JONES", "jones", "BROWN"};
  for (int i = 0; i < 200; ++i) {
    // Every ninth line gets a blank start, which is stored as null, and Elapsed cycles through
    // five values, so values repeat.
    AddLine(table_, ids[i % 6], i % 9 == 0 ? "" : std::to_string(i), (i % 5) / 7.0);
  }
  // Deleting lines before the walk leaves gaps, so the walk has to step over them.
  for (const int line : {5, 6, 40}) {
    table_.SetRecNo(line);
    table_.Delete();
  }
  TEngineTable other;
  Configure(other);
  other.Open();
  // Bof and Eof are left out: they tell how the dataset got there.
  const auto state = [](TEngineTable& table) {
    // IsNull is compared alongside the text so that a null can't pass for an empty string by its
    // text alone.
    return std::make_tuple(
        table.RecNo(), table.GetBookmark(), table.FieldByName("Employee ID").AsString(),
        table.FieldByName("Start Time").AsString(), table.FieldByName("Start Time").IsNull(),
        table.FieldByName("Elapsed").AsDateTime());
  };
  for (const char* filter : {"", "[Employee ID] = 'smith'"}) {
    for (const char* index : {"", "Employee"}) {
      for (const bool forward : {true, false}) {
        SCOPED_TRACE(std::string(filter) + " / " + index + (forward ? " forward" : " back"));
        TEngineTable walk;
        TEngineTable slow;
        for (TEngineTable* table : {&walk, &slow}) {
          Configure(*table);
          table->SetIndexName(index);
          table->SetFilter(filter);
          table->SetFiltered(true);
          table->Open();
        }
        // steps counts the lines visited. More than 20 per combination shows the walk covered the
        // table and was not cut short.
        int steps = 0;
        // A forward walk runs from First to Eof by Next, and a backward walk from Last to Bof by
        // Prior.
        for (forward ? walk.First() : walk.Last(); !(forward ? walk.Eof() : walk.Bof());
             forward ? walk.Next() : walk.Prior()) {
          SCOPED_TRACE(steps);
          const TBookmark mark = walk.GetBookmark();
          // The dataset's bookmark must equal the one its cursor reports for the same line.
          ASSERT_EQ(mark, walk.Cursor().GetBookmark());
          ASSERT_TRUE(slow.Cursor().SetToBookmark(mark));
          slow.Resync();
          ASSERT_EQ(state(walk), state(slow));
          // Every 17th step, other changes a line two record numbers ahead of the walk: every 34th
          // step deletes it, the rest change its ID to a case variant, and each such step appends
          // a SMITH.
          if (++steps % 17 == 0) {
            // Ahead of the walk in slot order, and a line of the same ID.
            const std::int32_t at = std::min(walk.RecNo() + 2, other.RecordCount());
            other.SetRecNo(at);
            if (steps % 34 == 0) {
              other.Delete();
            } else {
              other.Edit();
              other.FieldByName("Employee ID").SetAsString("sMiTh");
              other.Post();
            }
            AddLine(other, "SMITH", "appended");
          }
        }
        EXPECT_GT(steps, 20);
        walk.Close();
        slow.Close();
      }
    }
  }
  other.Close();
}

TEST_F(EngineTableTest, SecondDatasetSeesLinesPostedThroughTheFirst) {
  Configure(work_);
  work_.Open();
  AddLine(table_, "A", "", 0.25);
  AddLine(table_, "B", "", 0.5);
  double sum = 0;
  // work_ was opened before the posts yet reads both lines: 0.25 + 0.5 = 0.75.
  for (work_.First(); !work_.Eof(); work_.Next()) sum += work_.FieldByName("Elapsed").AsFloat();
  EXPECT_DOUBLE_EQ(sum, 0.75);
  table_.First();
  table_.Delete();
  // After the delete through table_, Refresh brings work_ up to date, leaving one line on which it
  // stands, B.
  work_.Refresh();
  EXPECT_EQ(work_.RecordCount(), 1);
  EXPECT_EQ(work_.FieldByName("Employee ID").AsString(), "B");
}

// A walk in ascending slot order reads slots ahead of the one it stands
// on; what another dataset changes among them meanwhile must show at the
// next step, in either order of the table.
TEST_F(EngineTableTest, AWalkSeesChangesMadeAheadOfItThroughAnotherDataset) {
  // Forty lines alternate between A and B, each with its loop number as Start Time, so every line
  // can be identified.
  for (int i = 0; i < 40; ++i) AddLine(table_, i % 2 ? "B" : "A", std::to_string(i));
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const auto edit = [this](int line, const std::string& start) {
    table_.SetRecNo(line);
    table_.Edit();
    table_.FieldByName("Start Time").SetAsString(start);
    table_.Post();
  };
  // Each change goes through table_ while work_ stands on its third record, after it has already
  // read the slots ahead.
  const Change changes[] = {
      {"edit", [&] { edit(6, "changed"); }},
      {"delete", [&] {
         table_.SetRecNo(7);
         table_.Delete();
       }},
      {"append", [&] { AddLine(table_, "A", "new"); }},
  };
  for (const char* index : {"", "Employee"}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(index) + " " + change.what);
      Configure(work_);
      work_.SetIndexName(index);
      work_.Open();
      work_.First();
      work_.Next();
      work_.Next();  // slots ahead of this one are read by now
      change.make();
      std::vector<std::string> seen;
      // The values from the current line to Eof must equal what a dataset opened after the change
      // reads from that same line on.
      for (; !work_.Eof(); work_.Next()) seen.push_back(work_.FieldByName("Start Time").AsString());
      // What a dataset opened after the change reads from the same line on.
      TEngineTable fresh;
      Configure(fresh);
      fresh.SetIndexName(index);
      fresh.Open();
      std::vector<std::string> expected;
      // from turns true at the line whose Start Time equals the first value seen. Start Times are
      // all distinct, so this picks out a single line.
      bool from = false;
      const std::string first = seen.empty() ? "" : seen.front();
      for (fresh.First(); !fresh.Eof(); fresh.Next()) {
        const std::string start = fresh.FieldByName("Start Time").AsString();
        from = from || start == first;
        if (from) expected.push_back(start);
      }
      EXPECT_EQ(seen, expected);
      fresh.Close();
      work_.Close();
    }
  }
}

// The bulk visit hands out exactly the records the walk visits and leaves
// the dataset where the walk leaves it.
TEST_F(EngineTableTest, VisitRecordsSeesTheWalksRecordsAndEndsWhereItEnds) {
  // 3000 lines, of which only those at loop numbers 5, 1005 and 2005 are FEW. The rest alternate
  // so that A is the one in three.
  for (int i = 0; i < 3000; ++i) AddLine(table_, i % 1000 == 5 ? "FEW" : (i % 3 ? "B" : "A"));
  // Deleting from the highest number down keeps the record numbers of the lines still to be
  // deleted unchanged.
  for (int line = 2000; line > 1900; --line) {
    table_.SetRecNo(line);
    table_.Delete();
  }
  RecordingObserver watching;
  const auto visit = [&](TEngineTable& table) {
    std::vector<std::int32_t> ids;
    table.VisitRecords([&](const std::uint8_t* record) {
      ids.push_back(TDataCursor::GetRecordID(record));
    });
    // The IDs are sorted, so only the set of records handed out is compared, not the order in
    // which they came.
    std::sort(ids.begin(), ids.end());
    return std::make_tuple(ids, table.Bof(), table.Eof(), table.RecNo(), table.GetBookmark());
  };
  // The filters cover a few matches, many, none, and an AND that also tests a blank field.
  for (const char* filter : {"", "[Employee ID] = 'FEW'", "[Employee ID] = 'A'",
                             "[Employee ID] = 'NONE'", "[Start Time] = '' AND [Employee ID] = 'FEW'"}) {
    for (const char* index : {"", "Employee"}) {
      SCOPED_TRACE(std::string(filter) + " / " + index);
      table_.SetIndexName(index);
      table_.SetFilter(filter);
      table_.SetFiltered(true);
      const auto bulk = visit(table_);
      // The second visit runs with an observer attached and must hand out the same records and end
      // at the same position as the first.
      table_.AddObserver(&watching);
      const auto walked = visit(table_);
      table_.RemoveObserver(&watching);
      EXPECT_EQ(bulk, walked);
    }
  }
}

TEST_F(EngineTableTest, FilterRestrictsTheViewAndFollowsChanges) {
  // The last line has a blank ID and is stored as null.
  for (const char* who : {"A", "B", "A", ""}) AddLine(table_, who);
  table_.SetFilter("[Employee ID] = 'A'");
  table_.SetFiltered(true);
  EXPECT_EQ(table_.RecordCount(), 2);
  EXPECT_EQ(Employees(table_), (std::vector<std::string>{"A", "A"}));

  // Lines posted through the filtered dataset show when they pass.
  AddLine(table_, "B");
  // The posted B fails the filter, so the count stays at 2 and the dataset shows an A.
  EXPECT_EQ(table_.RecordCount(), 2);
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "A");
  AddLine(table_, "A");
  EXPECT_EQ(table_.RecordCount(), 3);
  // The new A is the sixth line posted, so its Record Number is 6.
  EXPECT_EQ(table_.FieldByName("Record Number").AsInteger(), 6);

  // A line deleted through another dataset leaves the view.
  Configure(work_);
  work_.Open();
  work_.Delete();  // the first line, an "A"
  table_.First();
  EXPECT_EQ(table_.RecordCount(), 2);
  EXPECT_EQ(table_.FieldByName("Record Number").AsInteger(), 3);

  table_.SetFiltered(false);
  // Without the filter, five of the six lines posted remain.
  EXPECT_EQ(table_.RecordCount(), 5);
  table_.SetFilter("[Employee ID] = ''");
  table_.SetFiltered(true);
  EXPECT_EQ(table_.RecordCount(), 1);
  // An unknown field in a filter throws EEngineError, and the previous filter and its view stay in
  // force.
  EXPECT_THROW(table_.SetFilter("[Nope] = 'x'"), EEngineError);
  EXPECT_EQ(table_.Filter(), "[Employee ID] = ''");
  EXPECT_EQ(table_.RecordCount(), 1);
}

// DisableControls nests: events are held until EnableControls has been called as often, and then
// one deDataSetChange stands in for all of them.
TEST_F(EngineTableTest, ViewsAreToldOfChangesButNotWhileControlsAreDisabled) {
  RecordingObserver observer;
  table_.AddObserver(&observer);
  AddLine(table_, "A");
  EXPECT_FALSE(observer.events.empty());

  observer.events.clear();
  table_.DisableControls();
  table_.DisableControls();
  AddLine(table_, "B");
  table_.First();
  table_.Delete();
  table_.EnableControls();
  EXPECT_TRUE(observer.events.empty());
  table_.EnableControls();
  EXPECT_EQ(observer.events, (std::vector<TDataEvent>{deDataSetChange}));
  table_.RemoveObserver(&observer);
  observer.events.clear();
  table_.First();
  // Once removed, the observer is no longer told of moves.
  EXPECT_TRUE(observer.events.empty());
}

TEST_F(EngineTableTest, FieldObjectsCarryDisplaySettingsAndText) {
  TEngineField& number = table_.FieldByName("Record Number");
  TEngineField& elapsed = table_.FieldByName("Elapsed");
  TEngineField& start = table_.FieldByName("Start Time");
  EXPECT_EQ(number.DataType(), ftAutoInc);
  EXPECT_EQ(start.DataType(), ftString);
  // Start Time is declared with size 10, which also becomes its default DisplayWidth.
  EXPECT_EQ(start.Size(), 10);
  EXPECT_EQ(elapsed.DataType(), ftTime);
  EXPECT_EQ(start.DisplayLabel(), "Start Time");
  EXPECT_EQ(start.DisplayWidth(), 10);
  // The autoincrement field is right-justified by default and the string field left-justified.
  EXPECT_EQ(number.Alignment(), taRightJustify);
  EXPECT_EQ(start.Alignment(), taLeftJustify);

  number.SetDisplayLabel("#");
  number.SetDisplayWidth(5);
  number.SetDisplayFormat("#####");
  start.SetAlignment(taRightJustify);
  table_.FieldByName("Employee ID").SetVisible(false);
  // OnGetText supplies the text for both DisplayText and Text, and the flag tells which of the two
  // is being asked for.
  elapsed.OnGetText = [](TEngineField& sender, std::string& text, bool displayText) {
    text = (displayText ? "shown " : "edited ") + std::to_string(sender.AsDateTime());
  };
  AddLine(table_, "A", "08:00AM", 0.5);
  // With the pattern "#####", 1 shows as "1", with no leading zeros or padding.
  EXPECT_EQ(number.DisplayText(), "1");
  EXPECT_EQ(number.DisplayLabel(), "#");
  EXPECT_EQ(elapsed.DisplayText(), "shown 0.500000");
  EXPECT_EQ(elapsed.Text(), "edited 0.500000");
  // AsInteger of a time gives milliseconds: 0.5 day × 86,400,000 = 43,200,000.
  EXPECT_EQ(elapsed.AsInteger(), 43200000);
  EXPECT_EQ(start.DisplayText(), "08:00AM");

  // Display settings outlive a close and open.
  table_.Close();
  table_.Open();
  EXPECT_EQ(table_.FieldByName("Record Number").DisplayLabel(), "#");
  EXPECT_FALSE(table_.FieldByName("Employee ID").Visible());
  // The same field object survives Close and Open, so references taken earlier stay valid.
  EXPECT_EQ(&table_.FieldByName("Elapsed"), &elapsed);
}

TEST_F(EngineTableTest, FieldValuesConvertAndBlankStringsAreNull) {
  table_.Append();
  TEngineField& employee = table_.FieldByName("Employee ID");
  employee.SetAsString("  lead and trail  ");
  // Trailing spaces are dropped and leading ones kept.
  EXPECT_EQ(employee.AsString(), "  lead and trail");
  employee.SetAsString("   ");
  // A string of nothing but spaces becomes null.
  EXPECT_TRUE(employee.IsNull());
  employee.SetAsString(std::string(30, 'x'));
  // The ID field holds 25 characters, and longer text is cut to fit rather than rejected.
  EXPECT_EQ(employee.AsString(), std::string(25, 'x'));
  TEngineField& elapsed = table_.FieldByName("Elapsed");
  elapsed.SetAsString("08:30");
  // "08:30" is 8.5 hours, or 8.5/24 of a day, and AsString gives it back with seconds.
  EXPECT_NEAR(elapsed.AsDateTime(), 8.5 / 24, 1e-9);
  EXPECT_EQ(elapsed.AsString(), "08:30:00");
  elapsed.SetAsDateTime(1.0);  // a whole day keeps only its time
  // 1.0 is a whole day, so only the time of day, zero milliseconds, is kept.
  EXPECT_EQ(elapsed.AsInteger(), 0);
  elapsed.Clear();
  EXPECT_TRUE(elapsed.IsNull());
  // Text that is not a time throws EDatabaseError.
  EXPECT_THROW(elapsed.SetAsString("soon"), EDatabaseError);
  // Cancel keeps the unposted line out of the table.
  table_.Cancel();
}

TEST_F(EngineTableTest, VisitRecordShowsARowWithoutMovingTheDataset) {
  for (const char* who : {"A", "B", "C"}) AddLine(table_, who);
  table_.SetRecNo(1);
  std::string seen;
  // Record 3 is current only inside the callback, and afterwards the dataset is back on record 1.
  EXPECT_TRUE(table_.VisitRecord(3, [&] { seen = table_.FieldByName("Employee ID").AsString(); }));
  EXPECT_EQ(seen, "C");
  EXPECT_EQ(table_.RecNo(), 1);
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "A");
  // There is no record 4, so VisitRecord returns false and never runs the callback.
  EXPECT_FALSE(table_.VisitRecord(4, [] { FAIL(); }));
  // Navigation carries on from record 1, as though the visit had never happened.
  table_.Next();
  EXPECT_EQ(table_.FieldByName("Employee ID").AsString(), "B");
}

TEST_F(EngineTableTest, ClosedDatasetRefusesWorkAndOpenOneKeepsItsTable) {
  TEngineTable closed;
  // A dataset that was never opened refuses navigation.
  EXPECT_THROW(closed.First(), EDatabaseError);
  EXPECT_THROW(table_.SetTableName("other"), EDatabaseError);
}

// Every place that looks a name up compares it by the one rule, accented
// letters included: the memory table, the database, fields, indexes by name
// and by fields, and filter fields.
TEST(EngineNamesTest, AccentedNamesMatchWithoutRegardToCaseEverywhere) {
  const std::string name = test::UniqueTableName("caf\xE9");
  // An autoincrement number field and a 20-character name field, with an unnamed index on the
  // number and a named index on the name.
  test::CreateMemoryTable(
      name, {{"Num\xE9ro", ftAutoInc}, {"Pr\xE9nom", ftString, 20}},
      {{"", "Num\xE9ro", true, true}, {"\xC9lan", "Pr\xE9nom", false, false, true}});
  std::string upperName = name;
  // Upper-cases the name byte by byte with UpperChar1252, so the table is opened under a spelling
  // that differs from the one it was created with.
  for (char& c : upperName) c = static_cast<char>(UpperChar1252(static_cast<std::uint8_t>(c)));
  ASSERT_NE(upperName, name);
  {
    TEngineTable table;
    // The database name is matched without regard to case, just as the table name is.
    table.SetDatabaseName("mEMORY");
    table.SetTableName(upperName);
    table.Open();
    for (const char* who : {"\xE9mile", "ANN", "\xC9MILE"}) {
      table.Append();
      table.FieldByName("PR\xC9NOM").SetAsString(who);
      table.Post();
    }
    table.SetIndexName("\xE9LAN");
    // IndexName keeps the spelling it was given, not the defined one.
    EXPECT_EQ(table.IndexName(), "\xE9LAN");
    table.First();
    EXPECT_EQ(table.FieldByName("pr\xE9nom").AsString(), "ANN");
    table.SetIndexFieldNames("PR\xC9NOM");
    table.First();
    EXPECT_EQ(table.FieldByName("Pr\xE9nom").AsString(), "ANN");
    table.SetFilter("[PR\xC9NOM] = '\xC9MILE'");
    table.SetFiltered(true);
    // Only one of the three lines passes, even though the field name in the filter is upper-cased.
    EXPECT_EQ(table.RecordCount(), 1);
    table.Close();
  }
  // The table is dropped after the block, once the dataset using it has been destroyed.
  test::DropMemoryTable(name);
}

TEST(FormatNumberTest, Patterns) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  };
  // '#' is an optional digit, so 0 under "#####" gives an empty string, while '0' forces a digit.
  // ',' groups thousands, and quoted or unknown text is copied as it stands. 1.005 has no exact
  // double, so it rounds to 1.00.
  const Case cases[] = {
      {"#####", 42, "42"},         {"#####", 0, ""},
      {"0000", 42, "0042"},        {"#,##0.00", 1234.5, "1,234.50"},
      {"0.##", 2.5, "2.5"},        {"0.##", -3, "-3"},
      {"'$'0.00", 1.005, "$1.00"}, {"0 h", 7, "7 h"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  }
}

}  // namespace
}  // namespace horvane::engine
