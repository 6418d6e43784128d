// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Day fractions as the milliseconds of a stored time field.
#pragma once

#include <cstdint>

namespace horvane {

inline constexpr std::int32_t kMillisecondsPerDay = 86400000;

// The milliseconds since midnight that a time field keeps for the day
// fraction `value`: value x 86,400,000 rounded to the nearest whole number,
// then reduced modulo one day into 0..86,399,999. A value that rounds to a
// whole day therefore becomes 0. Values that are not finite give 0.
std::int32_t DayFractionToMilliseconds(double value);

// The day fraction that a time field of `milliseconds` reads back as.
double MillisecondsToDayFraction(std::int32_t milliseconds);

}  // namespace horvane
