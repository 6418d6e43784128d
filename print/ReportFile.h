// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card report straight to a PDF file: the one path behind
// `horvane-cli report` and the window's File > Export PDF.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "data/PayRules.h"
#include "print/ReportItems.h"

namespace horvane {
class TDM;
struct TCurrentSettings;
}

namespace horvane::print {

struct TReportFileOptions {
  // Stored text (Windows-1252, upper case as the employee list has it);
  // nothing for every employee.
  std::optional<std::string> Employee;
  bool SeparatePages = false;
  bool NoShading = false;
  std::string Title = "Horvane";
};

enum class TReportFileResult {
  Written,
  // An employee was asked for who has no lines; nothing was written.
  NoLines,
  // Painting the pages failed; whatever was at the path is unchanged.
  NotDrawn,
  // Writing, flushing or renaming failed; whatever was at the path is
  // unchanged.
  NotWritten,
};

// Lays the report of the data module's lines out (`settings` decide units,
// rounding note, calculator mode and the printer font) and writes it as a
// PDF (US Letter, portrait) to `path` by a temporary file and a rename.
// With `pay`, the document's pay data, the report has its pay lines and
// the payroll summary over `employees` (the employee list). Needs a Qt
// application object.
TReportFileResult WriteTimeCardReportFile(TDM& dm, const TCurrentSettings& settings,
                                          std::chrono::year_month_day payDate,
                                          const TReportFileOptions& options,
                                          const std::string& path, const TPayData* pay = nullptr,
                                          const std::vector<std::string>& employees = {});

// Writes a laid-out report as a PDF to `path` by a temporary file and a
// rename: the one way a report becomes a PDF file, behind the above and
// the preview's "Save as PDF", so that both look the same. NotDrawn and
// NotWritten as above.
TReportFileResult WriteReportLayoutFile(const TReportLayout& layout, const std::string& path);

}  // namespace horvane::print
