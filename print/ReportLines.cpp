// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/ReportLines.h"

#include <stdexcept>

#include "engine/public/TextCodec.h"

namespace horvane::print {

std::vector<TTimeLine> ReportLines(TDM& dm, const std::optional<std::string>& employee) {
  std::vector<TTimeLine> lines;
  // Each line the visit hands over is copied, so the result does not refer to the data module.
  dm.VisitLines({.Employee = employee, .Order = TLineScope::TOrder::Employee},
                [&lines](const TTimeLine& line) {
                  lines.push_back(line);
                  return true;
                });
  return lines;
}

TReportValue TTimeLineSource::FieldValue(const std::string& field) {
  // at() throws std::out_of_range when read past the last line.
  const TTimeLine& line = lines_.at(at_);
  if (field == "Elapsed") {
    // Only Elapsed carries a number, a day fraction; the other fields carry 0.
    return {ElapsedText(line, settings_), ElapsedDayFraction(line)};
  }
  const std::string* stored = nullptr;
  if (field == "Employee ID") stored = &line.Employee;
  if (field == "Start Time") stored = &line.Start;
  if (field == "Stop Time") stored = &line.Stop;
  // An unknown field name throws rather than printing empty.
  if (stored == nullptr) throw std::out_of_range("no report field " + field);
  return {engine::Windows1252ToUtf8(*stored), 0};
}

}  // namespace horvane::print
