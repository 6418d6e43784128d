// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/TimeOfDayMs.h"

#include <cmath>

namespace horvane {

std::int32_t DayFractionToMilliseconds(double value) {
  if (!std::isfinite(value)) return 0;
  // Reduced while still a double: a huge or negative value must not overflow
  // the integer, and a negative one must land inside the day like any other.
  double scaled = value * kMillisecondsPerDay;
  // Past about 1e300 days the product overflows to infinity, and the
  // remainder of infinity is not a number; whole days drop out first there.
  if (!std::isfinite(scaled)) scaled = std::fmod(value, 1.0) * kMillisecondsPerDay;
  double milliseconds = std::fmod(std::round(scaled), kMillisecondsPerDay);
  if (milliseconds < 0) milliseconds += kMillisecondsPerDay;
  return static_cast<std::int32_t>(milliseconds);
}

double MillisecondsToDayFraction(std::int32_t milliseconds) {
  return static_cast<double>(milliseconds) / kMillisecondsPerDay;
}

}  // namespace horvane
