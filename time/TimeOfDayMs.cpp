#include "time/TimeOfDayMs.h"

#include <cmath>

namespace horvane {

std::int32_t DayFractionToMilliseconds(double value) {
  if (!std::isfinite(value)) return 0;
  // Reduced while still a double: a huge or negative value must not overflow
  // the integer, and a negative one must land inside the day like any other.
  double milliseconds = std::fmod(std::round(value * kMillisecondsPerDay), kMillisecondsPerDay);
  if (milliseconds < 0) milliseconds += kMillisecondsPerDay;
  return static_cast<std::int32_t>(milliseconds);
}

double MillisecondsToDayFraction(std::int32_t milliseconds) {
  return static_cast<double>(milliseconds) / kMillisecondsPerDay;
}

}  // namespace horvane
