// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tool's commands. Each writes its result to `out` and its complaints
// to `err`, and answers the exit code.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/PayRules.h"
#include "time/TimeSettings.h"

namespace horvane::cli {

inline constexpr int kExitOk = 0;
// The input was refused or problems were found.
inline constexpr int kExitRefused = 1;
// Bad usage, or a file that cannot be read or written.
inline constexpr int kExitUsage = 2;

// Pay period ending date, line count, each employee's line count and total,
// and the batch total, as text or as JSON.
int RunInfo(const std::string& file, bool json, std::ostream& out, std::ostream& err);

// Every line as CSV ("csv") or the whole document as JSON ("json"), to
// `outPath` or, when it is empty, to `out`.
int RunExport(const std::string& file, const std::string& format, const std::string& outPath,
              std::ostream& out, std::ostream& err);

// The full integrity check of the document and of the time cards it
// carries; every problem is listed.
int RunCheck(const std::string& file, std::ostream& out, std::ostream& err);

struct TImportOptions {
  std::string CsvPath;
  std::string OutPath;
  std::chrono::year_month_day PayDate;
  TimeSettings Time;
  // The pay rules and rates the document carries; every ID with a rate must
  // be an employee of the CSV.
  TPayData Pay;
};

// Builds a document from CSV rows "employee,start,stop" as an operator would
// have keyed them under the given settings, and saves it to OutPath.
int RunImport(const TImportOptions& options, std::ostream& out, std::ostream& err);

// The payroll summary of the document: every employee of its list with
// paid, regular, overtime and break time and, where they have a rate, the
// money; then the batch's gross. `format` is "text", "csv" or "json".
int RunPay(const std::string& file, const std::string& format, std::ostream& out,
           std::ostream& err);

struct TReportOptions {
  std::string File;
  std::string OutPath;
  // Stored as given (UTF-8); nothing for every employee.
  std::optional<std::string> Employee;
  bool SeparatePages = false;
  bool NoShading = false;
  std::string Title = "Horvane";
};

// The time card report of the document, as the program prints it, written
// as a PDF to OutPath. The document's settings decide the units, the
// rounding note and calculator mode.
int RunReport(const TReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace horvane::cli
