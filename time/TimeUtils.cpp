// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/TimeUtils.h"

#include <charconv>
#include <cstddef>

#include "time/Rounding.h"

namespace horvane {

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

// A run of digits as a number printed with at least two digits. Working on
// the digits rather than a machine integer keeps an absurdly long run from
// overflowing; such a text fails the length check afterwards anyway.
std::string AtLeastTwoDigits(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  std::string result(digits);
  while (result.size() < 2) result.insert(result.begin(), '0');
  return result;
}

// The digits after the point of decimal hours as two digits of hundredths:
// they are a decimal fraction, so 8.5 is eight and a half hours (50) and
// 8.05 is 05. Zeros beyond the hundredths say nothing; a third digit that
// is not zero is kept, so that the length check refuses what two digits
// cannot hold.
std::string HundredthsDigits(std::string_view digits) {
  while (digits.size() > 2 && digits.back() == '0') digits.remove_suffix(1);
  std::string result(digits);
  while (result.size() < 2) result.push_back('0');
  return result;
}

// Reads 1 to 4 digits; anything else is refused.
bool ReadSmallNumber(std::string_view digits, int& value) {
  if (digits.empty() || digits.size() > 4 || !AllDigits(digits)) return false;
  value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return true;
}

// h:m or h:m:s on a 24-hour clock, blanks allowed around it; returns the
// time of day in milliseconds.
bool ParseClockTime(std::string_view text, long& milliseconds) {
  text = Trimmed(text);
  int parts[3] = {0, 0, 0};
  int count = 0;
  while (true) {
    const std::size_t colon = text.find(':');
    if (count == 3 || !ReadSmallNumber(text.substr(0, colon), parts[count])) return false;
    ++count;
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  if (count < 2) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  milliseconds = ((parts[0] * 60L + parts[1]) * 60L + parts[2]) * 1000L;
  return true;
}

// A decimal number of hours with "." as the point, whatever the locale; at
// least one digit. Hours of a second day are refused like 24:00 is on the
// clock path, so that an unchecked text cannot yield a time of day beyond one
// day.
bool ParseDecimalHours(std::string_view text, double& hours) {
  text = Trimmed(text);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return false;
  if (!AllDigits(whole) || !AllDigits(fraction)) return false;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), hours, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  return hours < 24.0;
}

}  // namespace

TimeParseError::TimeParseError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid time"), text_(text) {}

bool TimeUtils::NormalizeTimeText(std::string& text) {
  separator_ = settings_.EntryUnits ? ":" : ".";
  ExtractAmPm(text);
  bool valid = CompactTimeDigits(text);
  if (valid) valid = CheckAndFormatTime(text);
  AppendAmPm(text);
  return valid;
}

void TimeUtils::ExtractAmPm(std::string& text) {
  amPm_ = kNoSuffix;
  std::size_t position = text.find("AM");
  if (position != std::string::npos) {
    amPm_ = kAm;
  } else {
    position = text.find("PM");
    if (position != std::string::npos) amPm_ = kPm;
  }
  if (position != std::string::npos) text.erase(position);
  text = std::string(Trimmed(text));
}

bool TimeUtils::CompactTimeDigits(std::string& text) const {
  const std::size_t position = text.find(Separator());
  if (position == std::string::npos) return true;
  const std::string_view all(text);
  const std::string_view hours = all.substr(0, position);
  const std::string_view minutes = all.substr(position + Separator().size(), 255);
  if (!AllDigits(hours) || !AllDigits(minutes)) return false;
  text = AtLeastTwoDigits(hours) +
         (settings_.EntryUnits ? AtLeastTwoDigits(minutes) : HundredthsDigits(minutes));
  return true;
}

bool TimeUtils::CheckAndFormatTime(std::string& text) const {
  if (text.size() >= 5) return false;
  while (text.size() < 4) text.insert(text.begin(), '0');
  const std::string_view all(text);
  int hours = 0;
  int minutes = 0;
  if (!AllDigits(all) || !ReadSmallNumber(all.substr(0, 2), hours) ||
      !ReadSmallNumber(all.substr(2, 2), minutes)) {
    return false;
  }
  const int maxMinutes = settings_.EntryUnits ? 59 : 99;
  if (minutes > maxMinutes) return false;
  if (settings_.Clock24 ? hours > 23 : (hours < 1 || hours > 12)) return false;
  text = text.substr(0, 2) + Separator() + text.substr(2, 2);
  return true;
}

void TimeUtils::AppendAmPm(std::string& text) const {
  if (amPm_ == kAm) text += "AM";
  if (amPm_ == kPm) text += "PM";
}

double TimeUtils::TimeTextToDayFraction(const std::string& original, int applyRounding) const {
  std::string text = original;

  // Any "M" marks a 12-hour suffix; only an exact "AM" counts as morning.
  bool hasSuffix = false;
  bool morning = false;
  const std::size_t m = text.find('M');
  if (m != std::string::npos) {
    hasSuffix = true;
    morning = m >= 1 && text.compare(m - 1, 2, "AM") == 0;
    text.erase(m >= 1 ? m - 1 : 0);
  }

  // A separator with nothing on one side means zero there.
  const std::size_t colon = text.find(':');
  if (colon == 0) {
    text.insert(0, "00");
  } else if (text.empty() || (colon != std::string::npos && colon + 1 == text.size())) {
    text += "00";
  }

  double value = 0.0;
  if (text.find(':') != std::string::npos) {
    long milliseconds = 0;
    if (!ParseClockTime(text, milliseconds)) throw TimeParseError(text);
    value = static_cast<double>(milliseconds) / kMillisecondsPerDay;
  } else if (text.find('.') != std::string::npos) {
    double hours = 0.0;
    if (!ParseDecimalHours(text, hours)) throw TimeParseError(text);
    value = hours * (1.0 / 24.0);
  }

  if (hasSuffix) {
    if (!morning && value < 0.5) value += 0.5;
    if (morning && value >= 0.5) value -= 0.5;
  }

  if (applyRounding != 0) value = RoundTime(value, settings_.Rounding);
  return value;
}

}  // namespace horvane
