// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Day fractions from anywhere: rounding, elapsed time, stored milliseconds
// and duration text for any double at all, NaNs, infinities, negative and
// huge values included. A document or an import can hand over values that
// no typed time would produce.
//
// Input: one byte of options (bit 0 the twelve-hour fold, bits 1-4 the
// rounding option), then two doubles in machine byte order;
// missing bytes count as zero.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "time/DurationFormat.h"
#include "time/Elapsed.h"
#include "time/Rounding.h"
#include "time/TimeOfDayMs.h"

namespace {

double ReadDouble(const std::uint8_t* data, std::size_t size, std::size_t offset) {
  unsigned char bytes[sizeof(double)] = {};
  if (offset < size) std::memcpy(bytes, data + offset, std::min(sizeof bytes, size - offset));
  double value = 0.0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

bool IsTimeOfDay(double value) {
  return value >= 0.0 && value <= 1.0;
}

void CheckValue(double value, int rounding) {
  const std::int32_t ms = horvane::DayFractionToMilliseconds(value);
  HORVANE_FUZZ_CHECK(ms >= 0 && ms < horvane::kMillisecondsPerDay);
  const double back = horvane::MillisecondsToDayFraction(ms);
  HORVANE_FUZZ_CHECK(back >= 0.0 && back < 1.0);
  // A stored time reads back as itself.
  HORVANE_FUZZ_CHECK(horvane::DayFractionToMilliseconds(back) == ms);

  for (bool hundredths : {false, true}) {
    const std::string shown = horvane::FormatDuration(value, hundredths);
    HORVANE_FUZZ_CHECK(std::isfinite(value) != shown.empty());
  }
  if (value >= 0.0 && value < 1.0) {
    const double rounded = horvane::RoundTime(value, rounding);
    HORVANE_FUZZ_CHECK(IsTimeOfDay(rounded));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool fold = (data[0] & 1) != 0;
  const int rounding = (data[0] >> 1) & 15;
  const double a = ReadDouble(data, size, 1);
  const double b = ReadDouble(data, size, 1 + sizeof(double));

  CheckValue(a, rounding);
  CheckValue(b, rounding);
  if (a >= 0.0 && a < 1.0 && b >= 0.0 && b < 1.0) {
    HORVANE_FUZZ_CHECK(IsTimeOfDay(horvane::ElapsedFromDayFractions(a, b, fold)));
  }
  return 0;
}
