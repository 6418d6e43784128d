// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The time card report's figure: laying out and writing the PDF of a
// document against exporting the same document as CSV.
#pragma once

#include "bench/Ratios.h"

namespace horvane::bench {

inline constexpr const char* kReportPdf = "report_pdf/horvane/100000";
inline constexpr const char* kExportCsv = "export_csv/horvane/100000";

// CSV export time / report time; the goal 1/3 means the report may cost
// at most three times the export. Not measured in a build without Qt.
Goal ReportVsCsvGoal(const Results& results);

}  // namespace horvane::bench
