// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pay settings of a document: the rules that split a card's time into
// regular time, overtime and unpaid breaks, and each employee's hourly rate.
//
// Every amount of money is a whole number of cents and every duration a
// whole number of minutes or milliseconds, so that the figures come out the
// same on every machine; the overtime multiplier is an exact decimal kept
// in thousandths. Lines carry no dates, so the rules are those of a pay
// period of one week: a shift is one line, the period is the whole card.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace horvane {

inline constexpr std::int64_t kMsPerMinute = 60'000;
inline constexpr std::int64_t kMsPerHour = 3'600'000;

// The greatest number of minutes a rule takes: a line holds at most a day,
// a card's period threshold may be any length up to 10,000 hours.
inline constexpr std::int32_t kMaxShiftRuleMinutes = 24 * 60;
inline constexpr std::int32_t kMaxPeriodRuleMinutes = 10'000 * 60;

// The overtime multiplier in thousandths: 1500 is 1.5. From 1 to 10.
inline constexpr std::int32_t kMinMultiplierThousandths = 1'000;
inline constexpr std::int32_t kMaxMultiplierThousandths = 10'000;

// The highest hourly rate: 999,999.99.
inline constexpr std::int64_t kMaxRateCents = 99'999'999;

struct TPayRules {
  // "A shift longer than BreakAfterMinutes has BreakUnpaidMinutes unpaid."
  bool BreakRule = false;
  std::int32_t BreakAfterMinutes = 6 * 60;
  std::int32_t BreakUnpaidMinutes = 30;
  // Paid time of a shift above DailyOvertimeMinutes is overtime.
  bool DailyOvertime = false;
  std::int32_t DailyOvertimeMinutes = 8 * 60;
  // Regular time of the card above PeriodOvertimeMinutes is overtime; 40
  // hours is what the operator is offered when turning it on.
  bool PeriodOvertime = false;
  std::int32_t PeriodOvertimeMinutes = 40 * 60;
  std::int32_t MultiplierThousandths = 1'500;

  bool operator==(const TPayRules&) const = default;
};

// Empty when every value of `rules` is in its range, else a sentence that
// names the first one that is not.
std::string PayRulesProblem(const TPayRules& rules);

// The pay state of a document: its rules, its rates, and, for a document
// whose pay data could not be read, the bytes they were stored as.
//
// Those bytes are kept so that a save writes them back unchanged: pay data
// the program cannot read are never lost by opening and saving a document.
// Any change of the rules or the rates drops them; from then on what the
// operator set is saved instead.
class TPayData {
 public:
  TPayData() = default;
  // Pay data that could not be read from `bytes`: no rules in force, no
  // rates, the bytes kept for the next save.
  static TPayData Unreadable(std::string bytes);

  const TPayRules& Rules() const { return rules_; }
  void SetRules(const TPayRules& rules);

  // Employee ID (stored text, Windows-1252, compared exactly as the
  // employee filter compares) -> hourly rate in cents. An employee without
  // a rate is paid nothing; only their hours are split.
  const std::map<std::string, std::int64_t>& Rates() const { return rates_; }
  std::optional<std::int64_t> RateOf(const std::string& employee) const;
  void SetRate(const std::string& employee, std::int64_t cents);
  void ClearRate(const std::string& employee);
  void SetRates(std::map<std::string, std::int64_t> rates);

  // True when any employee has a rate: only then is there money to show.
  bool HasRates() const { return !rates_.empty(); }
  // The bytes of pay data that could not be read, while nothing changed.
  const std::optional<std::string>& UnreadableBytes() const { return unreadable_; }

  // No pay data at all: default rules, no rate, nothing unread. Such a
  // document stores no pay data, so its file is what it was before pay
  // existed.
  bool Empty() const;

  bool operator==(const TPayData&) const = default;

 private:
  TPayRules rules_;
  std::map<std::string, std::int64_t> rates_;
  std::optional<std::string> unreadable_;
};

// "18.50", "18.5" or "18" -> 1850 cents. Nothing, with the reason in
// `problem` when given, for anything else: no digits before the point, a
// sign, more than two decimals, blanks, an amount above kMaxRateCents.
std::optional<std::int64_t> ParseMoneyCents(std::string_view text, std::string* problem = nullptr);
// 1850 -> "18.50": always two decimals, no grouping (a negative amount
// gets a leading "-").
std::string FormatMoneyCents(std::int64_t cents);

// "1.5", "2" or "1.25" -> thousandths (1500, 2000, 1250). Nothing, with the
// reason in `problem` when given, for more than three decimals, a sign or
// a value outside 1 to 10.
std::optional<std::int32_t> ParseMultiplier(std::string_view text, std::string* problem = nullptr);
// 1500 -> "1.5", 2000 -> "2", 1250 -> "1.25": the shortest exact text.
std::string FormatMultiplier(std::int32_t thousandths);

}  // namespace horvane
