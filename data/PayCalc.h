// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pay of a card: its lines' elapsed times split into paid, regular,
// overtime and unpaid break time, and those turned into cents.
//
// Per line (one shift): the break b is the unpaid minutes, at most the
// elapsed time, when the break rule is on and the line is longer than its
// threshold, else 0; the paid time p is elapsed - b; the daily overtime d
// is what p has above the daily threshold when that rule is on. Over the
// card: R = sum of (p - d); the period overtime P is what R has above the
// period threshold when that rule is on (daily overtime is out of R already,
// so no minute counts twice); regular = R - P, overtime = sum of d + P.
//
// Money is rounded half up from integer milliseconds in integer arithmetic:
//   regular cents  = half-up(regular ms x rate / 3,600,000)
//   overtime cents = half-up(overtime ms x rate x multiplier / 3,600,000)
// with the multiplier exact in thousandths; gross = regular + overtime.
// The lines and their stored elapsed times are only read, never changed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/PayRules.h"

namespace horvane {

// The figures of one card. The cents are 0 when there is no rate.
struct TCardPay {
  std::string Employee;  // stored text (Windows-1252)
  std::int64_t Lines = 0;
  std::int64_t PaidMs = 0;
  std::int64_t RegularMs = 0;
  std::int64_t OvertimeMs = 0;
  std::int64_t BreakMs = 0;
  std::optional<std::int64_t> RateCents;
  std::int64_t RegularCents = 0;
  std::int64_t OvertimeCents = 0;
  std::int64_t GrossCents = 0;

  bool operator==(const TCardPay&) const = default;
};

// The figures of every card of a document, in the employee list's order,
// and their sums.
struct TBatchPay {
  std::vector<TCardPay> Cards;
  std::int64_t PaidMs = 0;
  std::int64_t RegularMs = 0;
  std::int64_t OvertimeMs = 0;
  std::int64_t BreakMs = 0;
  // The sum of the cards' gross cents (each card rounded on its own).
  std::int64_t GrossCents = 0;

  // True when any card has a rate, so that there is money to show.
  bool HasRates() const;
};

// The running sums of one card's lines.
struct TCardSums {
  std::int64_t Lines = 0;
  std::int64_t Breaks = 0;
  std::int64_t Paid = 0;
  std::int64_t Daily = 0;
};

// Adds up the lines of one card, one elapsed time at a time (in any order:
// the result does not depend on it), under fixed rules. It keeps sums of
// its own, or adds into sums kept elsewhere (a summary keeps each card's
// sums beside its ID).
class TCardPayCounter {
 public:
  explicit TCardPayCounter(const TPayRules& rules);

  // One line of `elapsedMs` (0 or more) milliseconds.
  void Add(std::int64_t elapsedMs) { Add(sums_, elapsedMs); }
  void Add(TCardSums& sums, std::int64_t elapsedMs) const {
    // Without branches: whether a shift passes a threshold is a coin toss
    // from line to line, and a summary adds a million of them.
    ++sums.Lines;
    const std::int64_t unpaid = std::min(elapsedMs, breakMs_);
    const std::int64_t breakMs = elapsedMs > breakAfterMs_ ? unpaid : 0;
    const std::int64_t paid = elapsedMs - breakMs;
    sums.Breaks += breakMs;
    sums.Paid += paid;
    sums.Daily += std::max<std::int64_t>(paid - dailyMs_, 0);
  }

  // The card's figures for `employee` at `rateCents` (none: hours only).
  TCardPay Finish(std::string employee, std::optional<std::int64_t> rateCents) const {
    return Finish(sums_, std::move(employee), rateCents);
  }
  TCardPay Finish(const TCardSums& sums, std::string employee,
                  std::optional<std::int64_t> rateCents) const;

 private:
  // Thresholds in milliseconds; a rule that is off gets a threshold no line
  // reaches (or an unpaid break of 0).
  std::int64_t breakAfterMs_;
  std::int64_t breakMs_;
  std::int64_t dailyMs_;
  std::int64_t periodMs_;
  std::int32_t multiplier_;
  TCardSums sums_;
};

// The card of `elapsedMs` lines under `rules` at `rateCents`.
TCardPay ComputeCardPay(const TPayRules& rules, const std::vector<std::int64_t>& elapsedMs,
                        std::optional<std::int64_t> rateCents, std::string employee = {});

// half-up(ms x rateCents / 3,600,000) and
// half-up(ms x rateCents x thousandths / 3,600,000,000): the cents of a
// time at a rate, and at a rate times a multiplier. Both exact for every
// time a document can hold and every rate up to kMaxRateCents.
std::int64_t CentsOfTime(std::int64_t ms, std::int64_t rateCents);
std::int64_t CentsOfOvertime(std::int64_t ms, std::int64_t rateCents, std::int32_t thousandths);

// Adds `card` to the sums of `batch` and puts it last among its cards.
void AddCard(TBatchPay& batch, TCardPay card);

}  // namespace horvane
