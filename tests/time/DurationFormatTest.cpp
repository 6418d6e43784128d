// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/DurationFormat.h"

#include <gtest/gtest.h>

#include <limits>

#include "time/TimeOfDayMs.h"

namespace horvane {
namespace {

// Durations are fractions of a day, so 8.5 hours is 8.5 / 24.
double Hours(double hours) {
  return hours / 24;
}
// 1440 minutes make a day, so Minutes(90.5) is 90.5 / 1440.
double Minutes(double minutes) {
  return minutes / 1440;
}

// One expected formatting; label names the case in the output.
struct FormatCase {
  double duration;
  bool hundredths;
  const char* text;
  const char* label;
};

// Lets gtest name a failing case by its label.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.label;
}

class FormatDurationTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatDurationTest, Formats) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatDuration(c.duration, c.hundredths), c.text) << c.label;
}

// Minutes mode gives hours:minutes rounded to the nearest minute, with no leading zero hour, no
// digit grouping and no cap at 24. For example, 59 min 59.9 s rounds to 60 minutes and shows
// "1:00", and 90.5 minutes rounds half up to "1:31".
INSTANTIATE_TEST_SUITE_P(
    Minutes, FormatDurationTest,
    testing::Values(FormatCase{Hours(8.5), false, "8:30", "8.5 h"},
                    FormatCase{Hours(0.5), false, ":30", "half an hour"},
                    FormatCase{0, false, ":00", "zero"},
                    FormatCase{Hours(100), false, "100:00", "100 h"},
                    FormatCase{Minutes(1), false, ":01", "1 min"},
                    FormatCase{Minutes(59 + 59.9 / 60), false, "1:00", "59 min 59.9 s"},
                    FormatCase{Minutes(23 * 60 + 59), false, "23:59", "23 h 59 min"},
                    FormatCase{Hours(1234.5), false, "1234:30", "no grouping"},
                    FormatCase{1.0, false, "24:00", "a whole day"},
                    FormatCase{Minutes(90.5), false, "1:31", "half a minute rounds up"}));

// Minutes that round up to 60 carry into the hours instead of showing :60.
INSTANTIATE_TEST_SUITE_P(MinuteCarry, FormatDurationTest,
                         testing::Values(FormatCase{Minutes(59.6), false, "1:00", "59.6 min"},
                                         FormatCase{Minutes(179.6), false, "3:00", "2 h 59.6 min"},
                                         FormatCase{Minutes(599.7), false, "10:00",
                                                    "9 h 59.7 min"}));

// Hundredths mode gives decimal hours to two places, with commas every three digits. One minute is
// 0.0166 hours and shows ".02". 999.999 hours rounds to 1000 and so gains a comma, and 0.004 hours
// shows ".00".
INSTANTIATE_TEST_SUITE_P(
    Hundredths, FormatDurationTest,
    testing::Values(FormatCase{Hours(8.5), true, "8.50", "8.5 h"},
                    FormatCase{Minutes(1), true, ".02", "1 min"},
                    FormatCase{Hours(0.5), true, ".50", "half an hour"},
                    FormatCase{0, true, ".00", "zero"},
                    FormatCase{Hours(1234.5), true, "1,234.50", "one group"},
                    FormatCase{Hours(1234567.5), true, "1,234,567.50", "two groups"},
                    FormatCase{Hours(999.999), true, "1,000.00", "carry into a new group"},
                    FormatCase{Hours(100), true, "100.00", "no group needed"},
                    FormatCase{Hours(8.125), true, "8.13", "half away from zero"},
                    FormatCase{Hours(0.004), true, ".00", "below a hundredth"}));

// Totals that return to zero after deletions keep millisecond crumbs; they
// must not show as "-:00". A real negative keeps its sign.
INSTANTIATE_TEST_SUITE_P(Negative, FormatDurationTest,
                         testing::Values(FormatCase{-1e-9, false, ":00", "crumb, minutes"},
                                         FormatCase{-1e-9, true, ".00", "crumb, hundredths"},
                                         FormatCase{Hours(-2.5), false, "-2:30", "minutes"},
                                         FormatCase{Hours(-0.5), true, "-.50", "hundredths"}));

// NaN and positive infinity give empty text in both modes.
TEST(FormatDuration, NotFiniteGivesEmptyText) {
  for (bool hundredths : {false, true}) {
    EXPECT_EQ(FormatDuration(std::numeric_limits<double>::quiet_NaN(), hundredths), "");
    EXPECT_EQ(FormatDuration(std::numeric_limits<double>::infinity(), hundredths), "");
  }
}

TEST(FormatDuration, HugeValuesFormatWithoutOverflow) {
  // 1e20 hours lies beyond what a 64-bit integer holds (about 9.2e18), yet both modes still give
  // every digit.
  EXPECT_EQ(FormatDuration(Hours(1e20), true), "100,000,000,000,000,000,000.00");
  EXPECT_EQ(FormatDuration(Hours(1e20), false), "100000000000000000000:00");
}

TEST(FormatDuration, SumOfStoredLinesShowsTheMinutesTyped) {
  // Sixty one-minute lines read back from millisecond storage add up to a
  // hair off one hour.
  double total = 0;
  for (int line = 0; line < 60; ++line) {
    total += MillisecondsToDayFraction(DayFractionToMilliseconds(Minutes(1)));
  }
  // The hair off one hour rounds away in both modes.
  EXPECT_EQ(FormatDuration(total, false), "1:00");
  EXPECT_EQ(FormatDuration(total, true), "1.00");
}

}  // namespace
}  // namespace horvane
