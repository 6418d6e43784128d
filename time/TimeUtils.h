// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Checking typed times, bringing them to normal form, and reading them back
// as day fractions.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "time/TimeSettings.h"

namespace horvane {

// Raised when a time text cannot be read as a time of day. The message is
// "'<text>' is not a valid time"; it ends the operation that met it and is
// shown by the general error display.
class TimeParseError : public std::runtime_error {
 public:
  explicit TimeParseError(const std::string& text);

  // The text that was refused, as the parser saw it.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// A time text is at most 10 characters. In normal form it is two hour digits,
// the separator (":" before minutes, "." before hundredths of an hour), two
// digits and optionally "AM" or "PM" directly after them: 08:30, 08:30PM,
// 17.25, 08.50AM.
//
// A TimeUtils is made for a single call with the settings in force at that
// moment and thrown away afterwards. The steps of NormalizeTimeText are
// public so that each can be checked on its own; they share the suffix and
// separator found along the way.
class TimeUtils {
 public:
  // No suffix, "AM", "PM": the values of AmPm().
  static constexpr std::uint8_t kNoSuffix = 0;
  static constexpr std::uint8_t kAm = 1;
  static constexpr std::uint8_t kPm = 2;

  explicit TimeUtils(const TimeSettings& settings)
      : settings_(settings), separator_(settings.EntryUnits ? ":" : ".") {}

  // Checks a typed time against the entry units and the clock. On true the
  // text is in normal form. On false the text has been partly rewritten and
  // must not be used; the caller keeps what the operator typed. A suffix is
  // put back even on false, so 13:00PM on the 12-hour clock comes back as
  // 1300PM.
  bool NormalizeTimeText(std::string& text);

  // Reads a time text (normal form, empty, or an unchecked start text) as a
  // time of day in [0, 1). A non-zero `applyRounding` rounds the value with
  // the Rounding setting (which may reach 1.0); callers pass the Rounding
  // setting itself, so option 0 also means no rounding. A text with ":" is
  // hours:minutes, one with "." decimal hours, anything else is 0. "AM"/"PM"
  // move the value into the right half of the day.
  // Throws TimeParseError for a text that cannot be read.
  double TimeTextToDayFraction(const std::string& text, int applyRounding) const;

  // Step 1: removes "AM" or "PM" (case-sensitive; "AM" wins when both occur)
  // and everything after it, remembers which it was, and trims blanks and
  // control characters from both ends.
  void ExtractAmPm(std::string& text);

  // Step 2: with a separator present, rewrites H<sep>M as hours and minutes
  // (or hundredths), each two digits at least, without the separator. After
  // ":" the digits are a number of minutes: 8:5 gives 0805, :30 gives 0030.
  // After "." they are a decimal fraction of an hour: 8.5 gives 0850 (eight
  // and a half hours, never 8.05), .5 gives 0050, 8.500 gives 0850. A
  // text without the separator stays as it is. Returns false, leaving the
  // text alone, when a side holds anything but digits.
  bool CompactTimeDigits(std::string& text) const;

  // Step 3: checks the compacted digits (at most four, zero-padded on the
  // left) as HHMM against the units and the clock and on success writes
  // HH<sep>MM.
  bool CheckAndFormatTime(std::string& text) const;

  // Step 4: appends the suffix found by ExtractAmPm, if any.
  void AppendAmPm(std::string& text) const;

  std::uint8_t AmPm() const { return amPm_; }
  // ":" for minutes, "." for hundredths, from the entry units.
  const std::string& Separator() const { return separator_; }

 private:
  TimeSettings settings_;
  std::uint8_t amPm_ = kNoSuffix;
  std::string separator_;
};

}  // namespace horvane
