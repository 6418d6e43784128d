// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pay in the time card report: each employee's group ends with the
// card's hours and gross pay, the last page sums every card up, and a
// document without pay data prints neither.
#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "data/PayRules.h"
#include "print/ReportPay.h"

namespace horvane::testing {
namespace {

using print::TReportLayout;

// The sheet's left margin.
constexpr int kLeft = 48;

class PayReportTest : public TReportFixture {
 protected:
  void SetUp() override {
    TReportFixture::SetUp();
    // ANN: 9 and 2 hours; BOB: 10 hours.
    AddLine("ANN", "08:00", "17:00", 540);
    AddLine("ANN", "18:00", "20:00", 120);
    AddLine("BOB", "09:00", "19:00", 600);
  }

  // A 30-minute break after 6 hours, daily overtime above 8 at 1.5; ANN
  // at 18.50, BOB without a rate.
  static TPayData Pay() {
    TPayRules rules;
    rules.BreakRule = true;
    rules.DailyOvertime = true;
    TPayData pay;
    pay.SetRules(rules);
    pay.SetRate("ANN", 1850);
    return pay;
  }

  TReportLayout RunWith(const TPayData& pay,
                        const std::optional<std::string>& employee = std::nullopt) {
    report_.Pay = print::ReportPay(dm_, employees_, pay, employee);
    return Run(employee);
  }

  const std::vector<std::string> employees_ = {"ANN", "BOB"};
};

TEST_F(PayReportTest, GroupsEndWithTheirPayAndTheLastPageSumsUp) {
  const TReportLayout layout = RunWith(Pay());
  ASSERT_EQ(layout.Pages.size(), 2u);
  const print::TReportPage& listing = layout.Pages[0];
  // Down the elapsed column: each line, the card's total, then its
  // regular, overtime and break hours (ANN: 8:30 paid of the 9-hour line,
  // :30 of it over 8; BOB: 9:30 paid, 1:30 over); the report total last.
  EXPECT_EQ(Column(listing, kLeft + 400),
            (std::vector<std::string>{"9:00", "2:00", "11:00", "10:00", ":30", ":30", "10:00",
                                      "10:00", "8:00", "1:30", ":30", "21:00"}));
  // 10 x 18.50 + 0.5 x 18.50 x 1.5 (13.875, half up 13.88).
  EXPECT_EQ(Column(listing, kLeft + 336), (std::vector<std::string>{"198.88", "no rate"}));
  EXPECT_EQ(
      Column(listing, kLeft + 120),
      (std::vector<std::string>{"Total for Employee", "Regular Hours", "Overtime Hours",
                                "Unpaid Breaks", "Gross Pay", "Total for Employee", "Regular Hours",
                                "Overtime Hours", "Unpaid Breaks", "Gross Pay", "Report Total"}));
  EXPECT_FALSE(Has(listing, "Payroll Summary"));

  const print::TReportPage& summary = layout.Pages[1];
  EXPECT_EQ(summary.Number, 2);
  EXPECT_TRUE(Has(summary, "Page: 2"));
  EXPECT_TRUE(Has(summary, "Pay Period Ending 03/15/2026"));
  EXPECT_TRUE(Has(summary, "03/16/2026 14:05"));
  const struct {
    int left;
    std::vector<std::string> column;
  } columns[] = {
      {8, {"Payroll Summary", "Employee", "ANN", "BOB", "Batch Total"}},
      {232, {"Regular", "10:00", "8:00", "18:00"}},
      {336, {"Overtime", ":30", "1:30", "2:00"}},
      {440, {"Unpaid Breaks", ":30", ":30", "1:00"}},
      {568, {"Gross Pay", "198.88", "no rate", "198.88"}},
  };
  for (const auto& c : columns) {
    SCOPED_TRACE(c.left);
    EXPECT_EQ(Column(summary, kLeft + c.left), c.column);
  }
  // In the report's fonts: the heading bold, a card's line as a detail's.
  EXPECT_TRUE(Find(summary, "Payroll Summary").Font.Bold);
  EXPECT_EQ(Find(summary, "ANN").Font, Find(listing, "9:00").Font);
}

TEST_F(PayReportTest, OneEmployeesReportSumsThatCardAlone) {
  const TReportLayout layout = RunWith(Pay(), "BOB");
  ASSERT_EQ(layout.Pages.size(), 2u);
  EXPECT_EQ(Column(layout.Pages[1], kLeft + 8),
            (std::vector<std::string>{"Payroll Summary", "Employee", "BOB", "Batch Total"}));
  EXPECT_EQ(Column(layout.Pages[1], kLeft + 232),
            (std::vector<std::string>{"Regular", "8:00", "8:00"}));
}

TEST_F(PayReportTest, WithoutPayDataTheReportHasNoPay) {
  TPayData ratesOnly;
  ratesOnly.SetRate("BOB", 2000);
  TPayRules periodOnly;
  periodOnly.PeriodOvertime = true;
  TPayData periodRule;
  periodRule.SetRules(periodOnly);
  TPayRules offButChanged;
  offButChanged.DailyOvertimeMinutes = 60;
  offButChanged.MultiplierThousandths = 2000;
  TPayData offRules;
  offRules.SetRules(offButChanged);
  const struct {
    const char* what;
    TPayData pay;
    bool printed;
  } cases[] = {
      {"none", TPayData(), false},
      {"rules off", offRules, false},
      {"a rate", ratesOnly, true},
      {"a rule", periodRule, true},
  };
  const TReportLayout plain = Run();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TReportLayout layout = RunWith(c.pay);
    EXPECT_EQ(Count(layout, "Payroll Summary"), c.printed ? 1 : 0);
    EXPECT_EQ(Count(layout, "Gross Pay"), c.printed ? 3 : 0);
    if (c.printed) continue;
    // Exactly the report of a document that never had pay.
    ASSERT_EQ(layout.Pages.size(), plain.Pages.size());
    const std::vector<print::TTextItem> texts = Texts(layout.Pages[0]);
    const std::vector<print::TTextItem> plainTexts = Texts(plain.Pages[0]);
    ASSERT_EQ(texts.size(), plainTexts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].Text, plainTexts[i].Text);
      EXPECT_EQ(texts[i].Box, plainTexts[i].Box);
    }
  }
}

}  // namespace
}  // namespace horvane::testing
