// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/PayRules.h"

namespace horvane {

namespace {

// Only the ASCII characters 0 to 9 count, so a sign, a blank or a second point makes the text
// refused.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal "digits[.digits]" with at most `maxDecimals` decimals, scaled
// by 10^maxDecimals; nothing when the text is no such number or its value
// exceeds `max`. `problem` says which.
std::optional<std::int64_t> ParseScaled(std::string_view text, int maxDecimals, std::int64_t max,
                                        const char* what, std::string* problem) {
  // Writes the reason only when the caller passed a place for it, then gives nothing.
  const auto refuse = [&](const std::string& why) -> std::optional<std::int64_t> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  // Splits at the first point; any later point lands in the fraction and fails the digit test, so
  // "1.2.3" is refused.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto allDigits = [](std::string_view part) {
    for (const char c : part) {
      if (!IsDigit(c)) return false;
    }
    return true;
  };
  // An empty whole part refuses "" and ".5"; a point with nothing after it refuses "18.".
  if (whole.empty() || !allDigits(whole) || !allDigits(fraction) ||
      (point != std::string_view::npos && fraction.empty())) {
    return refuse(std::string(what) + " must be written as digits with an optional decimal point");
  }
  if (fraction.size() > static_cast<std::size_t>(maxDecimals)) {
    return refuse(std::string(what) + " may have at most " + std::to_string(maxDecimals) +
                  " decimals");
  }
  std::int64_t value = 0;
  const auto tooLarge = [&] { return refuse(std::string(what) + " is too large"); };
  // Leading zeros are accepted: "0018" reads as 18.
  for (const char c : whole) {
    // Checked digit by digit, so that no length of text can overflow.
    if (value > max) return tooLarge();
    value = value * 10 + (c - '0');
  }
  // Appends exactly maxDecimals digits, padding a short fraction with zeros: "18.5" with two
  // decimals goes 18, 185, 1850.
  for (int i = 0; i < maxDecimals; ++i) {
    if (value > max) return tooLarge();
    const char c = static_cast<std::size_t>(i) < fraction.size() ? fraction[i] : '0';
    value = value * 10 + (c - '0');
  }
  // The last digit is checked here, as the loops test only before each step.
  if (value > max) return tooLarge();
  return value;
}

}  // namespace

// Checks the fields in a fixed order and reports only the first failure; each number is checked
// whether or not its rule is turned on.
std::string PayRulesProblem(const TPayRules& rules) {
  const auto outside = [](std::int32_t value, std::int32_t max) {
    return value < 0 || value > max;
  };
  if (outside(rules.BreakAfterMinutes, kMaxShiftRuleMinutes)) {
    return "The shift length after which a break is unpaid must be from 0 to 24 hours.";
  }
  if (outside(rules.BreakUnpaidMinutes, kMaxShiftRuleMinutes)) {
    return "The unpaid break must be from 0 to 1440 minutes.";
  }
  if (outside(rules.DailyOvertimeMinutes, kMaxShiftRuleMinutes)) {
    return "The daily overtime threshold must be from 0 to 24 hours.";
  }
  if (outside(rules.PeriodOvertimeMinutes, kMaxPeriodRuleMinutes)) {
    return "The pay period overtime threshold must be from 0 to 10000 hours.";
  }
  if (rules.MultiplierThousandths < kMinMultiplierThousandths ||
      rules.MultiplierThousandths > kMaxMultiplierThousandths) {
    return "The overtime multiplier must be from 1 to 10.";
  }
  return {};
}

TPayData TPayData::Unreadable(std::string bytes) {
  TPayData data;
  data.unreadable_ = std::move(bytes);
  return data;
}

// Drops the kept bytes even when the new rules equal the old ones.
void TPayData::SetRules(const TPayRules& rules) {
  rules_ = rules;
  unreadable_.reset();
}

std::optional<std::int64_t> TPayData::RateOf(const std::string& employee) const {
  const auto found = rates_.find(employee);
  if (found == rates_.end()) return std::nullopt;
  return found->second;
}

void TPayData::SetRate(const std::string& employee, std::int64_t cents) {
  // Adds the employee or overwrites their rate; the amount is not range-checked here.
  rates_[employee] = cents;
  unreadable_.reset();
}

void TPayData::ClearRate(const std::string& employee) {
  // Erasing an employee without a rate changes no rate but still drops the kept bytes.
  rates_.erase(employee);
  unreadable_.reset();
}

void TPayData::SetRates(std::map<std::string, std::int64_t> rates) {
  rates_ = std::move(rates);
  unreadable_.reset();
}

bool TPayData::Empty() const {
  // Kept unreadable bytes alone make the data non-empty, whatever the rules and rates.
  return !unreadable_ && rates_.empty() && rules_ == TPayRules{};
}

std::optional<std::int64_t> ParseMoneyCents(std::string_view text, std::string* problem) {
  // Two decimals, so "18.5" gives 1850; anything above kMaxRateCents is refused as too large.
  return ParseScaled(text, 2, kMaxRateCents, "An amount", problem);
}

std::string FormatMoneyCents(std::int64_t cents) {
  const bool negative = cents < 0;
  // In unsigned arithmetic, so that the lowest value has a magnitude too.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  // 1805 gives remainder 5, padded to "05", and quotient 18, so "18.05"; -5 gives "-0.05".
  std::string decimals = std::to_string(magnitude % 100);
  if (decimals.size() < 2) decimals.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + decimals;
}

std::optional<std::int32_t> ParseMultiplier(std::string_view text, std::string* problem) {
  const std::optional<std::int64_t> value =
      ParseScaled(text, 3, kMaxMultiplierThousandths, "The overtime multiplier", problem);
  // ParseScaled already enforced the upper bound, so only the lower one is left: "0.5" (500) is
  // refused.
  if (!value) return std::nullopt;
  if (*value < kMinMultiplierThousandths) {
    if (problem) *problem = "The overtime multiplier must be from 1 to 10";
    return std::nullopt;
  }
  // The value is at most kMaxMultiplierThousandths here, so it fits in 32 bits.
  return static_cast<std::int32_t>(*value);
}

std::string FormatMultiplier(std::int32_t thousandths) {
  // 1250 splits into "1" and "250"; 1005 gives "5", padded to "005", so "1.005".
  std::string text = std::to_string(thousandths / 1000);
  std::string decimals = std::to_string(thousandths % 1000);
  decimals.insert(0, 3 - decimals.size(), '0');
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  // With trailing zeros gone, 2000 has no decimals left and shows as "2", 1500 as "1.5".
  if (!decimals.empty()) text += "." + decimals;
  return text;
}

}  // namespace horvane
