// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/Rounding.h"

#include <cmath>

namespace horvane {

namespace {

constexpr int kIncrementMinutes[kRoundingOptionCount] = {0, 5, 6, 10, 12, 15, 20, 30, 60};

// One minute as a day fraction at extended precision: only the product with
// the number of minutes is rounded to a double, so the increment is as close
// to m minutes as a double gets.
constexpr long double kOneMinute = 1.0L / 1440.0L;

// A day fraction just under 30 seconds. It is this decimal, not 1/2880: the
// strict comparison below depends on it being a little short of half a
// minute.
constexpr double kHalfMinuteAllowance = 0.00034722222222;

}  // namespace

int RoundingMinutes(int optionIndex) {
  if (optionIndex < 1 || optionIndex >= kRoundingOptionCount) return 0;
  return kIncrementMinutes[optionIndex];
}

double RoundTime(double x, int optionIndex) {
  const int minutes = RoundingMinutes(optionIndex);
  if (minutes == 0) return x;
  const double increment = static_cast<double>(minutes * kOneMinute);
  const double remainder = std::fmod(x, increment);
  if (increment * 0.5 > remainder + kHalfMinuteAllowance) return x - remainder;
  return x - remainder + increment;
}

}  // namespace horvane
