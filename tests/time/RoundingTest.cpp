// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/Rounding.h"

#include <gtest/gtest.h>

namespace horvane {
namespace {

// One second as a fraction of a day of 86400 seconds.
constexpr double kSecond = 1.0 / 86400;

// Converts a clock time to a day fraction: Clock(8, 30) is 30600 / 86400, about 0.354.
double Clock(int hours, int minutes, int seconds = 0) {
  return ((hours * 60 + minutes) * 60 + seconds) / 86400.0;
}

// Rounding may land a few bits off an increment; both denote the same time.
constexpr double kSameTime = 1e-9;

// `option` is a rounding option index, not minutes; IncrementsByOption maps option 5 to 15 minutes
// and option 1 to 5 minutes.
struct RoundCase {
  int option;
  double time;
  double expected;
  const char* label;
};

// Prints only the label, which already names the increment and the time.
void PrintTo(const RoundCase& c, std::ostream* os) {
  *os << c.label;
}

class RoundTimeTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundTimeTest, RoundsToIncrement) {
  const RoundCase& c = GetParam();
  // A near comparison, because the rounded value may sit a few bits off the exact increment.
  EXPECT_NEAR(RoundTime(c.time, c.option), c.expected, kSameTime) << c.label;
}

// 8:07 is 7 minutes past a 15-minute mark and rounds down, while 8:08 rounds up. 23:58 with 5
// minutes rounds to 1.0, a whole day, and does not wrap to 0.
INSTANTIATE_TEST_SUITE_P(
    WholeMinutes, RoundTimeTest,
    testing::Values(RoundCase{5, Clock(8, 7), Clock(8, 0), "15 min: 8:07 down"},
                    RoundCase{5, Clock(8, 8), Clock(8, 15), "15 min: 8:08 up"},
                    RoundCase{5, Clock(8, 52), Clock(8, 45), "15 min: 8:52 down"},
                    RoundCase{5, Clock(8, 53), Clock(9, 0), "15 min: 8:53 up"},
                    RoundCase{5, Clock(8, 15), Clock(8, 15), "15 min: on the increment"},
                    RoundCase{3, Clock(8, 5), Clock(8, 10), "10 min: exact half up"},
                    RoundCase{3, Clock(8, 4), Clock(8, 0), "10 min: 8:04 down"},
                    RoundCase{2, Clock(8, 2), Clock(8, 0), "6 min: 8:02 down"},
                    RoundCase{2, Clock(8, 3), Clock(8, 6), "6 min: 8:03 up"},
                    RoundCase{1, Clock(8, 2), Clock(8, 0), "5 min: 8:02 down"},
                    RoundCase{1, Clock(8, 3), Clock(8, 5), "5 min: 8:03 up"},
                    RoundCase{1, Clock(23, 58), 1.0, "5 min: 23:58 to midnight"},
                    RoundCase{4, Clock(8, 5), Clock(8, 0), "12 min: 8:05 down"},
                    RoundCase{4, Clock(8, 6), Clock(8, 12), "12 min: 8:06 up"},
                    RoundCase{6, Clock(8, 9), Clock(8, 0), "20 min: 8:09 down"},
                    RoundCase{6, Clock(8, 10), Clock(8, 20), "20 min: 8:10 up"},
                    RoundCase{7, Clock(8, 14), Clock(8, 0), "30 min: 8:14 down"},
                    RoundCase{7, Clock(8, 15), Clock(8, 30), "30 min: 8:15 up"},
                    RoundCase{8, Clock(8, 29), Clock(8, 0), "60 min: 8:29 down"},
                    RoundCase{8, Clock(8, 30), Clock(9, 0), "60 min: 8:30 up"},
                    RoundCase{8, 0.0, 0.0, "60 min: midnight stays"}));

// Hundredths entries move in steps of 36 seconds; the allowance of just
// under 30 seconds tips some of them up earlier than half the increment.
INSTANTIATE_TEST_SUITE_P(Hundredths, RoundTimeTest,
                         testing::Values(RoundCase{2, 8.04 / 24, 8.0 / 24, "6 min: 8.04 down"},
                                         RoundCase{2, 8.05 / 24, 8.1 / 24, "6 min: 8.05 up"},
                                         RoundCase{5, 8.11 / 24, 8.0 / 24, "15 min: 8.11 down"},
                                         RoundCase{5, 8.12 / 24, 8.25 / 24,
                                                   "15 min: 8.12 already up"}));

// The allowance is a hair under 30 seconds and the comparison strict, so
// with 15 minutes 7:00 past rounds down but one second more rounds up.
INSTANTIATE_TEST_SUITE_P(
    Allowance, RoundTimeTest,
    testing::Values(RoundCase{5, Clock(8, 7, 0), Clock(8, 0), "15 min: 8:07:00 down"},
                    RoundCase{5, Clock(8, 7, 1), Clock(8, 15), "15 min: 8:07:01 up"},
                    RoundCase{1, Clock(8, 2, 0) + 0.001 * kSecond, Clock(8, 5),
                              "5 min: 2 min and a millisecond up"}));

// Options outside 1..8 leave the time untouched and report 0 minutes. The lowest int is written as
// -2147483647 - 1 because the literal 2147483648 would not have type int.
TEST(RoundTime, NoRoundingOptionsReturnTheTimeUnchanged) {
  const double time = Clock(8, 7, 13);
  for (int option : {0, -1, 9, 100, -2147483647 - 1}) {
    // The comparison is exact: an option without rounding must return the very same double.
    EXPECT_EQ(RoundTime(time, option), time) << option;
    EXPECT_EQ(RoundingMinutes(option), 0) << option;
  }
}

TEST(RoundTime, IncrementsByOption) {
  // Index 0 means no rounding; indices 1 to 8 give increments from 5 to 60 minutes.
  const int expected[kRoundingOptionCount] = {0, 5, 6, 10, 12, 15, 20, 30, 60};
  for (int option = 0; option < kRoundingOptionCount; ++option) {
    EXPECT_EQ(RoundingMinutes(option), expected[option]) << option;
  }
}

}  // namespace
}  // namespace horvane
