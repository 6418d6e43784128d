// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card report laid out over WorkTab, checked on its items: what
// prints where, in which font, on which page, and with which totals.
#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "print/ReportLines.h"
#include "time/DurationFormat.h"

namespace horvane::testing {
namespace {

using print::TAlignment;
using print::TLineItem;
using print::TReportLayout;
using print::TShadeItem;

// Sheet coordinates: the half-inch margin, then the band offsets.
constexpr int kLeft = 48;
constexpr int kBodyTop = 48 + 117;

class TimeCardLayoutTest : public TReportFixture {};

TEST_F(TimeCardLayoutTest, PageHeaderElementsStandWhereTheTemplatePutsThem) {
  settings_.Rounding = 5;
  AddLine("ANN", "08:00", "12:00", 240);
  const TReportLayout layout = Run();
  ASSERT_EQ(layout.Pages.size(), 1u);
  const auto& page = layout.Pages[0];
  struct TCase {
    std::string text;
    print::TRect box;
    int height;
    bool bold, italic;
    TAlignment alignment;
  };
  const TCase cases[] = {
      {"03/16/2026 14:05", {kLeft + 0, 48, 161, 0}, 13, true, false, TAlignment::Left},
      {"Horvane", {kLeft + 208, 48, 305, 0}, 15, true, false, TAlignment::Center},
      {"Page: 1", {kLeft + 720 - 65, 48, 65, 0}, 12, true, false, TAlignment::Right},
      {"User: payroll", {kLeft + 0, 48 + 16, 193, 0}, 13, true, false, TAlignment::Left},
      {"Pay Period Ending 03/15/2026",
       {kLeft + 208, 48 + 19, 305, 0},
       12,
       true,
       false,
       TAlignment::Center},
      {"Note: Rounding of input times is in effect.",
       {kLeft + 8, 48 + 56, 697, 0},
       12,
       false,
       true,
       TAlignment::Left},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const print::TTextItem item = Find(page, c.text);
    EXPECT_EQ(item.Box.Left, c.box.Left);
    EXPECT_EQ(item.Box.Top, c.box.Top);
    EXPECT_EQ(item.Box.Width, c.box.Width);
    EXPECT_EQ(item.Font.Face, "Courier New");
    EXPECT_EQ(item.Font.PixelHeight, c.height);
    EXPECT_EQ(item.Font.Bold, c.bold);
    EXPECT_EQ(item.Font.Italic, c.italic);
    EXPECT_EQ(item.Alignment, c.alignment);
  }
  const auto rule = std::get<TLineItem>(*std::find_if(
      page.Items.begin(), page.Items.end(),
      [](const print::TReportItem& item) { return std::holds_alternative<TLineItem>(item); }));
  EXPECT_EQ(rule.Box.Left, kLeft + 8);
  EXPECT_EQ(rule.Box.Top, 48 + 72);
  EXPECT_EQ(rule.Box.Width, 697);
}

TEST_F(TimeCardLayoutTest, TwoEmployeesGetGroupsRunningTotalsAndAReportTotal) {
  AddLine("BOB", "09:00", "10:00", 60);
  AddLine("ANN", "08:00", "12:00", 240);
  AddLine("ANN", "13:00", "14:30", 90);
  AddLine("BOB", "10:00", "10:15", 15);
  AddLine("ANN", "15:00", "15:45", 45);
  AddLine("BOB", "11:00", "19:00", 480);
  const TReportLayout layout = Run();
  ASSERT_EQ(layout.Pages.size(), 1u);
  const auto& page = layout.Pages[0];

  // Employees in the "Employee" order, each line in entry order inside.
  EXPECT_EQ(Column(page, kLeft + 72),
            (std::vector<std::string>{"08:00", "13:00", "15:00", "09:00", "10:00", "11:00"}));
  EXPECT_EQ(Column(page, kLeft + 240),
            (std::vector<std::string>{"12:00", "14:30", "15:45", "10:00", "10:15", "19:00"}));
  EXPECT_EQ(Column(page, kLeft + 568),
            (std::vector<std::string>{"4:00", "5:30", "6:15", "1:00", "1:15", "9:15"}));
  // Elapsed per line, then each employee's total, then the report total.
  EXPECT_EQ(Column(page, kLeft + 400),
            (std::vector<std::string>{"4:00", "1:30", ":45", "6:15", "1:00", ":15", "8:00", "9:15",
                                      "15:30"}));
  EXPECT_EQ(Column(page, kLeft + 0),
            (std::vector<std::string>{"03/16/2026 14:05", "User: payroll", "Employee:  ANN",
                                      "Employee:  BOB"}));
  EXPECT_EQ(Count(layout, "Total for Employee"), 2);
  EXPECT_EQ(Count(layout, "Report Total"), 1);
  EXPECT_EQ(Count(layout, "  Start Time  "), 2);

  // The first group: header, its headings, the first detail line under it.
  const print::TTextItem employee = Find(page, "Employee:  ANN");
  EXPECT_EQ(employee.Box.Top, kBodyTop + 8);
  EXPECT_EQ(employee.Box.Width, 321);
  EXPECT_TRUE(employee.Font.Bold && employee.Font.Underline);
  const print::TTextItem heading = Find(page, "Cumulative");
  EXPECT_EQ(heading.Box.Left, kLeft + 560);
  EXPECT_EQ(heading.Box.Top, kBodyTop + 43);
  EXPECT_EQ(heading.Font.PixelHeight, 13);
  EXPECT_EQ(Find(page, "  Elapsed  ").Font.PixelHeight, 12);
  const print::TTextItem first = Find(page, "08:00");
  EXPECT_EQ(first.Box.Top, kBodyTop + 65);
  EXPECT_EQ(first.Alignment, TAlignment::Right);
  EXPECT_EQ(first.Box.Width, 65);
  EXPECT_EQ(first.Font.PixelHeight, 13);
  EXPECT_FALSE(first.Font.Bold);
  // The group footer after three lines.
  EXPECT_EQ(Find(page, "Total for Employee").Box.Top, kBodyTop + 65 + 3 * 17 + 16);
  EXPECT_TRUE(Find(page, "6:15").Font.Bold == false);
  // No rounding, not calculator mode: neither the note nor page headings.
  EXPECT_FALSE(Has(page, "Note: Rounding of input times is in effect."));
}

TEST_F(TimeCardLayoutTest, SeparatePagesStartEachEmployeeOnANewPage) {
  AddLines("ANN", 3);
  AddLines("BOB", 2);
  AddLines("CY", 1);
  report_.SeparatePages = true;
  const TReportLayout layout = Run();
  ASSERT_EQ(layout.Pages.size(), 3u);
  const char* const employees[] = {"Employee:  ANN", "Employee:  BOB", "Employee:  CY"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Find(layout.Pages[i], employees[i]).Box.Top, kBodyTop + 8) << employees[i];
    EXPECT_EQ(Find(layout.Pages[i], "Page: " + std::to_string(i + 1)).Box.Top, 48);
  }
  EXPECT_TRUE(Has(layout.Pages[2], "Report Total"));

  // The same lines without the switch share one page.
  report_.SeparatePages = false;
  EXPECT_EQ(Run().Pages.size(), 1u);
}

TEST_F(TimeCardLayoutTest, CalculatorModeHasPageHeadingsAndNoGroups) {
  settings_.CalculatorMode = true;
  AddLine("", "08:00", "09:00", 60);
  AddLine("", "10:00", "10:30", 30);
  const TReportLayout layout = Run();
  ASSERT_EQ(layout.Pages.size(), 1u);
  const auto& page = layout.Pages[0];
  const print::TTextItem heading = Find(page, "  Start Time  ");
  EXPECT_EQ(heading.Box.Top, 48 + 99);
  EXPECT_EQ(heading.Box.Left, kLeft + 48);
  EXPECT_EQ(Count(layout, "  Stop Time  "), 1);
  EXPECT_EQ(Count(layout, "Total for Employee"), 0);
  // Detail lines start right under the page header.
  EXPECT_EQ(Find(page, "08:00").Box.Top, kBodyTop);
  EXPECT_EQ(Column(page, kLeft + 568), (std::vector<std::string>{"1:00", "1:30"}));
  const print::TTextItem total = Find(page, "Report Total");
  EXPECT_EQ(total.Box.Top, kBodyTop + 2 * 17);
  EXPECT_EQ(Column(page, kLeft + 400), (std::vector<std::string>{"1:00", ":30", "1:30"}));
}

TEST_F(TimeCardLayoutTest, RoundingNoteIsOnEveryPage) {
  settings_.Rounding = 5;
  AddLines("ANN", 120);
  const TReportLayout layout = Run();
  ASSERT_EQ(layout.Pages.size(), 3u);
  for (const auto& page : layout.Pages) {
    EXPECT_EQ(Find(page, "Note: Rounding of input times is in effect.").Box.Top, 48 + 56);
  }
  settings_.Rounding = 0;
  EXPECT_EQ(Count(Run(), "Note: Rounding of input times is in effect."), 0);
}

TEST_F(TimeCardLayoutTest, PagesBreakAboveTheFooterAndGroupsCarryOn) {
  AddLines("ANN", 50);
  const TReportLayout layout = Run();
  ASSERT_EQ(layout.Pages.size(), 2u);
  // 44 lines fit between the group header and the page footer's 20 pixels.
  EXPECT_EQ(Column(layout.Pages[0], kLeft + 72).size(), 44u);
  int lowest = 0;
  for (const auto& item : Texts(layout.Pages[0])) lowest = std::max(lowest, item.Box.Top + 17);
  EXPECT_LE(lowest, 1056 - 48 - 20);
  // The second page goes on with the group, without a new group header,
  // the running total continuing.
  EXPECT_FALSE(Has(layout.Pages[1], "Employee:  ANN"));
  EXPECT_EQ(Column(layout.Pages[1], kLeft + 568).front(), "22:30");
  EXPECT_EQ(Find(layout.Pages[1], "Page: 2").Box.Left, kLeft + 720 - 65);
}

TEST_F(TimeCardLayoutTest, HundredthsPrintEveryTimeAndTotalInHundredths) {
  settings_.ResultUnits = false;
  AddLine("ANN", "08.00", "16.50", 510);
  AddLine("ANN", "17.00", "17.25", 15);
  const TReportLayout layout = Run();
  EXPECT_EQ(Column(layout.Pages[0], kLeft + 400),
            (std::vector<std::string>{"8.50", ".25", "8.75", "8.75"}));
  EXPECT_EQ(Column(layout.Pages[0], kLeft + 568), (std::vector<std::string>{"8.50", "8.75"}));
}

TEST_F(TimeCardLayoutTest, TotalsAreReadAsThirtyTwoBitNumbers) {
  // 100,000 hours and 40 seconds: a float keeps it only to about 42
  // seconds, and the narrowed total loses the minute the double shows.
  const double total = (100000.0 * 3600 + 40) / 86400;
  EXPECT_EQ(FormatDuration(total, false), "100000:01");
  EXPECT_EQ(print::TotalText(total, settings_), "100000:00");
  settings_.ResultUnits = false;
  EXPECT_EQ(print::TotalText(0.5, settings_), "12.00");
}

TEST_F(TimeCardLayoutTest, LinesWithoutAnEmployeePrintAnEmptyEmployeeLine) {
  AddLine("", "08:00", "09:00", 60);
  AddLine("ANN", "08:00", "09:00", 60);
  const TReportLayout layout = Run();
  const auto& page = layout.Pages[0];
  // The lines without an employee sort first, under an empty header.
  const auto employees = Column(page, kLeft + 0);
  ASSERT_EQ(employees.size(), 4u);
  EXPECT_EQ(employees[2], "");
  EXPECT_EQ(employees[3], "Employee:  ANN");
  EXPECT_EQ(Find(page, "Employee:  ANN").Box.Top, kBodyTop + 65 + 17 + 54 + 8);
  EXPECT_EQ(Count(layout, "Total for Employee"), 2);
}

std::vector<bool> Shading(const TReportLayout& layout) {
  // One entry per detail line: whether a shade lies under it.
  std::vector<bool> shaded;
  for (const auto& page : layout.Pages) {
    std::vector<int> shadeTops;
    for (const auto& item : page.Items) {
      if (const auto* shade = std::get_if<TShadeItem>(&item)) {
        EXPECT_EQ(shade->Level, 2);
        EXPECT_EQ(shade->Box.Height, 17);
        EXPECT_EQ(shade->Box.Width, 720);
        shadeTops.push_back(shade->Box.Top);
      }
    }
    for (const auto& text : Texts(page)) {
      if (text.Box.Left != kLeft + 72) continue;
      shaded.push_back(std::find(shadeTops.begin(), shadeTops.end(), text.Box.Top) !=
                       shadeTops.end());
    }
  }
  return shaded;
}

TEST_F(TimeCardLayoutTest, ShadingAlternatesAcrossPagesAndRunsAndStopsWhenSwitchedOff) {
  AddLines("ANN", 45);
  TReportLayout layout = Run();
  ASSERT_EQ(layout.Pages.size(), 2u);
  std::vector<bool> shaded = Shading(layout);
  ASSERT_EQ(shaded.size(), 45u);
  for (std::size_t i = 0; i < shaded.size(); ++i) EXPECT_EQ(shaded[i], i % 2 == 1) << i;

  // The alternation belongs to the report window: after 45 lines the next
  // run of the same window begins with a shaded line...
  EXPECT_TRUE(Shading(Run()).front());
  // ...unless shading is off, which leaves the alternation where it was.
  report_.NoShading = true;
  shaded = Shading(Run());
  EXPECT_EQ(std::count(shaded.begin(), shaded.end(), true), 0);
  report_.NoShading = false;
  EXPECT_FALSE(Shading(Run()).front());

  // A new window (the next start of the program) begins unshaded.
  print::TTimeCardReport fresh;
  const std::vector<TTimeLine> lines = print::ReportLines(dm_, std::nullopt);
  print::TTimeLineSource source(lines, settings_);
  EXPECT_FALSE(Shading(fresh.Run(source, settings_)).front());
}

TEST_F(TimeCardLayoutTest, AnIdWithAQuotePrintsThatEmployeeOnly) {
  AddLine("O", "07:00", "08:00", 60);
  AddLine("O'BRIEN", "09:00", "09:30", 30);
  AddLine("O'BRIEN", "10:00", "11:00", 60);
  AddLine("X'", "12:00", "13:00", 60);
  AddLine("O'BRIEN'S", "14:00", "15:00", 60);
  struct TCase {
    std::string id;
    std::vector<std::string> starts;
    std::string total;
  };
  const TCase cases[] = {{"O'BRIEN", {"09:00", "10:00"}, "1:30"},
                         {"X'", {"12:00"}, "1:00"},
                         {"O", {"07:00"}, "1:00"},
                         {"O'BRIEN'S", {"14:00"}, "1:00"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.id);
    const TReportLayout layout = Run(c.id);
    ASSERT_EQ(layout.Pages.size(), 1u);
    EXPECT_EQ(Column(layout.Pages[0], kLeft + 72), c.starts);
    EXPECT_EQ(Column(layout.Pages[0], kLeft + 0).back(), "Employee:  " + c.id);
    EXPECT_EQ(Count(layout, "Employee:  O"), c.id == "O" ? 1 : 0);
    EXPECT_EQ(Column(layout.Pages[0], kLeft + 400).back(), c.total);
  }
}

TEST_F(TimeCardLayoutTest, APickedFixedPitchPrinterFontGivesItsFaceAndKeepsTheSizes) {
  settings_.PrinterFont = {"Liberation Mono", 0x0000FF, -13, TFontPitch::Fixed, 10, false, false};
  AddLine("ANN", "08:00", "09:00", 60);
  TReportLayout layout = Run();
  const print::TTextItem start = Find(layout.Pages[0], "08:00");
  EXPECT_EQ(start.Font.Face, "Liberation Mono");
  EXPECT_EQ(start.Font.Color, 0xFF0000u);
  EXPECT_EQ(start.Font.PixelHeight, 13);
  EXPECT_TRUE(Find(layout.Pages[0], "Horvane").Font.Bold);
  // The dialog's own (proportional) font was never picked: the designed
  // face stays.
  settings_.PrinterFont = DialogFont();
  layout = Run();
  EXPECT_EQ(Find(layout.Pages[0], "08:00").Font.Face, "Courier New");
}

TEST_F(TimeCardLayoutTest, AnEmptyTablePrintsHeaderAndAZeroTotal) {
  const TReportLayout layout = Run();
  ASSERT_EQ(layout.Pages.size(), 1u);
  EXPECT_EQ(Find(layout.Pages[0], "Report Total").Box.Top, kBodyTop);
  EXPECT_EQ(Column(layout.Pages[0], kLeft + 400), (std::vector<std::string>{":00"}));
}

}  // namespace
}  // namespace horvane::testing
