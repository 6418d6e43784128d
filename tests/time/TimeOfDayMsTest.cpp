// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/TimeOfDayMs.h"

#include <gtest/gtest.h>

#include <limits>

namespace horvane {
namespace {

// Stored values are milliseconds within [0, 86400000): the whole days are dropped, so 1.25 gives
// 21600000, six hours. Rounding to the nearest millisecond can reach 86400000, which wraps to 0.
TEST(DayFractionToMilliseconds, StoresTimesOfDay) {
  struct Case {
    double value;
    std::int32_t milliseconds;
  };
  const Case cases[] = {
      {0.0, 0},
      {8.5 / 24, 30600000},
      {0.5, 43200000},
      {86399999.0 / 86400000, 86399999},
      {86399999.4 / 86400000, 86399999},
      // Rounds to a whole day: the day is dropped.
      {86399999.6 / 86400000, 0},
      {1.0, 0},
      {1.25, 21600000},
      // Negative values land inside the day too.
      {-1.0 / 86400000, 86399999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayFractionToMilliseconds(c.value), c.milliseconds) << c.value;
  }
}

// minute / 1440 times 86400000 must land exactly on minute * 60000, with no off-by-one from
// floating point.
TEST(DayFractionToMilliseconds, EveryMinuteOfTheDayIsExact) {
  for (int minute = 0; minute < 1440; ++minute) {
    EXPECT_EQ(DayFractionToMilliseconds(minute / 1440.0), minute * 60000) << minute;
  }
}

// Only the range is checked here: NaN, infinity and magnitudes far beyond any integer must still
// give a time of day.
TEST(DayFractionToMilliseconds, ValuesBeyondAnyIntegerStayInRange) {
  for (double value :
       {1e300, -1e300, -1.5e305, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    const std::int32_t milliseconds = DayFractionToMilliseconds(value);
    EXPECT_GE(milliseconds, 0) << value;
    EXPECT_LT(milliseconds, kMillisecondsPerDay) << value;
  }
}

// The reverse conversion: 43200000 ms is half of 86400000 and reads back as 0.5.
TEST(MillisecondsToDayFraction, ReadsBackStoredValue) {
  EXPECT_DOUBLE_EQ(MillisecondsToDayFraction(43200000), 0.5);
  EXPECT_DOUBLE_EQ(MillisecondsToDayFraction(30600000), 8.5 / 24);
  EXPECT_EQ(MillisecondsToDayFraction(0), 0.0);
}

}  // namespace
}  // namespace horvane
