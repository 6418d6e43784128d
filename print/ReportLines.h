// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card lines as the report reads them: copied out of the data
// module (TDM::VisitLines) in the report's order, then handed to the
// report engine as its data source.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DM.h"
#include "data/TimeLine.h"
#include "print/ReportBands.h"
#include "settings/CurrentSettings.h"

namespace horvane::print {

// The first entry of the report options' employee list. The blank sorts it
// before every employee ID.
inline constexpr std::string_view kAllEmployees = " ALL EMPLOYEES";

// The lines a report prints, grouped by employee in the "Employee" index's
// order: every line, or the lines of `employee` (stored text) alone,
// selected exactly as the program's employee filter selects them (an ID
// with a quote in it selects that employee's lines and nothing else).
std::vector<TTimeLine> ReportLines(TDM& dm, const std::optional<std::string>& employee);

// Fields "Employee ID", "Start Time" and "Stop Time" as UTF-8 text,
// "Elapsed" as its number (a day fraction) and its display text in the
// result units of `settings`. Both arguments must outlive the source.
class TTimeLineSource final : public TReportDataSource {
 public:
  TTimeLineSource(const std::vector<TTimeLine>& lines, const TCurrentSettings& settings)
      : lines_(lines), settings_(settings) {}

  void First() override { at_ = 0; }
  bool Eof() override { return at_ >= lines_.size(); }
  void Next() override { ++at_; }
  TReportValue FieldValue(const std::string& field) override;

 private:
  const std::vector<TTimeLine>& lines_;
  const TCurrentSettings& settings_;
  std::size_t at_ = 0;
};

}  // namespace horvane::print
