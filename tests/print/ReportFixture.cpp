// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReportFixture.h"

#include <ctime>

#include "print/ReportLines.h"

namespace horvane::testing {

// dm_ keeps a pointer to settings_, so any setting a test changes after SetUp is the one both dm_
// and Run see.
void TReportFixture::SetUp() {
  dm_.Settings = &settings_;
  // The callback reads currentEmployee_ on each call instead of holding a copy, so it answers with
  // whichever employee AddLine set last.
  dm_.CurrentEmployee = [this] { return currentEmployee_; };
  dm_.OpenTimeTables();
  report_.UserName = "payroll";
  report_.PayDateText = "03/15/2026";
  // A fixed clock keeps the printed date stable: tm_year counts from 1900 and tm_mon from zero, so
  // 126, 2, 16 at 14:05 prints as "03/16/2026 14:05".
  report_.Report.Clock = [] {
    std::tm time{};
    time.tm_year = 126;
    time.tm_mon = 2;
    time.tm_mday = 16;
    time.tm_hour = 14;
    time.tm_min = 5;
    return time;
  };
}

void TReportFixture::TearDown() {
  dm_.CloseTimeTables();
}

void TReportFixture::AddLine(const std::string& employee, const std::string& start,
                             const std::string& stop, int minutes) {
  currentEmployee_ = employee;
  dm_.TimeTrx.Append();
  dm_.TimeTrxStartTime->SetAsString(start);
  dm_.TimeTrxStopTime->SetAsString(stop);
  // Elapsed is stored as a fraction of a day: 30 minutes becomes 30 / 1440, about 0.0208.
  dm_.TimeTrxElapsed->SetAsDateTime(minutes / 1440.0);
  dm_.TimeTrx.Post();
}

void TReportFixture::AddLines(const std::string& employee, int count) {
  // Every line is the same 08:00 to 08:30, so page breaks and totals depend only on the count.
  for (int i = 0; i < count; ++i) AddLine(employee, "08:00", "08:30", 30);
}

print::TReportLayout TReportFixture::Run(const std::optional<std::string>& employee) {
  // lines is built first and outlives both source and the Run call that reads through it.
  const std::vector<TTimeLine> lines = print::ReportLines(dm_, employee);
  print::TTimeLineSource source(lines, settings_);
  return report_.Run(source, settings_);
}

std::vector<print::TTextItem> Texts(const print::TReportPage& page) {
  std::vector<print::TTextItem> texts;
  for (const print::TReportItem& item : page.Items) {
    // Only text items are kept, in layout order; shades and rules are skipped.
    if (const auto* text = std::get_if<print::TTextItem>(&item)) texts.push_back(*text);
  }
  return texts;
}

std::vector<std::string> Column(const print::TReportPage& page, int left) {
  std::vector<std::string> column;
  for (const print::TTextItem& text : Texts(page)) {
    // Items are grouped by the left edge of their box, not of the drawn text; for example,
    // Column(page, 48 + 72) gives the start times.
    if (text.Box.Left == left) column.push_back(text.Text);
  }
  return column;
}

print::TTextItem Find(const print::TReportPage& page, const std::string& text) {
  for (const print::TTextItem& item : Texts(page)) {
    if (item.Text == text) return item;
  }
  // A miss is a non-fatal failure: the test goes on with a default-constructed item.
  ADD_FAILURE() << "no text \"" << text << "\" on page " << page.Number;
  return {};
}

bool Has(const print::TReportPage& page, const std::string& text) {
  for (const print::TTextItem& item : Texts(page)) {
    // Unlike Find, a miss only returns false and does not fail the test.
    if (item.Text == text) return true;
  }
  return false;
}

int Count(const print::TReportLayout& layout, const std::string& text) {
  int count = 0;
  for (const print::TReportPage& page : layout.Pages) {
    // Counts exact matches over every page, so a heading that is repeated on two pages counts
    // twice.
    for (const print::TTextItem& item : Texts(page)) count += item.Text == text ? 1 : 0;
  }
  return count;
}

}  // namespace horvane::testing
