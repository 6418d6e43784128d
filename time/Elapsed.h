// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The elapsed time of one time line.
#pragma once

#include <string>

#include "time/TimeSettings.h"

namespace horvane {

// stop - start, with a day added when the shift passed midnight. With
// `foldTwelveHours` (12-hour clock and no "AM"/"PM" on the stop time) a result
// over half a day loses half a day, so such a line lasts at most 12 hours:
// 8:00 to 5:00 is 9 hours. Equal times give 0, never a whole day.
double ElapsedFromDayFractions(double start, double stop, bool foldTwelveHours);

// The elapsed time of a line from the start and stop texts as they stand in
// the edits: both are read with TimeTextToDayFraction, rounded by the
// Rounding setting (the texts themselves stay as typed), then combined by
// ElapsedFromDayFractions. The fold applies when the clock is the 12-hour
// clock and the stop text contains no "M". The result lies in [0, 1]; it is
// 1.0 only when rounding carries the stop time up to midnight.
// Throws TimeParseError when either text cannot be read.
double LineElapsed(const std::string& startText, const std::string& stopText,
                   const TimeSettings& settings);

}  // namespace horvane
