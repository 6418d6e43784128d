// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The data module's sums read the record slots in bulk while nothing watches
// WorkTab, and walk WorkTab line by line while something does. Both ways
// must give the same totals and leave WorkTab in the same place, filter and
// state, whatever the lines: deleted ones, IDs that differ only in case,
// filters that match nothing, one line or every line, values outside the
// day, and a table changed through TimeTrx between two sums.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "DataFixture.h"
#include "time/TimeOfDayMs.h"

namespace horvane::testing {
namespace {

using engine::TDataEvent;
using engine::TEngineTable;

// Watching WorkTab makes the data module walk it, as it always did.
class TWatcher final : public engine::TDataSetObserver {
 public:
  void DataSetEvent(TEngineTable&, TDataEvent) override {}
};

// What a sum answers and what it leaves WorkTab showing.
struct TSumOutcome {
  std::int64_t Ms = 0;
  bool Bof = false;
  bool Eof = false;
  bool Empty = false;
  std::int32_t RecNo = 0;
  std::int32_t RecordCount = 0;
  engine::TBookmark Bookmark;
  std::int32_t RecordNumber = 0;
  std::string Employee;
  bool Filtered = false;
  std::string Filter;

  bool operator==(const TSumOutcome&) const = default;
};

void PrintTo(const TSumOutcome& o, std::ostream* os) {
  *os << "{ms " << o.Ms << ", bof " << o.Bof << ", eof " << o.Eof << ", empty " << o.Empty
      << ", recNo " << o.RecNo << ", count " << o.RecordCount << ", line " << o.RecordNumber
      << " '" << o.Employee << "', filtered " << o.Filtered << " \"" << o.Filter << "\"}";
}

class DMSumPathsTest : public TDataFixture {
 protected:
  // The lines every case runs on: three IDs equal but for case (also an
  // accented letter, which the index folds by the Windows-1252 rule and the
  // filter does not), lines without an employee, and deleted lines between.
  void AddMixedLines() {
    const char* ids[] = {"ANN", "ann", "Ann", "BOB", "", "\xC9MILE", "\xE9MILE", "ANN", "BOB", ""};
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 10; ++i) {
        AddLine(ids[i], "08:00", "09:00", (i + 1 + round * 10) / 96.0);
      }
    }
    // Every fourth line goes: their slots stay behind, deleted.
    for (std::int32_t number = 4; number <= 30; number += 4) DeleteLine(number);
  }

  void DeleteLine(std::int32_t number) {
    for (dm_.TimeTrx.First(); !dm_.TimeTrx.Eof(); dm_.TimeTrx.Next()) {
      if (dm_.TimeTrxRecordNumber->AsInteger() == number) {
        dm_.TimeTrx.Delete();
        return;
      }
    }
    FAIL() << "no line " << number;
  }

  TSumOutcome Outcome(std::int64_t ms) {
    TEngineTable& work = dm_.WorkTab;
    TSumOutcome o;
    o.Ms = ms;
    o.Bof = work.Bof();
    o.Eof = work.Eof();
    o.Empty = work.IsEmpty();
    o.RecNo = work.RecNo();
    o.RecordCount = work.RecordCount();
    o.Bookmark = work.GetBookmark();
    o.RecordNumber = dm_.WorkTabRecordNumber->AsInteger();
    o.Employee = dm_.WorkTabEmployeeID->AsString();
    o.Filtered = work.Filtered();
    o.Filter = work.Filter();
    return o;
  }

  // The sum through the bulk read, then the same through the walk.
  std::pair<TSumOutcome, TSumOutcome> BothWays(const std::function<std::int64_t()>& sum) {
    const TSumOutcome bulk = Outcome(sum());
    TWatcher watcher;
    dm_.WorkTab.AddObserver(&watcher);
    const TSumOutcome walked = Outcome(sum());
    dm_.WorkTab.RemoveObserver(&watcher);
    return {bulk, walked};
  }

  void ExpectSameBothWays(const std::string& filter, std::int64_t expectedMs) {
    SCOPED_TRACE(filter);
    const auto [bulk, walked] = BothWays([&] { return dm_.SumElapsedMs(filter); });
    EXPECT_EQ(bulk, walked);
    EXPECT_EQ(bulk.Ms, expectedMs);
    EXPECT_TRUE(bulk.Filtered);
    EXPECT_EQ(bulk.Filter, filter);
    // Asked again, with the filter already in force.
    EXPECT_EQ(Outcome(dm_.SumElapsedMs(filter)), walked);
  }

  // The expected sum from the lines themselves.
  std::int64_t SumOf(const std::function<bool(const TLine&)>& wanted) {
    std::int64_t sum = 0;
    for (const TLine& line : Lines()) {
      if (wanted(line)) sum += line.ElapsedMs;
    }
    return sum;
  }

  std::int64_t SumOfEmployee(const std::string& id) {
    return SumOf([&](const TLine& line) { return line.Employee == id; });
  }
};

TEST_F(DMSumPathsTest, EmployeeSumsAgreeInBothOrdersOfWorkTab) {
  AddMixedLines();
  for (const char* index : {"", "Employee"}) {
    SCOPED_TRACE(index);
    // The report leaves WorkTab on the "Employee" index; the last line of a
    // walk then is another one.
    dm_.WorkTab.SetIndexName(index);
    for (const std::string id : {"ANN", "ann", "Ann", "BOB", "", "\xC9MILE", "\xE9MILE",
                                 "\xC9mile", "CAROL"}) {
      ExpectSameBothWays(EmployeeFilterText(id), SumOfEmployee(id));
    }
  }
}

TEST_F(DMSumPathsTest, FiltersOfNoLineOneLineAndEveryLine) {
  AddLine("ANN", "08:00", "09:00", 1 / 24.0);
  AddLine("BOB", "09:00", "11:00", 2 / 24.0);
  AddLine("BOB", "11:00", "14:00", 3 / 24.0);
  struct Case {
    std::string filter;
    std::int64_t ms;
  };
  const Case cases[] = {
      {EmployeeFilterText("NOBODY"), 0},  // empty view
      {EmployeeFilterText("ANN"), 3600000},  // one line: Bof stays set
      {EmployeeFilterText("BOB"), 5 * 3600000},
      {"[Employee ID] <> 'X'", 6 * 3600000},  // every line, no index helps
      {"", 6 * 3600000},                      // no filter at all
  };
  for (const Case& c : cases) ExpectSameBothWays(c.filter, c.ms);

  const auto [bulk, walked] = BothWays([&] { return dm_.SumAllElapsedMs(); });
  EXPECT_EQ(bulk, walked);
  EXPECT_EQ(bulk.Ms, 6 * 3600000);
  EXPECT_FALSE(bulk.Filtered);
}

TEST_F(DMSumPathsTest, EmptyTableSumsToZeroBothWays) {
  const auto [all, allWalked] = BothWays([&] { return dm_.SumAllElapsedMs(); });
  EXPECT_EQ(all, allWalked);
  EXPECT_EQ(all.Ms, 0);
  EXPECT_TRUE(all.Empty && all.Bof && all.Eof);
  ExpectSameBothWays(EmployeeFilterText("ANN"), 0);
}

// The sum over every line reads the slots in batches; enough lines for
// several batches, with deleted slots among them, a filter that lets many
// lines pass and one that lets few pass.
TEST_F(DMSumPathsTest, LargeTablesAgreeBatchByBatch) {
  dm_.TimeTrx.DisableControls();
  for (int i = 0; i < 2600; ++i) {
    state_.CurrentEmployee = i % 3 == 0 ? "MANY" : (i % 500 == 7 ? "FEW" : "OTHER");
    dm_.TimeTrx.Append();
    dm_.TimeTrxElapsed->SetAsDateTime(MillisecondsToDayFraction(60000 + i));
    dm_.TimeTrx.Post();
  }
  dm_.TimeTrx.EnableControls();
  for (std::int32_t number = 1000; number <= 1100; ++number) DeleteLine(number);

  const auto [all, allWalked] = BothWays([&] { return dm_.SumAllElapsedMs(); });
  EXPECT_EQ(all, allWalked);
  EXPECT_EQ(all.Ms, SumOf([](const TLine&) { return true; }));
  for (const std::string id : {"MANY", "FEW", "OTHER"}) {
    ExpectSameBothWays(EmployeeFilterText(id), SumOfEmployee(id));
  }
}

// Any stored value, inside the day or not, adds what the walk's day
// fraction made of it.
TEST_F(DMSumPathsTest, StoredValuesOutsideTheDayAddWhatTheWalkAdded) {
  const std::int64_t day = kMillisecondsPerDay;
  const std::int64_t values[] = {0,        1,        day - 1,  day,      day + 1,   2 * day + 5,
                                 -1,       -day,     -day - 1, INT32_MIN, INT32_MAX, 123456789};
  for (const std::int64_t v : values) {
    EXPECT_EQ(ElapsedMsOfStored(v),
              DayFractionToMilliseconds(MillisecondsToDayFraction(static_cast<std::int32_t>(v))))
        << v;
  }
  for (const std::int64_t v : values) {
    state_.CurrentEmployee = "ANN";
    dm_.TimeTrx.Append();
    dm_.TimeTrxElapsed->SetAsLargeInt(v);
    dm_.TimeTrx.Post();
  }
  AddLine("ANN", "", "", 0);
  dm_.TimeTrx.Last();
  dm_.TimeTrx.Edit();
  dm_.TimeTrxElapsed->Clear();  // a null elapsed time adds nothing
  dm_.TimeTrx.Post();

  const auto [all, allWalked] = BothWays([&] { return dm_.SumAllElapsedMs(); });
  EXPECT_EQ(all, allWalked);
  ExpectSameBothWays(EmployeeFilterText("ANN"), allWalked.Ms);
}

// The filter stays in force between sums of the same employee; lines
// posted, changed and deleted through the other cursor in between must
// count at the next sum.
TEST_F(DMSumPathsTest, ChangesThroughTimeTrxCountAtTheNextSum) {
  AddMixedLines();
  const std::string ann = EmployeeFilterText("ANN");
  ExpectSameBothWays(ann, SumOfEmployee("ANN"));

  const std::function<void()> changes[] = {
      [&] { AddLine("ANN", "10:00", "11:00", 1 / 24.0); },
      [&] { AddLine("ann", "10:00", "11:00", 1 / 24.0); },
      [&] {
        dm_.TimeTrx.First();
        dm_.TimeTrx.Edit();
        dm_.TimeTrxElapsed->SetAsDateTime(5 / 24.0);
        dm_.TimeTrx.Post();
      },
      [&] {
        dm_.TimeTrx.First();
        dm_.TimeTrx.Edit();
        dm_.TimeTrxEmployeeID->SetAsString("BOB");  // leaves ANN's lines
        dm_.TimeTrx.Post();
      },
      [&] {
        dm_.TimeTrx.Last();
        dm_.TimeTrx.Delete();
      },
      [&] {
        dm_.CloseTimeTables();
        dm_.OpenTimeTables();
        AddLine("ANN", "10:00", "11:00", 1 / 24.0);
      },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    const TSumOutcome bulk = Outcome(dm_.SumElapsedMs(ann));
    EXPECT_EQ(bulk.Ms, SumOfEmployee("ANN"));
    ExpectSameBothWays(ann, bulk.Ms);
    EXPECT_EQ(Outcome(dm_.SumElapsedMs(ann)), bulk);
  }
}

}  // namespace
}  // namespace horvane::testing
