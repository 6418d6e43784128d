// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/EntryMask.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "time/TimeUtils.h"

namespace horvane {
namespace {

// One parameterized case: the picture to build a PictureMask from, the text typed so far, and the
// verdict Match must give for it.
struct MaskCase {
  std::string_view mask;
  const char* text;
  MaskMatch expected;
};

// Found by gtest through argument-dependent lookup, so a failing case is named by its mask and
// quoted text rather than by a dump of the struct's bytes.
void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.mask << " \"" << c.text << "\"";
}

class PictureMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(PictureMaskTest, Matches) {
  const MaskCase& c = GetParam();
  // Each case builds its own PictureMask from the picture, so parsing is exercised along with
  // matching.
  EXPECT_EQ(PictureMask(c.mask).Match(c.text), c.expected);
}

// Short aliases keep the case tables below compact.
constexpr MaskMatch kNone = MaskMatch::kNone;
constexpr MaskMatch kPrefix = MaskMatch::kPrefix;
constexpr MaskMatch kComplete = MaskMatch::kComplete;

// "830" completes through the one-digit hour with no colon, while "8:" is only a prefix because a
// path through the mask used the whole text. "12345" fails because the mask holds at most four
// digits, and ":30" fails because the first node needs a digit.
INSTANTIATE_TEST_SUITE_P(
    Minutes24, PictureMaskTest,
    testing::Values(
        MaskCase{kMinutes24Mask, "830", kComplete}, MaskCase{kMinutes24Mask, "0830", kComplete},
        MaskCase{kMinutes24Mask, "8:30", kComplete}, MaskCase{kMinutes24Mask, "08:30", kComplete},
        MaskCase{kMinutes24Mask, "", kPrefix}, MaskCase{kMinutes24Mask, "8", kPrefix},
        MaskCase{kMinutes24Mask, "8:", kPrefix}, MaskCase{kMinutes24Mask, "08:3", kPrefix},
        MaskCase{kMinutes24Mask, "12345", kNone}, MaskCase{kMinutes24Mask, "830:", kNone},
        MaskCase{kMinutes24Mask, "8:300", kNone}, MaskCase{kMinutes24Mask, "08:30AM", kNone},
        MaskCase{kMinutes24Mask, ":30", kNone}, MaskCase{kMinutes24Mask, "a", kNone}));

// "830A" is a prefix because the "A" can still grow into "AM". "0830M" fails because no branch has
// an "M" right after the digits, and "8:30am" fails because the literals are upper case.
INSTANTIATE_TEST_SUITE_P(Minutes12, PictureMaskTest,
                         testing::Values(MaskCase{kMinutes12Mask, "0830AM", kComplete},
                                         MaskCase{kMinutes12Mask, "830PM", kComplete},
                                         MaskCase{kMinutes12Mask, "8:30", kComplete},
                                         MaskCase{kMinutes12Mask, "12:00AM", kComplete},
                                         MaskCase{kMinutes12Mask, "830A", kPrefix},
                                         MaskCase{kMinutes12Mask, "8:30P", kPrefix},
                                         MaskCase{kMinutes12Mask, "08:3", kPrefix},
                                         MaskCase{kMinutes12Mask, "0830AMX", kNone},
                                         MaskCase{kMinutes12Mask, "0830M", kNone},
                                         MaskCase{kMinutes12Mask, "8:30am", kNone},
                                         MaskCase{kMinutes12Mask, "08.30", kNone}));

// The hundredths masks use "." where the minutes masks use ":", so each separator is refused by
// the other unit's mask.
INSTANTIATE_TEST_SUITE_P(Hundredths, PictureMaskTest,
                         testing::Values(MaskCase{kHundredths24Mask, "8.30", kComplete},
                                         MaskCase{kHundredths24Mask, "8:30", kNone},
                                         MaskCase{kHundredths12Mask, "08.50AM", kComplete},
                                         MaskCase{kHundredths12Mask, "08:50", kNone}));

// The matcher is not tied to the four masks: nesting and literals anywhere.
INSTANTIATE_TEST_SUITE_P(
    Nested, PictureMaskTest,
    testing::Values(MaskCase{"{A[B],C}D", "AD", kComplete}, MaskCase{"{A[B],C}D", "ABD", kComplete},
                    MaskCase{"{A[B],C}D", "CD", kComplete}, MaskCase{"{A[B],C}D", "AB", kPrefix},
                    MaskCase{"{A[B],C}D", "BD", kNone}, MaskCase{"[#]", "", kComplete},
                    MaskCase{"#,#", "1,2", kComplete}));

// A stray closer leaves the top-level parse short of the end, and an unclosed opener runs into the
// end inside its group. In "{[#}]" the "}" stops the optional part where its "]" is required, so
// both kinds of error throw std::invalid_argument.
TEST(PictureMask, RefusesUnbalancedPictures) {
  for (const char* picture : {"[#", "{#,#", "#]", "}", "{[#}]", "{#"}) {
    EXPECT_THROW(PictureMask{picture}, std::invalid_argument) << picture;
  }
}

// The pictures are pinned as exact strings: entry units choose ":" or ".", and the clock chooses a
// single optional pattern or four digit shapes with an optional AM/PM.
TEST(EntryMaskFor, PicksMaskByUnitsAndClock) {
  EXPECT_EQ(EntryMaskFor(true, true), "#[#][:]##");
  EXPECT_EQ(EntryMaskFor(true, false), "{####,#:##,##:##,###}[{AM,PM}]");
  EXPECT_EQ(EntryMaskFor(false, true), "#[#][.]##");
  EXPECT_EQ(EntryMaskFor(false, false), "{####,#.##,##.##,###}[{AM,PM}]");
}

// What the time check accepts and writes back must also be a complete entry
// of the mask in force, or the edit could not show it.
TEST(EntryMaskFor, EveryNormalFormCompletesItsMask) {
  // This cross-checks TimeUtils against the mask for all four combinations of units and clock.
  for (bool minutes : {true, false}) {
    for (bool clock24 : {true, false}) {
      TimeSettings settings;
      settings.EntryUnits = minutes;
      settings.Clock24 = clock24;
      const PictureMask mask(EntryMaskFor(minutes, clock24));
      for (int hour = 0; hour < 24; ++hour) {
        for (int part = 0; part < 100; part += 3) {
          // Hour 8 with part 30 gives "830" (or "830PM"), and hour 0 with part 5 gives "5". Steps
          // of 3 up to 99 produce parts both below and above 60.
          std::string text = std::to_string(hour * 100 + part) + (clock24 ? "" : "PM");
          // Only texts that NormalizeTimeText accepts are checked; it rewrites them in place, and
          // that rewritten text must be a complete entry.
          if (!TimeUtils(settings).NormalizeTimeText(text)) continue;
          EXPECT_EQ(mask.Match(text), kComplete) << text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace horvane
