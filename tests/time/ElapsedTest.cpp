// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/Elapsed.h"

#include <gtest/gtest.h>

#include "time/TimeUtils.h"

namespace horvane {
namespace {

// One line's start and stop texts, the clock and rounding to read them with, and the expected
// hours.
struct LineCase {
  bool clock24;
  int rounding;
  const char* start;
  const char* stop;
  double hours;
};

// Names the case by its clock, rounding and times.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << (c.clock24 ? "24h" : "12h") << " rounding " << c.rounding << " " << c.start << "-"
      << c.stop;
}

class LineElapsedTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineElapsedTest, GivesDuration) {
  const LineCase& c = GetParam();
  TimeSettings settings;
  settings.Clock24 = c.clock24;
  settings.Rounding = c.rounding;
  // Elapsed time comes back as a day fraction; multiplying by 24 gives hours, compared within
  // 1e-9.
  EXPECT_NEAR(LineElapsed(c.start, c.stop, settings) * 24, c.hours, 1e-9);
}

// On the 24-hour clock a stop before the start runs past midnight, and equal times give 0, not a
// whole day. Nothing folds, so 08:00 to 21:00 stays 13 hours. With rounding, both times are
// rounded before the difference, so 8 h 46 min becomes 9 h. A dot separates as a colon does, and
// an empty start counts as midnight.
INSTANTIATE_TEST_SUITE_P(
    Clock24, LineElapsedTest,
    testing::Values(LineCase{true, 5, "08:07", "16:53", 9},  // both rounded first
                    LineCase{true, 0, "08:07", "16:53", 8 + 46 / 60.0},
                    LineCase{true, 0, "22:00", "06:00", 8},   // overnight
                    LineCase{true, 0, "06:00", "06:00", 0},   // never a whole day
                    LineCase{true, 0, "08:00", "21:00", 13},  // no fold on this clock
                    LineCase{true, 1, "00:00", "23:58", 24},  // rounded up to midnight
                    LineCase{true, 0, "08.00", "16.50", 8.5}, LineCase{true, 0, "", "08:00", 8}));

// On the 12-hour clock, a stop without a suffix folds back by twelve hours when more than half a
// day would pass. So 08:00 to 05:00 is 9 hours, not 21, and 08:00 to 07:00 is 11, not 23.
INSTANTIATE_TEST_SUITE_P(Clock12, LineElapsedTest,
                         testing::Values(LineCase{false, 0, "08:00", "08:00", 0},
                                         LineCase{false, 0, "12:00", "01:00", 1},
                                         LineCase{false, 0, "08:00", "05:00", 9},
                                         LineCase{false, 0, "08:00", "07:00", 11},
                                         // A suffix on the stop time turns the fold off.
                                         LineCase{false, 0, "08:00", "09:00PM", 13},
                                         LineCase{false, 0, "08:00AM", "05:00PM", 9},
                                         LineCase{false, 0, "08:00PM", "04:00AM", 8},
                                         // A suffix on the start time alone does not.
                                         LineCase{false, 0, "08:00AM", "09:00", 1}));

// Exactly half a day is kept: 0.25 to 0.75 gives 0.5. With folding on, 0.25 to 0.875 is 0.625 and
// loses half a day to 0.125. With folding off, 0.75 to 0.25 wraps past midnight to 0.5.
TEST(ElapsedFromDayFractions, FoldsOnlyBeyondHalfADay) {
  EXPECT_DOUBLE_EQ(ElapsedFromDayFractions(0.25, 0.75, true), 0.5);
  EXPECT_DOUBLE_EQ(ElapsedFromDayFractions(0.25, 0.875, true), 0.125);
  EXPECT_DOUBLE_EQ(ElapsedFromDayFractions(0.25, 0.875, false), 0.625);
  EXPECT_DOUBLE_EQ(ElapsedFromDayFractions(0.75, 0.25, false), 0.5);
}

// On the 24-hour clock, a start of 24:00 and a stop with 75 minutes both throw TimeParseError.
TEST(LineElapsed, UnreadableStartTextRaises) {
  TimeSettings settings;
  settings.Clock24 = true;
  EXPECT_THROW(LineElapsed("24:00", "08:00", settings), TimeParseError);
  EXPECT_THROW(LineElapsed("08:00", "8:75", settings), TimeParseError);
}

}  // namespace
}  // namespace horvane
