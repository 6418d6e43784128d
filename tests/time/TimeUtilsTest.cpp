// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/TimeUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace horvane {
namespace {

// A rounding value of 0 is the no-rounding option, so callers get unrounded reads unless they pass
// one.
TimeSettings Settings(bool minutes, bool clock24, int rounding = 0) {
  TimeSettings settings;
  settings.EntryUnits = minutes;
  settings.Clock24 = clock24;
  settings.Rounding = rounding;
  return settings;
}

// Unlike RoundingTest's Clock, this one counts minutes: (hours * 60 + minutes) / 1440.
double Clock(int hours, int minutes) {
  return (hours * 60 + minutes) / 1440.0;
}

struct NormalizeCase {
  bool minutes;
  bool clock24;
  const char* typed;
  bool valid;
  const char* normal;  // nullptr: the text after a refusal is not pinned
};

void PrintTo(const NormalizeCase& c, std::ostream* os) {
  *os << (c.minutes ? "minutes" : "hundredths") << (c.clock24 ? "/24h" : "/12h") << " \"" << c.typed
      << "\"";
}

class NormalizeTimeTextTest : public testing::TestWithParam<NormalizeCase> {};

// The text is copied because NormalizeTimeText rewrites it in place. The result is always checked,
// but the rewritten text only when the case pins it.
TEST_P(NormalizeTimeTextTest, ChecksAndRewrites) {
  const NormalizeCase& c = GetParam();
  std::string text = c.typed;
  TimeUtils utils(Settings(c.minutes, c.clock24));
  EXPECT_EQ(utils.NormalizeTimeText(text), c.valid);
  if (c.normal != nullptr) {
    EXPECT_EQ(text, c.normal);
  }
}

// The normal form is a two-digit hour, ":" and two-digit minutes, and empty text is accepted as
// 00:00. "123:4" is refused, yet the text is left as "12304", so compaction happens before the
// range check.
INSTANTIATE_TEST_SUITE_P(Minutes24Hour, NormalizeTimeTextTest,
                         testing::Values(NormalizeCase{true, true, "830", true, "08:30"},
                                         NormalizeCase{true, true, "0830", true, "08:30"},
                                         NormalizeCase{true, true, "8:30", true, "08:30"},
                                         NormalizeCase{true, true, "08:30", true, "08:30"},
                                         NormalizeCase{true, true, "8:5", true,
                                                       "08:05"},  // minutes, not tenths
                                         NormalizeCase{true, true, "8:05", true, "08:05"},
                                         NormalizeCase{true, true, "8:005", true, "08:05"},
                                         NormalizeCase{true, true, ":30", true, "00:30"},
                                         NormalizeCase{true, true, "8:", true, "08:00"},
                                         NormalizeCase{true, true, " 8:30\t", true, "08:30"},
                                         NormalizeCase{true, true, "23:59", true, "23:59"},
                                         NormalizeCase{true, true, "0:00", true, "00:00"},
                                         NormalizeCase{true, true, "", true, "00:00"},
                                         NormalizeCase{true, true, "8:60", false, nullptr},
                                         NormalizeCase{true, true, "24:00", false, nullptr},
                                         NormalizeCase{true, true, "12345", false, nullptr},
                                         NormalizeCase{true, true, "123:4", false, "12304"},
                                         NormalizeCase{true, true, "8:3x", false, nullptr},
                                         NormalizeCase{true, true, "x8:30", false, nullptr},
                                         NormalizeCase{true, true, "8.30", false, nullptr}));

// The 12-hour clock takes hours 1 to 12 only, so "0:30" and "13:00" are refused. In "830 AM" the
// space goes and the suffix is appended after the normal form. Empty text is refused here, unlike
// on the 24-hour clock.
INSTANTIATE_TEST_SUITE_P(Minutes12Hour, NormalizeTimeTextTest,
                         testing::Values(NormalizeCase{true, false, "0:30", false, nullptr},
                                         NormalizeCase{true, false, "13:00", false, nullptr},
                                         NormalizeCase{true, false, "12:00AM", true, "12:00AM"},
                                         NormalizeCase{true, false, "8:30PM", true, "08:30PM"},
                                         NormalizeCase{true, false, "830 AM", true, "08:30AM"},
                                         NormalizeCase{true, false, "1:00", true, "01:00"},
                                         NormalizeCase{true, false, "12:59", true, "12:59"},
                                         // The suffix comes back even on a refusal.
                                         NormalizeCase{true, false, "13:00PM", false, "1300PM"},
                                         NormalizeCase{true, false, "", false, nullptr},
                                         // Only upper case marks a suffix.
                                         NormalizeCase{true, false, "8:30pm", false, nullptr}));

// After the point come hundredths of an hour, so 8.60 and 8.99 are valid. A trailing zero is
// dropped ("8.500"), but a third significant digit ("8.505") is refused. ".5" fails on the 12-hour
// clock because hour 0 is out of 1 to 12.
INSTANTIATE_TEST_SUITE_P(Hundredths, NormalizeTimeTextTest,
                         testing::Values(NormalizeCase{false, true, "8.60", true, "08.60"},
                                         NormalizeCase{false, true, "8.99", true, "08.99"},
                                         NormalizeCase{false, true, "17.25", true, "17.25"},
                                         NormalizeCase{false, true, "825", true, "08.25"},
                                         // One digit after the point is tenths:
                                         // half an hour, never three minutes.
                                         NormalizeCase{false, true, "8.5", true, "08.50"},
                                         NormalizeCase{false, true, ".5", true, "00.50"},
                                         NormalizeCase{false, true, "8.05", true, "08.05"},
                                         NormalizeCase{false, true, "8.500", true, "08.50"},
                                         NormalizeCase{false, true, "8.", true, "08.00"},
                                         NormalizeCase{false, true, "8.505", false, nullptr},
                                         NormalizeCase{false, false, "8.5PM", true, "08.50PM"},
                                         NormalizeCase{false, false, ".5", false, nullptr},
                                         NormalizeCase{false, true, "", true, "00.00"},
                                         NormalizeCase{false, true, "8:30", false, nullptr},
                                         NormalizeCase{false, true, "08:30", false, nullptr},
                                         NormalizeCase{false, true, "24.00", false, nullptr},
                                         NormalizeCase{false, false, "8.50AM", true, "08.50AM"},
                                         NormalizeCase{false, false, "0.50", false, nullptr}));

// The cases pin that surrounding whitespace is trimmed and the text is cut at an upper-case
// suffix. "AM" is found before "PM" even when "PM" comes first, so "8:30PMAM" keeps "8:30PM" and
// reports AM.
TEST(TimeUtilsSteps, ExtractAmPmCutsAtTheSuffixAndAmWins) {
  struct Case {
    const char* typed;
    const char* rest;
    std::uint8_t amPm;
  };
  const Case cases[] = {
      {"8:30PM", "8:30", TimeUtils::kPm},         {" 8:30 AM", "8:30", TimeUtils::kAm},
      {"\t8:30\n", "8:30", TimeUtils::kNoSuffix}, {"8:30AMjunk", "8:30", TimeUtils::kAm},
      {"8:30pm", "8:30pm", TimeUtils::kNoSuffix}, {"8:30PMAM", "8:30PM", TimeUtils::kAm},
      {"AM8:30PM", "", TimeUtils::kAm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh TimeUtils per case, since AmPm() reports what the last ExtractAmPm recorded on the
    // object.
    TimeUtils utils(Settings(true, false));
    std::string text = c.typed;
    utils.ExtractAmPm(text);
    EXPECT_EQ(text, c.rest);
    EXPECT_EQ(utils.AmPm(), c.amPm);
  }
}

// The separator is removed and both sides are padded to two digits: ":" becomes "0000", and
// "007:05" loses its extra hour zero to give "0705". A non-digit refuses and leaves the text as it
// was.
TEST(TimeUtilsSteps, CompactTimeDigitsLeavesTextsWithoutSeparatorOrWithNonDigits) {
  TimeUtils utils(Settings(true, true));
  std::string text = "830";
  EXPECT_TRUE(utils.CompactTimeDigits(text));
  EXPECT_EQ(text, "830");
  text = ":";
  EXPECT_TRUE(utils.CompactTimeDigits(text));
  EXPECT_EQ(text, "0000");
  text = "007:05";
  EXPECT_TRUE(utils.CompactTimeDigits(text));
  EXPECT_EQ(text, "0705");
  text = "8:+5";
  EXPECT_FALSE(utils.CompactTimeDigits(text));
  EXPECT_EQ(text, "8:+5");
  // A run of digits far beyond any machine integer must not overflow.
  text = std::string(40, '9') + ":1";
  EXPECT_TRUE(utils.CompactTimeDigits(text));
  // The 40-digit hour is kept as text, and the minute "1" is padded to "01".
  EXPECT_EQ(text, std::string(40, '9') + "01");
}

// The separator is ":" for minute entry and "." for hundredths.
TEST(TimeUtilsSteps, SeparatorFollowsEntryUnits) {
  EXPECT_EQ(TimeUtils(Settings(true, true)).Separator(), ":");
  EXPECT_EQ(TimeUtils(Settings(false, true)).Separator(), ".");
}

struct FractionCase {
  const char* text;
  double expected;
};

void PrintTo(const FractionCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class TimeTextToDayFractionTest : public testing::TestWithParam<FractionCase> {};

TEST_P(TimeTextToDayFractionTest, ReadsTimeOfDay) {
  const FractionCase& c = GetParam();
  // Rounding set but not asked for: the flag alone decides.
  TimeUtils utils(Settings(true, false, 5));
  // A rounding argument of 0 reads the time unrounded even though the settings hold a 15-minute
  // increment.
  EXPECT_NEAR(utils.TimeTextToDayFraction(c.text, 0), c.expected, 1e-12) << c.text;
}

// 12:00AM reads as 0, while 12:00PM and a bare 12:00 read as noon. "08.60" is 8.6 hours, and a
// third field counts seconds: 08:30:30 is 30630 seconds.
INSTANTIATE_TEST_SUITE_P(
    Texts, TimeTextToDayFractionTest,
    testing::Values(FractionCase{"", 0.0}, FractionCase{"08:30", Clock(8, 30)},
                    FractionCase{"23:59", Clock(23, 59)}, FractionCase{"12:00AM", 0.0},
                    FractionCase{"12:30AM", 1.0 / 48}, FractionCase{"12:00PM", 0.5},
                    FractionCase{"12:00", 0.5}, FractionCase{"08:30PM", 20.5 / 24},
                    FractionCase{"11:59PM", Clock(23, 59)}, FractionCase{"08:30AM", Clock(8, 30)},
                    FractionCase{"08.50PM", 20.5 / 24}, FractionCase{"17.25", 17.25 / 24},
                    FractionCase{"08.60", 8.6 / 24}, FractionCase{":30", Clock(0, 30)},
                    FractionCase{"8:", Clock(8, 0)}, FractionCase{"08:30:30", 30630.0 / 86400},
                    // No separator at all reads as 0.
                    FractionCase{"0830", 0.0},
                    // Any "M" but an exact "AM" counts as afternoon.
                    FractionCase{"08:00XM", Clock(20, 0)}, FractionCase{"M", 0.5}));

// Argument 1 rounds 08:08 to 08:15 rather than to a 5-minute mark, so any nonzero argument only
// asks for rounding; the increment comes from the settings.
TEST(TimeTextToDayFraction, RoundsOnlyWhenAskedAndWithTheSettingsIncrement) {
  TimeUtils utils(Settings(true, true, 5));  // 15 minutes
  EXPECT_NEAR(utils.TimeTextToDayFraction("08:07", 5), Clock(8, 0), 1e-12);
  EXPECT_NEAR(utils.TimeTextToDayFraction("08:08", 1), Clock(8, 15), 1e-12);
  EXPECT_DOUBLE_EQ(utils.TimeTextToDayFraction("08:08", 0), Clock(8, 8));
  TimeUtils fiveMinutes(Settings(true, true, 1));
  // Rounding can carry 23:58 to a full day, 1.0, rather than wrapping to 0.
  EXPECT_DOUBLE_EQ(fiveMinutes.TimeTextToDayFraction("23:58", 1), 1.0);
}

// The message quotes the text after some rewriting: "25:00PM" loses its suffix and ":" shows as
// "00:".
TEST(TimeTextToDayFraction, UnreadableTextRaisesTypedErrorNamingIt) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"24:00", "'24:00' is not a valid time"},
      {"8:60", "'8:60' is not a valid time"},
      {"8:3x", "'8:3x' is not a valid time"},
      {"25:00PM", "'25:00' is not a valid time"},
      {"1:2:3:4", "'1:2:3:4' is not a valid time"},
      {":", "'00:' is not a valid time"},
      {"1.2.3", "'1.2.3' is not a valid time"},
      {".", "'.' is not a valid time"},
      // Decimal hours of a second day are refused like 24:00.
      {"99.99", "'99.99' is not a valid time"},
  };
  TimeUtils utils(Settings(true, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Only TimeParseError is caught, so another exception type fails the test; returning normally
    // is reported through ADD_FAILURE.
    try {
      utils.TimeTextToDayFraction(c.text, 0);
      ADD_FAILURE() << "no error";
    } catch (const TimeParseError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(TimeUtilsRoundTrip, EveryNormalFormReadsBackAsTheTimeTyped) {
  // 12-hour clock: each hour 1..12 with and without suffix maps to the time
  // of day a person means.
  for (int hour = 1; hour <= 12; ++hour) {
    // Steps of 7 cover minutes 0 to 56, including single-digit minutes that need padding.
    for (int minute = 0; minute < 60; minute += 7) {
      for (const char* suffix : {"AM", "PM"}) {
        std::string text = std::to_string(hour) + ":" + std::to_string(minute) + suffix;
        SCOPED_TRACE(text);
        TimeUtils utils(Settings(true, false));
        // ASSERT_TRUE returns from the whole test, so the first refusal ends all remaining cases.
        ASSERT_TRUE(utils.NormalizeTimeText(text));
        // hour % 12 maps 12AM to 0 and 12PM to 12: "12:7PM" must read as 12:07.
        const int hour24 = hour % 12 + (suffix[0] == 'P' ? 12 : 0);
        EXPECT_NEAR(utils.TimeTextToDayFraction(text, 0), Clock(hour24, minute), 1e-12);
      }
    }
  }
}

}  // namespace
}  // namespace horvane
