// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Filters on real tables: the table component's Filter, FilterOptions and
// Filtered, records appended, changed and deleted through the filtered
// cursor and through another cursor, and a cursor's list of filters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cursor/DataCursor.h"
#include "engine/filter/CursorFilters.h"
#include "engine/public/EngineError.h"
#include "engine/public/EngineTable.h"
#include "tests/engine/TableFixture.h"

namespace horvane::engine {
namespace {

// The program's two cursors on one time table: TimeTrx for entry, WorkTab
// filtered for one employee's card.
class FilterTableTest : public ::testing::Test {
 protected:
  // Both cursors open the same in-memory table ordered by Record Number. The seven lines are
  // appended through trx_ and get record numbers 1 to 7 in order: SMITH at #1 and #4, blanks at #2
  // and #6, JONES at #3, smith at #5 and SMITHSON at #7.
  void SetUp() override {
    name_ = test::UniqueTableName("filter");
    test::CreateTimeTable(name_);
    for (TEngineTable* table : {&trx_, &work_}) {
      table->SetDatabaseName("Memory");
      table->SetTableName(name_);
      table->SetIndexFieldNames("Record Number");
      table->Open();
    }
    for (const char* employee : {"SMITH", "", "JONES", "SMITH", "smith", "", "SMITHSON"}) {
      AddLine(trx_, employee);
    }
  }
  void TearDown() override {
    // Both cursors are closed before the table is dropped.
    work_.Close();
    trx_.Close();
    test::DropMemoryTable(name_);
  }

  static void AddLine(TEngineTable& table, const std::string& employee) {
    // Append, set, Post: each call adds one line with the next record number.
    table.Append();
    table.FieldByName("Employee ID").SetAsString(employee);
    table.Post();
  }
  // Employee IDs and record numbers of the visible lines, in order.
  static std::vector<std::string> Lines(TEngineTable& table) {
    // Walks from First, so the cursor ends at Eof. A blank employee shows as "#n".
    std::vector<std::string> lines;
    for (table.First(); !table.Eof(); table.Next()) {
      lines.push_back(table.FieldByName("Employee ID").AsString() + "#" +
                      table.FieldByName("Record Number").AsString());
    }
    return lines;
  }
  // Filtering is turned off before the new text and on again after, so each call starts from a
  // freshly compiled filter whatever the earlier state.
  void FilterWork(const std::string& text) {
    work_.SetFiltered(false);
    work_.SetFilter(text);
    work_.SetFiltered(true);
  }

  std::string name_;
  TEngineTable trx_;
  TEngineTable work_;
};

using Lines_ = std::vector<std::string>;

// RecordCount follows the filter: 2 SMITH lines, 2 blanks, 5 non-blank lines out of 7. When
// nothing matches, the cursor is at both Bof and Eof. Turning filtering off restores all 7 lines
// but keeps the text.
TEST_F(FilterTableTest, SelectsOneEmployeesLinesOrTheBlankOnes) {
  FilterWork("[Employee ID] = 'SMITH'");
  EXPECT_EQ(Lines(work_), (Lines_{"SMITH#1", "SMITH#4"}));
  EXPECT_EQ(work_.RecordCount(), 2);

  FilterWork("[Employee ID] = ''");
  EXPECT_EQ(Lines(work_), (Lines_{"#2", "#6"}));

  FilterWork("[Employee ID] <> ''");
  EXPECT_EQ(work_.RecordCount(), 5);

  FilterWork("[Employee ID] = 'NOBODY'");
  EXPECT_TRUE(work_.Bof() && work_.Eof());
  EXPECT_EQ(work_.RecordCount(), 0);

  work_.SetFiltered(false);
  EXPECT_EQ(work_.RecordCount(), 7);
  EXPECT_EQ(work_.Filter(), "[Employee ID] = 'NOBODY'");
}

TEST_F(FilterTableTest, OptionsRecompileTheFilter) {
  FilterWork("[Employee ID] = 'smith'");
  EXPECT_EQ(Lines(work_), (Lines_{"smith#5"}));
  // Setting options while filtered recompiles the active filter at once.
  work_.SetFilterOptions(foCaseInsensitive);
  EXPECT_EQ(Lines(work_), (Lines_{"SMITH#1", "SMITH#4", "smith#5"}));

  FilterWork("[Employee ID] = 'SMITH*'");
  EXPECT_EQ(Lines(work_), (Lines_{"SMITH#1", "SMITH#4", "smith#5", "SMITHSON#7"}));
  // The options are replaced, not added to, so case-insensitivity is dropped as well. 'SMITH*' now
  // needs that literal text, which no line holds.
  work_.SetFilterOptions(foNoPartialCompare);
  EXPECT_TRUE(Lines(work_).empty());
}

TEST_F(FilterTableTest, RecordsChangedThroughTheFilteredCursorFollowTheFilter) {
  FilterWork("[Employee ID] = 'SMITH'");
  // The appended SMITH becomes #8 and passes. The JONES line becomes #9 and stays hidden.
  AddLine(work_, "SMITH");
  EXPECT_EQ(work_.RecordCount(), 3);
  AddLine(work_, "JONES");
  EXPECT_EQ(work_.RecordCount(), 3);
  EXPECT_EQ(Lines(work_), (Lines_{"SMITH#1", "SMITH#4", "SMITH#8"}));

  // Edit the first visible line away from the filter, then delete another.
  work_.First();
  // The edited line is #1; once it is JONES it drops out. The next First lands on #4, which is
  // then deleted, leaving #8.
  work_.Edit();
  work_.FieldByName("Employee ID").SetAsString("JONES");
  work_.Post();
  EXPECT_EQ(work_.RecordCount(), 2);
  work_.First();
  work_.Delete();
  EXPECT_EQ(work_.RecordCount(), 1);
  EXPECT_EQ(Lines(work_), (Lines_{"SMITH#8"}));

  // The unfiltered cursor saw every change.
  EXPECT_EQ(trx_.RecordCount(), 8);
}

TEST_F(FilterTableTest, ChangesThroughAnotherCursorAreSeenAtTheNextPositioning) {
  FilterWork("[Employee ID] = 'SMITH'");
  EXPECT_EQ(work_.RecordCount(), 2);

  // The appended line through trx_ becomes #8; then #1 is edited away from SMITH.
  AddLine(trx_, "SMITH");
  trx_.First();  // line 1, SMITH
  trx_.Edit();
  trx_.FieldByName("Employee ID").SetAsString("JONES");
  trx_.Post();
  EXPECT_EQ(Lines(work_), (Lines_{"SMITH#4", "SMITH#8"}));
  EXPECT_EQ(work_.RecordCount(), 2);

  // Last in record number order is #8, so work_ keeps only #4.
  trx_.Last();
  trx_.Delete();
  EXPECT_EQ(Lines(work_), (Lines_{"SMITH#4"}));
}

TEST_F(FilterTableTest, SettingTheSameTextAgainKeepsTheFilterAndThePosition) {
  FilterWork("[Employee ID] <> ''");
  work_.First();
  work_.Next();
  const std::int32_t recNo = work_.RecNo();
  ASSERT_GT(recNo, 1);
  // The same text is not recompiled, so the position survives.
  work_.SetFilter("[Employee ID] <> ''");
  EXPECT_EQ(work_.RecNo(), recNo);

  // A new text is compiled and the table goes back to its first record.
  work_.SetFilter("[Employee ID] <> 'JONES'");
  // #1 is SMITH and passes <> 'JONES', so the cursor returns to record number 1, and 6 of the 7
  // lines pass.
  EXPECT_EQ(work_.RecNo(), 1);
  EXPECT_EQ(work_.RecordCount(), 6);
}

TEST_F(FilterTableTest, ABadTextFailsAndLeavesThePreviousFilter) {
  FilterWork("[Employee ID] = 'SMITH'");
  // What an employee ID ending in a quote makes of the program's filter.
  try {
    // A doubled quote at the end leaves the string unterminated.
    work_.SetFilter("[Employee ID] = 'SMITH''");
    FAIL() << "no error";
  } catch (const EEngineError& error) {
    EXPECT_EQ(error.Code(), kFilterError);
    EXPECT_NE(std::string(error.what()).find("Missing single quote after 'SMITH''"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(work_.Filter(), "[Employee ID] = 'SMITH'");
  EXPECT_EQ(Lines(work_), (Lines_{"SMITH#1", "SMITH#4"}));

  // An unknown column fails the same way and also leaves the old filter in force.
  EXPECT_THROW(work_.SetFilter("[Employee] = 'SMITH'"), EEngineError);
  EXPECT_EQ(work_.RecordCount(), 2);
}

TEST_F(FilterTableTest, FilterSetBeforeOpeningAppliesOnOpen) {
  work_.Close();
  // Text and Filtered are set while closed, and Open compiles and applies them.
  work_.SetFilter("[Employee ID] = 'JONES'");
  work_.SetFiltered(true);
  work_.Open();
  EXPECT_EQ(Lines(work_), (Lines_{"JONES#3"}));
}

TEST_F(FilterTableTest, NavigationInAnotherIndexPassesOverFilteredEntries) {
  FilterWork("[Employee ID] <> ''");
  // The Employee index orders the lines case-insensitively: JONES first, then SMITH and smith by
  // record number, and SMITHSON last. Prior from the last line therefore lands on smith.
  work_.SetIndexName("Employee");
  EXPECT_EQ(Lines(work_), (Lines_{"JONES#3", "SMITH#1", "SMITH#4", "smith#5", "SMITHSON#7"}));
  work_.Last();
  EXPECT_EQ(work_.FieldByName("Employee ID").AsString(), "SMITHSON");
  work_.Prior();
  EXPECT_EQ(work_.FieldByName("Employee ID").AsString(), "smith");
}

// The "Employee" index (case-insensitive) serves equalities on "Employee
// ID"; whatever it serves must come out exactly as a full scan finds it.
TEST_F(FilterTableTest, IndexEvaluationFindsWhatTheFullScanFinds) {
  // 20 rounds of these 12 ids add 240 lines to the 7 from SetUp. They include case pairs, a prefix
  // (SMI), a literal asterisk and accented byte pairs.
  const char* ids[] = {"SMITH", "Smith",   "SMITHS",    "SMI",       "",       "JONES",
                       "jones", "O'BRIEN", "\xE9t\xE9", "\xC9T\xC9", "SMITH*", "AB"};
  for (int round = 0; round < 20; ++round) {
    for (const char* id : ids) AddLine(trx_, id);
  }
  trx_.First();
  for (int i = 0; i < 30; ++i) {  // leave holes in the slots
    trx_.Next();
    trx_.Next();
    trx_.Delete();
  }

  // The filter text, its options, and the optimize level expected when indexes are in use.
  struct TCase {
    const char* Text;
    TFilterOptions Options;
    TOptimizeLevel Level;
  } cases[] = {
      {"[Employee ID] = 'SMITH'", 0, olFull},
      {"[Employee ID] = 'smith'", foCaseInsensitive, olFull},
      {"[Employee ID] = 'SMI*'", 0, olFull},
      {"[Employee ID] = 'smi*'", foCaseInsensitive, olFull},
      {"[Employee ID] = 'SMITH*'", foNoPartialCompare, olFull},
      {"[Employee ID] = ''", 0, olFull},
      {"[Employee ID] = '\xE9T\xE9'", foCaseInsensitive, olFull},
      {"[Employee ID] LIKE 'jo%'", foCaseInsensitive, olFull},
      {"[Employee ID] = 'A VERY LONG ID THAT NO FIELD HOLDS'", 0, olFull},
      {"[Employee ID] = 'SMITH' AND [Record Number] > 100", 0, olPartial},
      {"[Record Number] < 50 AND [Employee ID] = 'jones'", foCaseInsensitive, olPartial},
      {"[Employee ID] = 'SMITH' OR [Employee ID] = 'JONES'", 0, olNone},
      {"[Employee ID] <> 'SMITH'", 0, olNone},
      {"[Employee ID] > 'O'", 0, olNone},
  };
  for (const TCase& c : cases) {
    std::vector<std::int32_t> found[2];
    // Each case is compiled twice on a fresh TCursorFilters, once with indexes and once without.
    // found is indexed by the bool, and the optimize level is checked only for the indexed run.
    for (bool useIndexes : {true, false}) {
      TCursorFilters filters(work_.Cursor());
      filters.SetUseIndexes(useIndexes);
      const int handle = filters.AddFilter(c.Text, (c.Options & foCaseInsensitive) != 0,
                                           (c.Options & foNoPartialCompare) != 0);
      if (useIndexes) {
        EXPECT_EQ(filters.GetOptimizeLevel(handle), c.Level) << c.Text;
      }
      filters.ActivateFilter(handle);
      // FindNext(0) gives the first visible record number and returns 0 after the last, which ends
      // the walk.
      for (std::int32_t n = filters.VisibleBitmap().FindNext(0); n != 0;
           n = filters.VisibleBitmap().FindNext(n)) {
        found[useIndexes].push_back(n);
      }
      EXPECT_EQ(filters.PassingCount(), static_cast<std::int32_t>(found[useIndexes].size()));
    }
    // Both runs must find the same record numbers, and only the id that no line holds may find
    // nothing.
    EXPECT_EQ(found[true], found[false]) << c.Text;
    EXPECT_EQ(found[false].empty(), std::string(c.Text).find("LONG") != std::string::npos)
        << c.Text;
  }
}

// A cursor's own list of filters, as the engine's cursor interface offers it.
TEST_F(FilterTableTest, CursorFiltersCombineAndCheckTheirHandles) {
  TCursorFilters filters(work_.Cursor());
  // Handles are returned by AddFilter, and nothing filters until a handle is activated.
  const int notBlank = filters.AddFilter("[Employee ID] <> ''", false, false);
  const int smith = filters.AddFilter("[Employee ID] = 'smith'", true, false);
  EXPECT_FALSE(filters.Active());

  filters.ActivateFilter(notBlank);
  EXPECT_EQ(filters.PassingCount(), 5);
  filters.ActivateFilter(smith);
  // Active filters combine by AND: non-blank and case-insensitive smith leave #1, #4 and #5.
  // Passes(5) holds and blank #2 fails.
  EXPECT_EQ(filters.PassingCount(), 3);
  EXPECT_TRUE(filters.Passes(5));
  EXPECT_FALSE(filters.Passes(2));
  filters.DeactivateFilter(notBlank);
  EXPECT_EQ(filters.PassingCount(), 3);
  // Dropping the only active filter leaves none active. The dropped handle, 0 and 999 are all
  // rejected afterwards.
  filters.DropFilter(smith);
  EXPECT_FALSE(filters.Active());
  filters.ActivateFilter(notBlank);
  EXPECT_EQ(filters.PassingCount(), 5);

  for (int handle : {smith, 0, 999}) {
    try {
      filters.ActivateFilter(handle);
      FAIL() << handle;
    } catch (const EEngineError& error) {
      EXPECT_EQ(error.Code(), kInvalidFilterHandle);
      EXPECT_NE(std::string(error.what()).find("Invalid filter handle specified for the table"),
                std::string::npos);
    }
  }

  while (filters.FilterCount() < kMaxFiltersPerCursor) filters.AddFilter("1 = 1", false, false);
  // After the list is filled to kMaxFiltersPerCursor, one more AddFilter must fail with
  // kTooManyFilters, and the message must name this table.
  try {
    filters.AddFilter("1 = 1", false, false);
    FAIL() << "65th filter accepted";
  } catch (const EEngineError& error) {
    EXPECT_EQ(error.Code(), kTooManyFilters);
    EXPECT_NE(std::string(error.what()).find("Too many filters defined for the table '" + name_),
              std::string::npos)
        << error.what();
  }
  // Dropping all filters leaves the list inactive.
  filters.DropAllFilters();
  EXPECT_FALSE(filters.Active());
}

}  // namespace
}  // namespace horvane::engine
