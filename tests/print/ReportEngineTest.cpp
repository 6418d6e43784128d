// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The band engine on a template of its own: group levels, running totals
// per level, hidden bands, conditions and before-print events.
#include <gtest/gtest.h>

#include <tuple>

#include "ReportFixture.h"
#include "print/ReportEngine.h"

namespace horvane::testing {
namespace {

using namespace horvane::print;

// Records of (region, store, amount).
class TRows final : public TReportDataSource {
 public:
  explicit TRows(std::vector<std::tuple<std::string, std::string, double>> rows)
      : rows_(std::move(rows)) {}
  // Run goes back to the first row through First, so the same TRows can be run twice, as the
  // page-break test does.
  void First() override { at_ = 0; }
  bool Eof() override { return at_ >= rows_.size(); }
  void Next() override { ++at_; }
  // Only region and store are text fields, each with number 0; any other name, amount included,
  // gives the amount as its whole-number text along with its exact value. A row past the end
  // throws from at().
  TReportValue FieldValue(const std::string& field) override {
    const auto& [region, store, amount] = rows_.at(at_);
    if (field == "region") return {region, 0};
    if (field == "store") return {store, 0};
    return {std::to_string(static_cast<int>(amount)), amount};
  }

 private:
  std::vector<std::tuple<std::string, std::string, double>> rows_;
  std::size_t at_ = 0;
};

// Every element is 50 wide. The band engine lays it out at the given left edge, and Stream later
// reads it back by that edge.
TReportElement Show(const std::string& name, int left, const std::string& variable) {
  TReportElement element;
  element.Name = name;
  element.Left = left;
  element.Width = 50;
  element.Variable = variable;
  return element;
}

TReportVariable Var(const std::string& name, TVariableKind kind, const std::string& field = "") {
  TReportVariable variable;
  variable.Name = name;
  variable.Kind = kind;
  variable.Field = field;
  return variable;
}

TReport NestedTemplate() {
  TReport report;
  report.PageHeader.Height = 10;
  report.Variables = {Var("region", TVariableKind::DataField, "region"),
                      Var("store", TVariableKind::DataField, "store"),
                      Var("amount", TVariableKind::DataField, "amount")};
  // One running total of amount. Each group level resets it, and the report keeps it separately
  // per level.
  TReportVariable sum = Var("sum", TVariableKind::RunningTotal);
  sum.Summed = "amount";
  report.Variables.push_back(sum);
  for (int level = 0; level < 3; ++level) {
    TReportVariable total = Var("total" + std::to_string(level), TVariableKind::Computed);
    // Level 0 is the whole report, 1 the region and 2 the store. The "=" prefix tells a total from
    // a raw amount in the output stream.
    total.GetData = [level](TReport& r) {
      const double value = r.Total("sum", level);
      return TReportValue{"=" + std::to_string(static_cast<int>(value)), value};
    };
    report.Variables.push_back(total);
  }
  TReportGroup region;
  region.Name = "region";
  region.Expression = "region";
  region.Header.Height = 10;
  region.Header.Elements = {Show("regionName", 0, "region")};
  region.Footer.Height = 10;
  region.Footer.Elements = {Show("regionTotal", 200, "total1")};
  // The copy keeps the region's 10-high header and footer, so only the name, expression and
  // elements need replacing.
  TReportGroup store = region;
  store.Name = "store";
  store.Expression = "store";
  store.Header.Elements = {Show("storeName", 100, "store")};
  store.Footer.Elements = {Show("storeTotal", 300, "total2")};
  report.Groups = {region, store};
  report.Detail.Height = 10;
  // The detail shows the store-level total beside each amount. It therefore runs 1, 3 within store
  // A and restarts at 4 for store B.
  report.Detail.Elements = {Show("amount", 400, "amount"), Show("running", 500, "total2")};
  report.ReportFooter.Height = 10;
  report.ReportFooter.Elements = {Show("grand", 600, "total0")};
  return report;
}

// The texts of every page in order, each with its column (left edge less
// the margin) to tell the bands apart.
std::vector<std::string> Stream(const TReportLayout& layout) {
  std::vector<std::string> stream;
  for (const auto& page : layout.Pages) {
    for (const auto& text : Texts(page)) {
      stream.push_back(std::to_string(text.Box.Left - layout.Page.LeftMargin) + ":" + text.Text);
    }
  }
  return stream;
}

TEST(ReportEngineTest, NestedGroupsBreakAndResetTheirOwnRunningTotals) {
  TReport report = NestedTemplate();
  TRows rows({{"EAST", "A", 1}, {"EAST", "A", 2}, {"EAST", "B", 4}, {"WEST", "B", 8}});
  // The region footer adds 1 + 2 + 4 = 7 for EAST, and the report footer adds 7 + 8 = 15.
  const std::vector<std::string> expected = {
      "0:EAST", "100:A", "400:1", "500:=1", "400:2", "500:=3", "300:=3", "100:B", "400:4", "500:=4",
      "300:=4", "200:=7",
      // A new region starts a new store even with the same store value.
      "0:WEST", "100:B", "400:8", "500:=8", "300:=8", "200:=8", "600:=15"};
  EXPECT_EQ(Stream(report.Run(rows)), expected);
}

TEST(ReportEngineTest, HiddenBandsConditionsAndEventsShapeTheOutput) {
  TReport report = NestedTemplate();
  // With the region bands hidden, the region still breaks. WEST with store A again starts a new
  // store header, and its total restarts at 4.
  report.Groups[0].Header.Enabled = false;
  report.Groups[0].Footer.Enabled = false;
  TReportElement& amount = report.Detail.Element("amount");
  // The first row's amount is 1, so its amount text is dropped while the running total on the same
  // line still prints.
  amount.PrintWhen = [](TReport& r) { return r.Value("amount").Number > 1; };
  TReportElement& running = report.Detail.Element("running");
  // The event runs per line on the element as printed. The amounts 1, 2 and 4 move it to 10, 20
  // and 40 and mark it with "!".
  running.BeforePrint = [](TReport& r, TReportElement& element) {
    element.Text += "!";
    element.Left = 10 * static_cast<int>(r.Value("amount").Number);
  };
  TRows rows({{"EAST", "A", 1}, {"EAST", "A", 2}, {"WEST", "A", 4}});
  const std::vector<std::string> expected = {"100:A", "10:=1!", "400:2",  "20:=3!", "300:=3",
                                             "100:A", "400:4",  "40:=4!", "300:=4", "600:=7"};
  EXPECT_EQ(Stream(report.Run(rows)), expected);
}

TEST(ReportEngineTest, ForcedNewPagesNeverLeaveAnEmptyPageAndHeadersKeepWithTheirLines) {
  TReport report = NestedTemplate();
  // The break before WEST starts page 2, but the first region does not push out a blank page
  // before EAST.
  report.Groups[0].ForceNewPage = true;
  TRows rows({{"EAST", "A", 1}, {"WEST", "A", 2}});
  TReportLayout layout = report.Run(rows);
  ASSERT_EQ(layout.Pages.size(), 2u);
  EXPECT_EQ(Texts(layout.Pages[0]).front().Text, "EAST");
  EXPECT_EQ(Texts(layout.Pages[1]).front().Text, "WEST");

  // A page with room for the region and store headers but not for the
  // line under them moves all three on.
  report.Groups[0].ForceNewPage = false;
  // The first region ends at 108; the page's body ends at 133.
  report.Page.Height = 133 + 48;
  report.PageFooter.Height = 0;
  layout = report.Run(rows);
  ASSERT_EQ(layout.Pages.size(), 2u);
  EXPECT_FALSE(Has(layout.Pages[0], "WEST"));
  EXPECT_EQ(Texts(layout.Pages[1]).front().Text, "WEST");
  for (const auto& page : layout.Pages) {
    for (const auto& text : Texts(page)) {
      // Every band here is 10 high, so each text's top plus 10 must stay within the printable area
      // on both pages.
      EXPECT_LE(text.Box.Top + 10, report.Page.PrintableBottom());
    }
  }
}

}  // namespace
}  // namespace horvane::testing
