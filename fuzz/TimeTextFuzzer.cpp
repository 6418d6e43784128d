// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Typed time texts: normal form, day fractions, elapsed time, duration text
// and the entry masks, under every combination of settings.
//
// Input: one byte of settings, then the start text, a newline and the stop
// text. Settings byte: bit 0 entry units, bit 1 result units, bit 2 the
// 24-hour clock, bits 3-6 the rounding option (values past 8 included, since
// a settings file may hold anything).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "time/DurationFormat.h"
#include "time/Elapsed.h"
#include "time/EntryMask.h"
#include "time/Rounding.h"
#include "time/TimeOfDayMs.h"
#include "time/TimeUtils.h"

namespace {

using horvane::TimeSettings;
using horvane::TimeUtils;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Two hour digits, the separator, two digits, optionally AM or PM.
bool IsNormalForm(const std::string& text, char separator) {
  if (text.size() != 5 && text.size() != 7) return false;
  if (!IsDigit(text[0]) || !IsDigit(text[1]) || text[2] != separator || !IsDigit(text[3]) ||
      !IsDigit(text[4])) {
    return false;
  }
  const std::string_view suffix = std::string_view(text).substr(5);
  return suffix.empty() || suffix == "AM" || suffix == "PM";
}

// A typed text through the whole path of an edit losing focus.
void CheckTypedText(const std::string& typed, const TimeSettings& settings) {
  std::string text = typed;
  if (!TimeUtils(settings).NormalizeTimeText(text)) return;

  HORVANE_FUZZ_CHECK(IsNormalForm(text, settings.EntryUnits ? ':' : '.'));
  std::string again = text;
  HORVANE_FUZZ_CHECK(TimeUtils(settings).NormalizeTimeText(again));
  HORVANE_FUZZ_CHECK(again == text);

  // What the check accepted must read back as a time of day.
  const double plain = TimeUtils(settings).TimeTextToDayFraction(text, 0);
  HORVANE_FUZZ_CHECK(plain >= 0.0 && plain < 1.0);
  const double rounded = TimeUtils(settings).TimeTextToDayFraction(text, settings.Rounding);
  HORVANE_FUZZ_CHECK(rounded >= 0.0 && rounded <= 1.0);
  if (horvane::RoundingMinutes(settings.Rounding) != 0) {
    // Rounding moves a time by at most one increment.
    const double increment = horvane::RoundingMinutes(settings.Rounding) / 1440.0;
    HORVANE_FUZZ_CHECK(std::fabs(rounded - plain) <= increment + 1e-9);
  }
}

// Start and stop texts as a posted line may carry them: unchecked texts may
// be refused, but only with TimeParseError.
void CheckLine(const std::string& start, const std::string& stop, const TimeSettings& settings) {
  double elapsed = 0.0;
  try {
    elapsed = horvane::LineElapsed(start, stop, settings);
  } catch (const horvane::TimeParseError& error) {
    // The message carries the refused text, which may hold NUL bytes.
    const std::string expected = "'" + error.Text() + "' is not a valid time";
    HORVANE_FUZZ_CHECK(std::memcmp(error.what(), expected.data(), expected.size()) == 0);
    return;
  }
  HORVANE_FUZZ_CHECK(elapsed >= 0.0 && elapsed <= 1.0);
  const std::int32_t ms = horvane::DayFractionToMilliseconds(elapsed);
  HORVANE_FUZZ_CHECK(ms >= 0 && ms < horvane::kMillisecondsPerDay);
  const std::string shown = horvane::FormatDuration(elapsed, !settings.ResultUnits);
  HORVANE_FUZZ_CHECK(!shown.empty() && shown[0] != '-');
}

void CheckMasks(const std::string& text, const TimeSettings& settings) {
  const horvane::PictureMask mask(horvane::EntryMaskFor(settings.EntryUnits, settings.Clock24));
  mask.Match(text);
  // Pictures are constants in the program, but the parser should still
  // refuse a broken one cleanly; short ones keep the run fast.
  if (text.size() <= 32) {
    try {
      horvane::PictureMask(text).Match(text);
    } catch (const std::invalid_argument&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TimeSettings settings;
  settings.EntryUnits = (data[0] & 1) != 0;
  settings.ResultUnits = (data[0] & 2) != 0;
  settings.Clock24 = (data[0] & 4) != 0;
  settings.Rounding = (data[0] >> 3) & 15;

  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t newline = rest.find('\n');
  const std::string start = rest.substr(0, newline);
  const std::string stop = newline == std::string::npos ? std::string() : rest.substr(newline + 1);

  CheckTypedText(start, settings);
  CheckTypedText(stop, settings);
  CheckLine(start, stop, settings);
  CheckMasks(start, settings);
  return 0;
}
