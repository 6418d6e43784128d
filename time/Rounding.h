// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Rounding of a time of day to the increment the operator picked.
#pragma once

namespace horvane {

// The rounding options, by index: 0 none, then 5, 6, 10, 12, 15, 20, 30 and
// 60 minutes.
inline constexpr int kRoundingOptionCount = 9;

// The increment of a rounding option in minutes, or 0 when the index is 0 or
// outside 1..8 (no rounding).
int RoundingMinutes(int optionIndex);

// Rounds the time of day `x` (a day fraction) to the increment of
// `optionIndex`; returns x unchanged for no rounding.
//
// A remainder below half the increment rounds down, anything else up, with
// an allowance of a hair under 30 seconds: whole-minute times round exactly
// half up, while hundredths entries (steps of 36 seconds) tip upwards a
// little earlier. A time exactly on an increment may come back with a
// difference in the last bits only. A time close to midnight may round up to
// 1.0 exactly.
double RoundTime(double x, int optionIndex);

}  // namespace horvane
