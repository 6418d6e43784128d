// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/TimeLine.h"

#include "settings/CurrentSettings.h"
#include "time/DurationFormat.h"
#include "time/TimeOfDayMs.h"

namespace horvane {

double ElapsedDayFraction(const TTimeLine& line) {
  // Whole milliseconds over the milliseconds of a day, so 6 hours (21,600,000 ms) gives 0.25.
  return static_cast<double>(line.ElapsedMs) / kMillisecondsPerDay;
}

std::string ElapsedText(const TTimeLine& line, const TCurrentSettings& settings) {
  return FormatDuration(ElapsedDayFraction(line), !settings.ResultUnits);
}

}  // namespace horvane
