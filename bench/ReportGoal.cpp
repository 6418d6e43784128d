// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/ReportGoal.h"

namespace horvane::bench {

Goal ReportVsCsvGoal(const Results& results) {
  // Measured is CSV time over report time. For example, CSV at 0.5 s and the report at 1.2 s gives
  // 0.417, which is above 0.333 and meets the goal.
  Goal goal{"report_pdf_vs_csv_export_100k", std::nullopt, 1.0 / 3.0,
            "horvane-cli export --format csv / horvane-cli report to PDF, same 100k-line "
            "document, time (0.333 = within 3 times)"};
  const auto report = results.find(kReportPdf);
  const auto csv = results.find(kExportCsv);
  // If either run is missing, or the report time is not positive, `measured` stays empty.
  if (report != results.end() && csv != results.end() && report->second.secondsPerIteration > 0) {
    goal.measured = csv->second.secondsPerIteration / report->second.secondsPerIteration;
  }
  return goal;
}

}  // namespace horvane::bench
