// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card lines as the report reads them: WorkTab of the data module,
// in the order and under the filter the report options have set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/DM.h"
#include "print/ReportBands.h"

namespace horvane::print {

// The first entry of the report options' employee list. The blank sorts it
// before every employee ID.
inline constexpr std::string_view kAllEmployees = " ALL EMPLOYEES";

// Readies WorkTab for a report: the "Employee" index, so lines come grouped
// by employee; no filter, or the lines of `employee` (stored text) alone;
// refreshed, so it sees every line posted through TimeTrx. The filter is
// built with EmployeeFilterText, so an ID with a quote in it selects that
// employee's lines and nothing else.
void SelectReportLines(TDM& dm, const std::optional<std::string>& employee);

// Fields "Employee ID", "Start Time" and "Stop Time" as UTF-8 text,
// "Elapsed" as its number (a day fraction) and its display text.
class TWorkTabSource final : public TReportDataSource {
 public:
  explicit TWorkTabSource(TDM& dm) : dm_(dm) {}

  void First() override;
  bool Eof() override;
  void Next() override;
  TReportValue FieldValue(const std::string& field) override;

 private:
  TDM& dm_;
};

}  // namespace horvane::print
