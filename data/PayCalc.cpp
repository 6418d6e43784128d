// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/PayCalc.h"

#include <limits>

namespace horvane {

namespace {

// The compiler's 128-bit integer (named through __extension__, which keeps
// the pedantic warnings quiet about a type the standard does not have).
__extension__ typedef unsigned __int128 TWide;

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// half-up(numerator / denominator) for a numerator of 0 or more: the
// product of a time and a rate overflows 64 bits long before the figures
// of a large document do, so the product is taken in 128.
std::int64_t HalfUp(TWide numerator, std::uint64_t denominator) {
  return static_cast<std::int64_t>((numerator * 2 + denominator) /
                                   (2 * static_cast<TWide>(denominator)));
}

TWide Wide(std::int64_t value) {
  return static_cast<TWide>(value < 0 ? 0 : value);
}

}  // namespace

bool TBatchPay::HasRates() const {
  for (const TCardPay& card : Cards) {
    if (card.RateCents) return true;
  }
  return false;
}

TCardPayCounter::TCardPayCounter(const TPayRules& rules)
    : breakAfterMs_(rules.BreakRule ? rules.BreakAfterMinutes * kMsPerMinute : kNever),
      breakMs_(rules.BreakRule ? rules.BreakUnpaidMinutes * kMsPerMinute : 0),
      dailyMs_(rules.DailyOvertime ? rules.DailyOvertimeMinutes * kMsPerMinute : kNever),
      periodMs_(rules.PeriodOvertime ? rules.PeriodOvertimeMinutes * kMsPerMinute : kNever),
      multiplier_(rules.MultiplierThousandths) {}

TCardPay TCardPayCounter::Finish(const TCardSums& sums, std::string employee,
                                 std::optional<std::int64_t> rateCents) const {
  TCardPay card;
  card.Employee = std::move(employee);
  card.Lines = sums.Lines;
  card.PaidMs = sums.Paid;
  card.BreakMs = sums.Breaks;
  const std::int64_t beforePeriod = sums.Paid - sums.Daily;
  const std::int64_t period = beforePeriod > periodMs_ ? beforePeriod - periodMs_ : 0;
  card.RegularMs = beforePeriod - period;
  card.OvertimeMs = sums.Daily + period;
  card.RateCents = rateCents;
  if (rateCents) {
    card.RegularCents = CentsOfTime(card.RegularMs, *rateCents);
    card.OvertimeCents = CentsOfOvertime(card.OvertimeMs, *rateCents, multiplier_);
    card.GrossCents = card.RegularCents + card.OvertimeCents;
  }
  return card;
}

TCardPay ComputeCardPay(const TPayRules& rules, const std::vector<std::int64_t>& elapsedMs,
                        std::optional<std::int64_t> rateCents, std::string employee) {
  TCardPayCounter counter(rules);
  for (const std::int64_t ms : elapsedMs) counter.Add(ms);
  return counter.Finish(std::move(employee), rateCents);
}

std::int64_t CentsOfTime(std::int64_t ms, std::int64_t rateCents) {
  return HalfUp(Wide(ms) * Wide(rateCents), kMsPerHour);
}

std::int64_t CentsOfOvertime(std::int64_t ms, std::int64_t rateCents, std::int32_t thousandths) {
  return HalfUp(Wide(ms) * Wide(rateCents) * Wide(thousandths), kMsPerHour * 1000);
}

void AddCard(TBatchPay& batch, TCardPay card) {
  batch.PaidMs += card.PaidMs;
  batch.RegularMs += card.RegularMs;
  batch.OvertimeMs += card.OvertimeMs;
  batch.BreakMs += card.BreakMs;
  batch.GrossCents += card.GrossCents;
  batch.Cards.push_back(std::move(card));
}

}  // namespace horvane
