// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A time card table with lines, the settings of one test, and a report
// template run over the lines; helpers that read the laid-out items.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/DM.h"
#include "print/TimeCardReport.h"
#include "settings/CurrentSettings.h"

namespace horvane::testing {

class TReportFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Posts a line of `minutes` minutes for `employee`.
  void AddLine(const std::string& employee, const std::string& start, const std::string& stop,
               int minutes);
  // `count` lines of 30 minutes each for `employee`.
  void AddLines(const std::string& employee, int count);

  // Runs the report over the lines the options dialog would choose, under
  // settings_.
  print::TReportLayout Run(const std::optional<std::string>& employee = std::nullopt);

  TCurrentSettings settings_;
  TDM dm_;
  std::string currentEmployee_;
  print::TTimeCardReport report_;
};

// The text items of a page, in the order they were laid out.
std::vector<print::TTextItem> Texts(const print::TReportPage& page);
// Those whose box starts `left` pixels from the sheet's left edge.
std::vector<std::string> Column(const print::TReportPage& page, int left);
// The first text item with exactly `text`; fails the test when there is none.
print::TTextItem Find(const print::TReportPage& page, const std::string& text);
bool Has(const print::TReportPage& page, const std::string& text);
int Count(const print::TReportLayout& layout, const std::string& text);

}  // namespace horvane::testing
