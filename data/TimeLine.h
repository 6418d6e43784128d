// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One time line as the layers above the data module see it: a plain value,
// copied out of the time table, so that nobody above needs the table's
// cursors, field objects or filters to read the lines (TDM::VisitLines).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace horvane {

struct TCurrentSettings;

struct TTimeLine {
  // "Record Number" (an auto-increment field).
  std::int32_t RecordNumber = 0;
  // "Employee ID", "Start Time" and "Stop Time" as stored: Windows-1252,
  // the start and stop texts exactly as they were keyed in. "" for a line
  // without an employee.
  std::string Employee;
  std::string Start;
  std::string Stop;
  // "Elapsed" in whole milliseconds, as a total counts it
  // (ElapsedMsOfStored); 0 for a line without an elapsed time, which only a
  // line appended without one has (every posted or loaded line has one).
  std::int64_t ElapsedMs = 0;

  bool operator==(const TTimeLine&) const = default;
};

// "Elapsed" as a day fraction, exactly as the table's time field reads it.
double ElapsedDayFraction(const TTimeLine& line);

// "Elapsed" as the grid shows it, in the result units of `settings`.
std::string ElapsedText(const TTimeLine& line, const TCurrentSettings& settings);

// Which lines a visit hands out, and in which order.
struct TLineScope {
  enum class TOrder {
    // "Record Number" order: the order lines were made in.
    RecordNumber,
    // Grouped by employee in the "Employee" index's order (IDs compared
    // without regard to case), as the report prints them.
    Employee,
  };
  // Nothing: every line. Otherwise only the lines of this employee (stored
  // text), compared exactly as the program's employee filter compares.
  std::optional<std::string> Employee;
  TOrder Order = TOrder::RecordNumber;

  static TLineScope All(TOrder order = TOrder::RecordNumber) { return {std::nullopt, order}; }
  static TLineScope Of(std::string employee, TOrder order = TOrder::RecordNumber) {
    return {std::move(employee), order};
  }
};

}  // namespace horvane
