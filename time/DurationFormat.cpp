// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/DurationFormat.h"

#include <charconv>
#include <cmath>
#include <cstddef>

namespace horvane {

namespace {

// Hours added before the minutes are cut off, about 1.3 seconds, so that a
// duration a hair short of a whole minute (millisecond storage, sums of
// lines) shows the minute it stands for.
constexpr double kMinutesAllowanceHours = 0.00036;

// Significant digits a double is read with before it is rounded for display,
// so that 8.125 hours shows as 8.13 the way a person rounds it.
constexpr int kSignificantDigits = 18;

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// The digits of `value` (finite, not negative) times 10^decimals, rounded half
// away from zero to a whole number; "0" for zero. Working on a digit string
// keeps any magnitude free of integer overflow.
std::string ScaledDigits(double value, int decimals) {
  if (value == 0) return "0";
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                          std::chars_format::scientific, kSignificantDigits - 1);
  if (error != std::errc()) return "0";
  // d.ddd...e<exponent>: the digits stand for 0.dddd x 10^(exponent + 1).
  std::string digits;
  const char* p = buffer;
  for (; p != end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  int exponent = 0;
  if (p != end && ++p != end) std::from_chars(*p == '+' ? p + 1 : p, end, exponent);

  const long keep = static_cast<long>(exponent) + 1 + decimals;
  std::string result;
  if (keep < 0) {
    return "0";
  } else if (keep >= static_cast<long>(digits.size())) {
    result = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
  } else {
    result = digits.substr(0, static_cast<std::size_t>(keep));
    if (digits[static_cast<std::size_t>(keep)] >= '5') Increment(result);
  }
  const std::size_t first = result.find_first_not_of('0');
  return first == std::string::npos ? "0" : result.substr(first);
}

// "1234567" -> "1,234,567".
std::string Grouped(const std::string& digits) {
  std::string result;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) result += ',';
    result += digits[i];
  }
  return result;
}

std::string HundredthsText(double hours) {
  std::string digits = ScaledDigits(hours, 2);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  const std::string whole = digits.substr(0, digits.size() - 2);
  return (whole.empty() ? std::string() : Grouped(whole)) + "." + digits.substr(whole.size());
}

std::string MinutesText(double hours) {
  const double withAllowance = hours + kMinutesAllowanceHours;
  double whole = std::trunc(withAllowance);
  std::string minutes = ScaledDigits((withAllowance - whole) * 60, 0);
  if (minutes == "60") {
    whole += 1;
    minutes = "0";
  }
  if (minutes.size() < 2) minutes.insert(0, 2 - minutes.size(), '0');
  return (whole == 0 ? std::string() : ScaledDigits(whole, 0)) + ":" + minutes;
}

}  // namespace

std::string FormatDuration(double d, bool hundredths) {
  if (!std::isfinite(d)) return std::string();
  const double hours = std::fabs(d) * 24;
  const std::string text = hundredths ? HundredthsText(hours) : MinutesText(hours);
  const bool negative = d < 0 && text.find_first_of("123456789") != std::string::npos;
  return negative ? "-" + text : text;
}

}  // namespace horvane
