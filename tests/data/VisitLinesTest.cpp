// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TDM::VisitLines: which lines, in which order, with which values, and
// WorkTab's view as it was afterwards, however the visit ended.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DataFixture.h"
#include "data/TimeLine.h"
#include "settings/CurrentSettings.h"

namespace horvane::testing {
namespace {

constexpr double kMinute = 1.0 / 1440;

// What WorkTab shows: order and filter.
struct TView {
  std::string IndexName;
  std::string IndexFields;
  std::string Filter;
  bool Filtered = false;
  bool operator==(const TView&) const = default;
};

void PrintTo(const TView& view, std::ostream* os) {
  *os << "index '" << view.IndexName << "' fields '" << view.IndexFields << "' filter '"
      << view.Filter << "' " << (view.Filtered ? "on" : "off");
}

class VisitLinesTest : public TDataFixture {
 protected:
  void SetUp() override {
    TDataFixture::SetUp();
    // Record numbers 1 to 7; IDs that sort differently with and without
    // case, one with a quote, and lines without an employee.
    AddLine("bob", "08:00", "09:00", 60 * kMinute);
    AddLine("ANN", "09:00", "09:30", 30 * kMinute);
    AddLine("", "10:00", "10:15", 15 * kMinute);
    AddLine("O'BRIEN", "11:00", "13:00", 120 * kMinute);
    AddLine("ANN", "13:00", "13:45", 45 * kMinute);
    AddLine("CAROL", "14:00", "14:05", 5 * kMinute);
    AddLine("bob", "15:00", "23:59", 539 * kMinute);
  }

  TView View() {
    return {dm_.WorkTab.IndexName(), dm_.WorkTab.IndexFieldNames(), dm_.WorkTab.Filter(),
            dm_.WorkTab.Filtered()};
  }

  std::vector<std::int32_t> Numbers(const TLineScope& scope) {
    std::vector<std::int32_t> numbers;
    dm_.VisitLines(scope, [&numbers](const TTimeLine& line) {
      numbers.push_back(line.RecordNumber);
      return true;
    });
    return numbers;
  }
};

TEST_F(VisitLinesTest, ScopeSelectsTheLinesAndOrderArrangesThem) {
  using TOrder = TLineScope::TOrder;
  struct TCase {
    std::optional<std::string> employee;
    TOrder order;
    std::vector<std::int32_t> numbers;
  };
  const TCase cases[] = {
      {std::nullopt, TOrder::RecordNumber, {1, 2, 3, 4, 5, 6, 7}},
      // Grouped as the "Employee" index has them: case folded, so "bob"
      // comes between ANN and CAROL.
      {std::nullopt, TOrder::Employee, {3, 2, 5, 1, 7, 6, 4}},
      {"ANN", TOrder::RecordNumber, {2, 5}},
      {"bob", TOrder::Employee, {1, 7}},
      {"O'BRIEN", TOrder::RecordNumber, {4}},
      {"", TOrder::Employee, {3}},
      // The program's employee filter compares exactly.
      {"BOB", TOrder::RecordNumber, {}},
      {"ann", TOrder::Employee, {}},
      {"O'", TOrder::RecordNumber, {}},
      {"NOBODY", TOrder::Employee, {}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Numbers({.Employee = c.employee, .Order = c.order}), c.numbers)
        << (c.employee ? "'" + *c.employee + "'" : "all") << " "
        << (c.order == TOrder::Employee ? "by employee" : "by number");
  }
}

TEST_F(VisitLinesTest, LinesCarryTheStoredValuesAndTheirElapsedMilliseconds) {
  std::vector<TTimeLine> lines;
  dm_.VisitLines(TLineScope::Of("bob"), [&lines](const TTimeLine& line) {
    lines.push_back(line);
    return true;
  });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].RecordNumber, 7);
  EXPECT_EQ(lines[1].Employee, "bob");
  EXPECT_EQ(lines[1].Start, "15:00");
  EXPECT_EQ(lines[1].Stop, "23:59");
  EXPECT_EQ(lines[1].ElapsedMs, 539 * 60000);
  // The elapsed time exactly as the table's field reads it, and shown in
  // the result units it is given.
  EXPECT_EQ(ElapsedDayFraction(lines[1]), 539 * 60000 / 86400000.0);
  TCurrentSettings settings;
  EXPECT_EQ(ElapsedText(lines[1], settings), "8:59");
  settings.ResultUnits = false;
  EXPECT_EQ(ElapsedText(lines[1], settings), "8.98");
}

TEST_F(VisitLinesTest, WorkTabsViewIsAsItWasAfterEveryVisit) {
  // The views the program leaves on WorkTab: its first one, a sum's
  // employee filter, and the employee order with a filter that an older
  // report left behind.
  const auto fresh = [] {};
  const auto afterSum = [this] { dm_.SumElapsedMs(EmployeeFilterText("ANN")); };
  const auto afterReport = [this] {
    dm_.WorkTab.SetIndexName("Employee");
    dm_.WorkTab.SetFilter(EmployeeFilterText("CAROL"));
    dm_.WorkTab.SetFiltered(true);
  };
  const auto filterOff = [this] {
    dm_.WorkTab.SetFilter(EmployeeFilterText("bob"));
    dm_.WorkTab.SetFiltered(false);
  };
  const std::function<void()> setups[] = {fresh, afterSum, afterReport, filterOff};
  const TLineScope scopes[] = {
      TLineScope::All(),
      TLineScope::All(TLineScope::TOrder::Employee),
      TLineScope::Of("ANN"),
      TLineScope::Of("CAROL", TLineScope::TOrder::Employee),
  };
  for (std::size_t s = 0; s < std::size(setups); ++s) {
    for (const TLineScope& scope : scopes) {
      setups[s]();
      const TView before = View();
      const std::int32_t countBefore = dm_.WorkTab.RecordCount();
      Numbers(scope);
      EXPECT_EQ(View(), before) << "view " << s;
      // The filter is in force again, not only named.
      EXPECT_EQ(dm_.WorkTab.RecordCount(), countBefore) << "view " << s;
    }
  }
  // A sum after a visit still counts its own employee's lines.
  afterSum();
  Numbers(TLineScope::All());
  EXPECT_EQ(dm_.SumElapsedMs(EmployeeFilterText("ANN")), 75 * 60000);
  EXPECT_EQ(dm_.SumAllElapsedMs(), 814 * 60000);
}

TEST_F(VisitLinesTest, AVisitStoppedEarlyOrByARaiseLeavesTheViewAsWell) {
  dm_.SumElapsedMs(EmployeeFilterText("ANN"));
  const TView before = View();

  int seen = 0;
  dm_.VisitLines(TLineScope::All(TLineScope::TOrder::Employee),
                 [&seen](const TTimeLine&) { return ++seen < 3; });
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(View(), before);

  seen = 0;
  EXPECT_THROW(dm_.VisitLines(TLineScope::Of("bob"),
                              [&seen](const TTimeLine&) -> bool {
                                ++seen;
                                throw std::runtime_error("the sink failed");
                              }),
               std::runtime_error);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(View(), before);
  EXPECT_EQ(dm_.WorkTab.RecordCount(), 2);
}

TEST_F(VisitLinesTest, LinesPostedThroughTimeTrxAreSeenAtOnce) {
  EXPECT_EQ(Numbers(TLineScope::Of("DAN")), std::vector<std::int32_t>{});
  AddLine("DAN", "06:00", "07:00", 60 * kMinute);
  EXPECT_EQ(Numbers(TLineScope::Of("DAN")), std::vector<std::int32_t>{8});
  EXPECT_EQ(Numbers(TLineScope::All()).size(), 8u);
  dm_.TimeTrx.Last();
  dm_.TimeTrx.Delete();
  EXPECT_EQ(Numbers(TLineScope::All(TLineScope::TOrder::Employee)).size(), 7u);
}

}  // namespace
}  // namespace horvane::testing
