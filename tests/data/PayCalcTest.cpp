// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pay of a card against figures worked out by hand, the money and
// multiplier texts, and the summary of a document's cards read from the
// time card table.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "data/PayCalc.h"
#include "data/PayRules.h"
#include "data/PaySummary.h"

namespace horvane::testing {
namespace {

constexpr std::int64_t kH = kMsPerHour;
constexpr std::int64_t kMin = kMsPerMinute;

// Only the three switches and the multiplier in thousandths are set here; every other field keeps
// its TPayRules default, and the hand results of the cases below assume the thresholds named in
// the comments that follow.
TPayRules Rules(bool breakRule, bool daily, bool period, std::int32_t multiplier = 1500) {
  TPayRules rules;
  rules.BreakRule = breakRule;    // longer than 6 hours: 30 minutes unpaid
  rules.DailyOvertime = daily;    // above 8 hours a shift
  rules.PeriodOvertime = period;  // above 40 hours a card
  rules.MultiplierThousandths = multiplier;
  return rules;
}

// One card to check: shift lengths in milliseconds and an hourly rate in cents, where no rate
// means hours only. The expected times are in milliseconds and the expected pay is in cents. Gross
// is checked as regular plus overtime rather than listed.
struct TCardCase {
  const char* Name;
  TPayRules Rules;
  std::vector<std::int64_t> Lines;
  std::optional<std::int64_t> Rate;
  std::int64_t PaidMs, RegularMs, OvertimeMs, BreakMs;
  std::int64_t RegularCents, OvertimeCents;
};

TEST(PayCalcTest, CardsAgainstHandComputedCents) {
  // A thousand equal shifts check that large sums of milliseconds stay exact. Each shift is paid
  // 8:47:00.123 after its break, and 31,476,123,000 ms of overtime at 1850 × 1.5 cents an hour is
  // 24,262,844.81 cents, which rounds to 24262845.
  const std::vector<std::int64_t> thousand(1000, 9 * kH + 17 * kMin + 123);
  // Cents round to the nearest, with halves going up. 8.5 h at 1 cent is 8.5, giving 9. 1 h at
  // 1002 × 1.25 is 1252.5, giving 1253. 1 h at 99999 × 1.5 is 149998.5, giving 149999. 10 min at
  // 333 × 1.1 is 61.05, giving 61. The break needs a shift strictly longer than 6 hours and comes
  // off before daily overtime is measured.
  const TCardCase cases[] = {
      {"no overtime",
       Rules(false, false, false),
       {8 * kH, 7 * kH + 30 * kMin},
       1850,
       15 * kH + 30 * kMin,
       15 * kH + 30 * kMin,
       0,
       0,
       28675,
       0},
      {"rules off leave long shifts alone",
       Rules(false, false, false),
       {14 * kH, 13 * kH},
       1000,
       27 * kH,
       27 * kH,
       0,
       0,
       27000,
       0},
      {"daily only",
       Rules(false, true, false),
       {10 * kH, 6 * kH},
       2000,
       16 * kH,
       14 * kH,
       2 * kH,
       0,
       28000,
       6000},
      {"period only", Rules(false, false, true), std::vector<std::int64_t>(5, 9 * kH), 2000,
       45 * kH, 40 * kH, 5 * kH, 0, 80000, 15000},
      // Daily overtime leaves the period's regular time first: 6 x 1 hour
      // daily, then 48 - 40 hours for the period, no hour counted twice.
      {"daily and period", Rules(false, true, true), std::vector<std::int64_t>(6, 9 * kH), 1000,
       54 * kH, 40 * kH, 14 * kH, 0, 40000, 21000},
      {"period not reached after daily", Rules(false, true, true),
       std::vector<std::int64_t>(4, 11 * kH), 1000, 44 * kH, 32 * kH, 12 * kH, 0, 32000, 18000},
      {"break: exactly at the threshold",
       Rules(true, false, false),
       {6 * kH},
       1000,
       6 * kH,
       6 * kH,
       0,
       0,
       6000,
       0},
      {"break: one millisecond over",
       Rules(true, false, false),
       {6 * kH + 1},
       1000,
       5 * kH + 30 * kMin + 1,
       5 * kH + 30 * kMin + 1,
       0,
       30 * kMin,
       5500,
       0},
      {"break before daily overtime",
       Rules(true, true, false),
       {9 * kH},
       1000,
       8 * kH + 30 * kMin,
       8 * kH,
       30 * kMin,
       30 * kMin,
       8000,
       750},
      {"rate 0.01, half a cent up",
       Rules(false, false, false),
       {8 * kH + 30 * kMin},
       1,
       8 * kH + 30 * kMin,
       8 * kH + 30 * kMin,
       0,
       0,
       9,
       0},
      {"rate 0.01, just under half a cent",
       Rules(false, false, false),
       {kH + 30 * kMin - 1},
       1,
       kH + 30 * kMin - 1,
       kH + 30 * kMin - 1,
       0,
       0,
       1,
       0},
      {"rate 999.99",
       Rules(false, false, true),
       {9 * kH, 8 * kH, 8 * kH, 8 * kH, 8 * kH},
       99999,
       41 * kH,
       40 * kH,
       kH,
       0,
       3999960,
       149999},
      {"multiplier 2",
       Rules(false, true, false, 2000),
       {9 * kH},
       1234,
       9 * kH,
       8 * kH,
       kH,
       0,
       9872,
       2468},
      {"multiplier 1.25, half a cent up",
       Rules(false, true, false, 1250),
       {9 * kH},
       1002,
       9 * kH,
       8 * kH,
       kH,
       0,
       8016,
       1253},
      {"multiplier 1.1 exact",
       Rules(false, true, false, 1100),
       {8 * kH + 10 * kMin},
       333,
       8 * kH + 10 * kMin,
       8 * kH,
       10 * kMin,
       0,
       2664,
       61},
      {"no rate: hours only",
       Rules(true, true, true),
       {10 * kH},
       std::nullopt,
       9 * kH + 30 * kMin,
       8 * kH,
       kH + 30 * kMin,
       30 * kMin,
       0,
       0},
      {"no lines", Rules(true, true, true), {}, 1850, 0, 0, 0, 0, 0, 0},
      // 1,000 shifts of 9:17:00.123: 30 minutes unpaid, 1:17:00.123 daily
      // overtime each; of the 8,000 regular hours left, 7,960 are period
      // overtime.
      {"1,000 lines", Rules(true, true, true), thousand, 1850, 31'620'123'000, 40 * kH,
       31'476'123'000, 1000 * 30 * kMin, 74000, 24262845},
  };
  for (const TCardCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each card is made for employee "ANN", and its Lines must equal the number of shifts passed
    // in, empty card included.
    const TCardPay card = ComputeCardPay(c.Rules, c.Lines, c.Rate, "ANN");
    EXPECT_EQ(card.Employee, "ANN");
    EXPECT_EQ(card.Lines, static_cast<std::int64_t>(c.Lines.size()));
    EXPECT_EQ(card.PaidMs, c.PaidMs);
    EXPECT_EQ(card.RegularMs, c.RegularMs);
    EXPECT_EQ(card.OvertimeMs, c.OvertimeMs);
    EXPECT_EQ(card.BreakMs, c.BreakMs);
    // The rate comes back as it was given, an absent one included. With no rate both pay figures
    // stay zero, while the times are still split.
    EXPECT_EQ(card.RateCents, c.Rate);
    EXPECT_EQ(card.RegularCents, c.RegularCents);
    EXPECT_EQ(card.OvertimeCents, c.OvertimeCents);
    EXPECT_EQ(card.GrossCents, c.RegularCents + c.OvertimeCents);
  }
}

TEST(PayCalcTest, BreakNeverMakesPaidTimeNegative) {
  TPayRules rules = Rules(true, false, false);
  rules.BreakAfterMinutes = 0;
  rules.BreakUnpaidMinutes = 60;
  const TCardPay card = ComputeCardPay(rules, {20 * kMin, 0, 2 * kH}, 1000);
  EXPECT_EQ(card.BreakMs, 20 * kMin + kH);
  EXPECT_EQ(card.PaidMs, kH);
  EXPECT_EQ(card.GrossCents, 1000);
}

// Money is digits with an optional point and one or two decimals, leading zeros allowed, up to
// 999999.99. Signs, exponents, commas, spaces, a point with no digits on one side and a third
// decimal are all refused.
TEST(PayCalcTest, MoneyText) {
  struct TCase {
    const char* Text;
    std::optional<std::int64_t> Cents;
  };
  const TCase cases[] = {
      {"18.50", 1850},
      {"18.5", 1850},
      {"18", 1800},
      {"0.01", 1},
      {"0", 0},
      {"999999.99", 99'999'999},
      {"007.10", 710},
      {"1000000", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"18.505", std::nullopt},
      {"-1.00", std::nullopt},
      {"+1", std::nullopt},
      {".50", std::nullopt},
      {"18.", std::nullopt},
      {"", std::nullopt},
      {" 18", std::nullopt},
      {"18,50", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string problem;
    // A problem text is written exactly when parsing fails, and it is printed with the failure.
    EXPECT_EQ(ParseMoneyCents(c.Text, &problem), c.Cents);
    EXPECT_EQ(problem.empty(), c.Cents.has_value()) << problem;
  }
  EXPECT_EQ(FormatMoneyCents(1850), "18.50");
  EXPECT_EQ(FormatMoneyCents(1), "0.01");
  EXPECT_EQ(FormatMoneyCents(0), "0.00");
  EXPECT_EQ(FormatMoneyCents(24262845), "242628.45");
  // Formatting accepts negative cents and puts a leading minus on them, although parsing refuses
  // such text.
  EXPECT_EQ(FormatMoneyCents(-5), "-0.05");
}

// Multipliers run from 1 to 10 with at most three decimals; a fourth decimal is refused even when
// it is zero. Formatting drops trailing zeros, so "1.500" shows as "1.5".
TEST(PayCalcTest, MultiplierText) {
  struct TCase {
    const char* Text;
    std::optional<std::int32_t> Thousandths;
    const char* Shown;
  };
  const TCase cases[] = {
      {"1.5", 1500, "1.5"},       {"2", 2000, "2"},
      {"1.25", 1250, "1.25"},     {"1.125", 1125, "1.125"},
      {"1.500", 1500, "1.5"},     {"10", 10000, "10"},
      {"1", 1000, "1"},           {"1.1250", std::nullopt, ""},
      {"0.5", std::nullopt, ""},  {"10.001", std::nullopt, ""},
      {"-1.5", std::nullopt, ""}, {"", std::nullopt, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ParseMultiplier(c.Text), c.Thousandths);
    if (c.Thousandths) {
      EXPECT_EQ(FormatMultiplier(*c.Thousandths), c.Shown);
    }
  }
}

// Default rules report no problem. A multiplier below 1000 thousandths, a daily threshold over 24
// hours and a negative break each report one.
TEST(PayCalcTest, RulesProblemsAndEmptiness) {
  EXPECT_EQ(PayRulesProblem(TPayRules{}), "");
  TPayRules rules;
  rules.MultiplierThousandths = 999;
  EXPECT_NE(PayRulesProblem(rules), "");
  rules = {};
  rules.DailyOvertimeMinutes = 24 * 60 + 1;
  EXPECT_NE(PayRulesProblem(rules), "");
  rules = {};
  rules.BreakUnpaidMinutes = -1;
  EXPECT_NE(PayRulesProblem(rules), "");

  // Pay data is empty while it holds no rate and default rules, and clearing the only rate makes
  // it empty again.
  TPayData pay;
  EXPECT_TRUE(pay.Empty());
  pay.SetRate("ANN", 1850);
  EXPECT_FALSE(pay.Empty());
  pay.ClearRate("ANN");
  EXPECT_TRUE(pay.Empty());
  // Rules that are off yet not the defaults are still the operator's.
  rules = {};
  rules.BreakUnpaidMinutes = 45;
  pay.SetRules(rules);
  EXPECT_FALSE(pay.Empty());

  // Unreadable data keeps its raw bytes and is not empty. Setting a rate drops the bytes, so
  // UnreadableBytes no longer yields them.
  TPayData unread = TPayData::Unreadable("garbage");
  EXPECT_FALSE(unread.Empty());
  EXPECT_EQ(unread.UnreadableBytes(), "garbage");
  unread.SetRate("ANN", 100);
  EXPECT_FALSE(unread.UnreadableBytes());
}

class PaySummaryTest : public TDataFixture {};

TEST_F(PaySummaryTest, SummaryOfTheTableMatchesEachCard) {
  // Elapsed values as day fractions of whole milliseconds.
  const auto day = [](std::int64_t ms) { return static_cast<double>(ms) / (24 * kH); };
  const struct {
    const char* Employee;
    std::int64_t Ms;
  } lines[] = {
      {"ANN", 9 * kH}, {"BOB", 7 * kH},     {"ANN", 10 * kH}, {"ann", 5 * kH},
      {"", 3 * kH},    {"BOB", 6 * kH + 1}, {"ANN", 8 * kH},  {"ZED", 12 * kH},
  };
  // Each line goes in with its length as a day fraction of whole milliseconds. The empty employee
  // and ZED hold lines that no name on the list below asks for.
  for (const auto& line : lines) AddLine(line.Employee, "8:00 AM", "5:00 PM", day(line.Ms));
  TPayData pay;
  // Break and daily overtime only, with the helper's default multiplier of 1.5. ANN and CAT have
  // rates; BOB and "ann" have none.
  pay.SetRules(Rules(true, true, false));
  pay.SetRate("ANN", 2000);
  pay.SetRate("CAT", 1500);
  // ZED has lines but is not on the list: no card. "ann" is not ANN.
  const std::vector<std::string> employees = {"BOB", "ANN", "CAT", "ann"};

  TBatchPay batch = ComputePaySummary(dm_, employees, pay);
  // Cards follow the order of the employee list, one per name even when that name has no lines, as
  // CAT's card shows.
  ASSERT_EQ(batch.Cards.size(), employees.size());
  std::int64_t gross = 0;
  for (std::size_t i = 0; i < employees.size(); ++i) {
    SCOPED_TRACE(employees[i]);
    EXPECT_EQ(batch.Cards[i], ComputeEmployeePay(dm_, employees[i], pay));
    gross += batch.Cards[i].GrossCents;
  }
  // ANN: 9 h (30 min break, 30 min daily), 10 h (30 min, 1:30), 8 h
  // (30 min, none): regular 8 + 8 + 7.5 hours, overtime 2 hours.
  EXPECT_EQ(batch.Cards[1].RegularMs, 23 * kH + 30 * kMin);
  EXPECT_EQ(batch.Cards[1].OvertimeMs, 2 * kH);
  // ANN earns 23.5 regular hours at 2000 cents, which is 47000, and 2 overtime hours at 3000
  // cents, which is 6000.
  EXPECT_EQ(batch.Cards[1].GrossCents, 47000 + 6000);
  // BOB's 7-hour line and his 6-hour-plus-1-ms line are both over the threshold, giving 1 hour of
  // break, and with no rate his RateCents is empty. "ann" has one 5-hour line, which is too short
  // for a break.
  EXPECT_EQ(batch.Cards[0].BreakMs, kH);
  EXPECT_FALSE(batch.Cards[0].RateCents);
  EXPECT_EQ(batch.Cards[2].Lines, 0);
  EXPECT_EQ(batch.Cards[3].PaidMs, 5 * kH);
  EXPECT_EQ(batch.GrossCents, gross);
  EXPECT_TRUE(batch.HasRates());

  // Watched, WorkTab is walked line by line instead of read in bulk: the
  // same figures.
  struct TWatcher final : engine::TDataSetObserver {
    void DataSetEvent(engine::TEngineTable&, engine::TDataEvent) override {}
  } watcher;
  // The watcher is removed before it goes out of scope, so the table keeps no pointer to it after
  // the test.
  dm_.WorkTab.AddObserver(&watcher);
  const TBatchPay walked = ComputePaySummary(dm_, employees, pay);
  dm_.WorkTab.RemoveObserver(&watcher);
  EXPECT_EQ(walked.Cards, batch.Cards);
  EXPECT_EQ(walked.GrossCents, batch.GrossCents);
}

}  // namespace
}  // namespace horvane::testing
