// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The data module: the time card table's life, new lines, the modified flag,
// sums, the employee filter and the stored elapsed time.
#include <gtest/gtest.h>

#include <cmath>

#include "DataFixture.h"
#include "data/EmployeeId.h"
#include "data/TableImageIo.h"
#include "settings/CurrentSettings.h"
#include "time/DurationFormat.h"
#include "time/TimeOfDayMs.h"

namespace horvane::testing {
namespace {

constexpr double kHour = 1.0 / 24;

class DMTest : public TDataFixture {};

TEST_F(DMTest, OpeningTwiceKeepsTheLinesAndReopeningEmptiesAndRenumbers) {
  AddLine("ANN", "08:00", "12:00", 4 * kHour);
  AddLine("ANN", "13:00", "17:00", 4 * kHour);
  dm_.OpenTimeTables();  // the table exists: nothing is created
  EXPECT_EQ(Lines().size(), 2u);

  dm_.CloseTimeTables();
  dm_.OpenTimeTables();
  EXPECT_TRUE(Lines().empty());
  AddLine("BOB", "09:00", "10:00", kHour);
  EXPECT_EQ(Lines(), (std::vector<TLine>{{1, "BOB", "09:00", "10:00", 3600000}}));
}

TEST_F(DMTest, CreatedTableHasTheRestructuredIndexesAndTheNewTableImage) {
  const std::vector<engine::TIndexDef> indexes = dm_.TimeTrx.GetIndexDefs();
  ASSERT_EQ(indexes.size(), 2u);
  EXPECT_EQ(indexes[0].Fields, "Record Number");
  EXPECT_TRUE(indexes[0].Options & engine::ixPrimary);
  EXPECT_EQ(indexes[1].Name, "Employee");
  EXPECT_EQ(indexes[1].Fields, "Employee ID");  // no longer "Employee ID;Record Number"
  EXPECT_TRUE(indexes[1].Options & engine::ixCaseInsensitive);

  std::string image;
  TFileSink sink = [&image](const void* data, std::size_t count) {
    image.append(static_cast<const char*>(data), count);
    return true;
  };
  ASSERT_TRUE(SaveTableImage(dm_.TimeTrx, sink));
  ASSERT_EQ(image.size(), 12288u);
  EXPECT_EQ(image.substr(0, 4), std::string("\x7f\x0f\0\0", 4));  // D = 3,967
}

TEST_F(DMTest, NewLinesTakeTheCurrentEmployeeInBothCursors) {
  state_.CurrentEmployee = "ANN";
  dm_.TimeTrx.Append();
  EXPECT_EQ(dm_.TimeTrxEmployeeID->AsString(), "ANN");
  dm_.TimeTrx.Cancel();

  state_.CurrentEmployee = "";
  dm_.WorkTab.Append();
  EXPECT_EQ(dm_.WorkTabEmployeeID->AsString(), "");
  dm_.WorkTab.Cancel();
}

// The field would keep 25 characters of a longer ID and drop blanks at its
// end: the line would then belong to someone else. Such an ID is refused and
// the new line cancelled; an ID that fits is stored exactly.
TEST_F(DMTest, NewLinesRefuseAnIdTheFieldWouldCutOrTrim) {
  const std::string longest(kMaxEmployeeIdLength, 'W');
  AddLine(longest, "08:00", "09:00", kHour);
  AddLine("\xC9MILE  X", "08:00", "09:00", kHour);
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0].Employee, longest);
  EXPECT_EQ(Lines()[1].Employee, "\xC9MILE  X");

  for (const std::string& id : {longest + "W", std::string("ANN "), std::string(" ANN"),
                                std::string("A\nB"), std::string("A\0B", 3)}) {
    SCOPED_TRACE(id);
    state_.CurrentEmployee = id;
    EXPECT_THROW(dm_.TimeTrx.Append(), std::invalid_argument);
    EXPECT_EQ(dm_.TimeTrx.State(), engine::dsBrowse);
    EXPECT_THROW(dm_.WorkTab.Append(), std::invalid_argument);
    EXPECT_EQ(Lines().size(), 2u);
  }
}

TEST_F(DMTest, ModifiedFollowsEveryChangeOfTimeTrx) {
  EXPECT_FALSE(dm_.Modified);
  dm_.TimeTrx.Append();
  dm_.TimeTrx.Cancel();
  EXPECT_TRUE(dm_.Modified) << "a cancelled insert still counts";

  dm_.CloseTimeTables();
  dm_.OpenTimeTables();
  EXPECT_FALSE(dm_.Modified);
  AddLine("ANN", "08:00", "09:00", kHour);
  dm_.Modified = false;
  dm_.TimeTrx.Edit();
  EXPECT_TRUE(dm_.Modified);
  dm_.TimeTrx.Post();
  dm_.Modified = false;
  dm_.TimeTrx.Delete();
  EXPECT_TRUE(dm_.Modified);
}

TEST_F(DMTest, SumsFollowTheFilterAndLeaveItAsDescribed) {
  AddLine("ANN", "08:00", "12:00", 4 * kHour);
  AddLine("BOB", "08:00", "09:30", 1.5 * kHour);
  AddLine("ANN", "13:00", "14:00", kHour);
  AddLine("", "10:00", "10:15", 0.25 * kHour);

  struct Case {
    std::string filter;
    double hours;
  };
  const Case cases[] = {
      {EmployeeFilterText("ANN"), 5},   {EmployeeFilterText("BOB"), 1.5},
      {EmployeeFilterText("ann"), 0},  // the filter compares case-sensitively
      {EmployeeFilterText("CAROL"), 0}, {std::string(kNoEmployeeFilter), 0.25},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(dm_.SumElapsed(c.filter), c.hours * kHour, 1e-9) << c.filter;
    EXPECT_TRUE(dm_.WorkTab.Filtered());
    EXPECT_EQ(dm_.WorkTab.Filter(), c.filter);
  }
  dm_.SumElapsed(EmployeeFilterText("BOB"));
  EXPECT_NEAR(dm_.SumAllElapsed(), 6.75 * kHour, 1e-9);
  EXPECT_FALSE(dm_.WorkTab.Filtered());
  EXPECT_EQ(dm_.WorkTab.Filter(), EmployeeFilterText("BOB"));

  dm_.CloseTimeTables();
  dm_.OpenTimeTables();
  EXPECT_EQ(dm_.SumAllElapsed(), 0);
}

TEST_F(DMTest, EmployeeFilterTextDoublesQuotes) {
  EXPECT_EQ(EmployeeFilterText("ANN"), "[Employee ID] = 'ANN'");
  EXPECT_EQ(EmployeeFilterText(""), kNoEmployeeFilter);
  EXPECT_EQ(EmployeeFilterText("O'BRIEN"), "[Employee ID] = 'O''BRIEN'");
  EXPECT_EQ(EmployeeFilterText("X'"), "[Employee ID] = 'X'''");
}

// IDs that would change what a plainly concatenated filter does: cut at a
// quote, unreadable with a final quote, a prefix match with a final "*", or
// a second condition.
TEST_F(DMTest, AnIdOnlyEverSelectsItsOwnLines) {
  const std::vector<std::string> ids = {"O", "O'BRIEN", "X'", "X", "A*", "AB", "A' OR 'A'='A", "A"};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    AddLine(ids[i], "08:00", "09:00", static_cast<double>(i + 1) * kHour);
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_NEAR(dm_.SumElapsed(EmployeeFilterText(ids[i])), static_cast<double>(i + 1) * kHour,
                1e-9)
        << ids[i];
    EXPECT_EQ(dm_.WorkTab.RecordCount(), 1) << ids[i];
  }
}

TEST_F(DMTest, AWholeDayLineKeepsItsDayInTheTable) {
  EXPECT_EQ(ElapsedForStorage(0.5), 0.5);
  EXPECT_EQ(ElapsedForStorage(0), 0);
  // 00:00 to 23:58 with 5-minute rounding lasts exactly one day.
  AddLine("ANN", "00:00", "23:58", 1.0);
  EXPECT_EQ(Lines()[0].ElapsedMs, kMillisecondsPerDay - 1);
  const double total = dm_.SumElapsed(EmployeeFilterText("ANN"));
  EXPECT_EQ(FormatDuration(total, false), "24:00");
  EXPECT_EQ(FormatDuration(total, true), "24.00");
}

// Day fractions summed as doubles drift by milliseconds over many lines;
// the stored milliseconds are whole numbers and their sum is exact.
TEST_F(DMTest, TotalsAreTheExactSumOfTheStoredMilliseconds) {
  constexpr int kLines = 100'000;
  constexpr std::int64_t kMs = kMillisecondsPerDay - 1;  // the longest line
  double floating = 0;
  for (int i = 0; i < kLines; ++i) floating += MillisecondsToDayFraction(kMs);
  constexpr std::int64_t exact = kLines * kMs;
  // The size is one where the old way of summing is off.
  ASSERT_NE(std::llround(floating * kMillisecondsPerDay), exact);

  dm_.TimeTrx.DisableControls();
  for (int i = 0; i < kLines; ++i) {
    state_.CurrentEmployee = i % 2 ? "ANN" : "BOB";
    dm_.TimeTrx.Append();
    dm_.TimeTrxElapsed->SetAsDateTime(MillisecondsToDayFraction(kMs));
    dm_.TimeTrx.Post();
  }
  dm_.TimeTrx.EnableControls();
  EXPECT_EQ(dm_.SumAllElapsedMs(), exact);
  EXPECT_EQ(dm_.SumElapsedMs(EmployeeFilterText("ANN")), exact / 2);
  EXPECT_EQ(std::llround(dm_.SumAllElapsed() * kMillisecondsPerDay), exact);
  EXPECT_EQ(FormatDuration(dm_.SumAllElapsed(), false), "2399999:58");
}

TEST_F(DMTest, ElapsedTextFollowsTheResultUnitsOfItsSettings) {
  AddLine("ANN", "08:00", "16:30", 8.5 * kHour);
  // Without settings of its own, the data module shows hours and minutes.
  EXPECT_EQ(dm_.TimeTrxElapsed->DisplayText(), "8:30");
  TCurrentSettings settings;
  dm_.Settings = &settings;
  for (const bool minutes : {true, false}) {
    settings.ResultUnits = minutes;
    const char* expected = minutes ? "8:30" : "8.50";
    EXPECT_EQ(dm_.TimeTrxElapsed->DisplayText(), expected);
    EXPECT_EQ(dm_.TimeTrxElapsed->Text(), expected);
    dm_.WorkTab.First();
    EXPECT_EQ(dm_.WorkTabElapsed->DisplayText(), expected);
  }
  dm_.Settings = nullptr;
  dm_.TimeTrx.Append();
  EXPECT_EQ(dm_.TimeTrxElapsed->DisplayText(), "");
  dm_.TimeTrx.Cancel();
}

}  // namespace
}  // namespace horvane::testing
