// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/Elapsed.h"

#include "time/TimeUtils.h"

namespace horvane {

// A stop before the start adds a day: start 22:00 (0.9167) and stop 6:00 (0.25) give 0.3333, eight
// hours. With the fold, 8:00 to 5:00 gives 0.875, which drops to 0.375, nine hours.
double ElapsedFromDayFractions(double start, double stop, bool foldTwelveHours) {
  double elapsed = stop - start;
  if (elapsed < 0) elapsed += 1.0;
  if (foldTwelveHours && elapsed > 0.5) elapsed -= 0.5;
  return elapsed;
}

double LineElapsed(const std::string& startText, const std::string& stopText,
                   const TimeSettings& settings) {
  // Each text is read by its own TimeUtils, with the settings' Rounding value passed as the
  // rounding request.
  const double start = TimeUtils(settings).TimeTextToDayFraction(startText, settings.Rounding);
  const double stop = TimeUtils(settings).TimeTextToDayFraction(stopText, settings.Rounding);
  // Any upper-case "M" in the stop text counts as a suffix and turns the twelve-hour fold off.
  const bool stopHasSuffix = stopText.find('M') != std::string::npos;
  return ElapsedFromDayFractions(start, stop, !settings.Clock24 && !stopHasSuffix);
}

}  // namespace horvane
