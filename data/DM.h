// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TDM: the data module that owns the time card tables.
//
// All time lines of the open document live in the memory table
// "TimeTrx.DAT". TDM creates it, keeps two cursors on it (TimeTrx for the
// grid and the entry path, WorkTab for sums and for handing the lines out),
// gives new lines the current employee, marks the document modified on
// every change, and sums elapsed times. StreamTab is the cursor of the
// document container, used only while a document is saved or loaded.
//
// The layers above read lines only through VisitLines, as plain values;
// WorkTab and its field objects stay the data module's own.
//
// The tables live in the process-wide memory database, so one TDM at a time
// may have its tables open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/TimeLine.h"
#include "engine/public/EngineField.h"
#include "engine/public/EngineTable.h"

namespace horvane {

struct TCurrentSettings;

inline constexpr std::string_view kMemoryDatabase = "Memory";
inline constexpr std::string_view kTimeTrxTable = "TimeTrx.DAT";
inline constexpr std::string_view kStreamTable = "Stream.DAT";

// The filter that selects the lines of one employee. Quote characters in the
// ID are doubled, so that the ID is always read as one literal and can never
// change what the expression does. Both cursors compare without partial
// matching, so a final "*" in an ID is a character like any other.
std::string EmployeeFilterText(const std::string& employeeId);
// The lines without an employee (calculator mode, and the grid after Next
// and after a document is opened).
inline constexpr std::string_view kNoEmployeeFilter = "[Employee ID] = ''";

// The value to store in "Elapsed" for the elapsed time `elapsed` of a line.
// The field keeps a time of day, which has no room for a whole day: a line
// of exactly 24 hours (possible when rounding carries the stop time to
// midnight) is stored as the last millisecond of the day instead of as 0,
// so that totals recomputed from the table keep the day.
double ElapsedForStorage(double elapsed);

// The milliseconds a line adds to a total for the value stored in its
// "Elapsed" field (a time field's milliseconds since midnight): what
// DayFractionToMilliseconds makes of the field's day fraction, without the
// floating point.
std::int64_t ElapsedMsOfStored(std::int64_t stored);

class TDM {
 public:
  TDM();
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  engine::TEngineTable TimeTrx;
  engine::TEngineTable WorkTab;
  engine::TEngineTable StreamTab;

  // Field objects of TimeTrx.
  engine::TEngineField* TimeTrxRecordNumber;
  engine::TEngineField* TimeTrxStartTime;
  engine::TEngineField* TimeTrxStopTime;
  engine::TEngineField* TimeTrxElapsed;
  engine::TEngineField* TimeTrxEmployeeID;
  // Field objects of WorkTab, in the same order.
  engine::TEngineField* WorkTabRecordNumber;
  engine::TEngineField* WorkTabStartTime;
  engine::TEngineField* WorkTabStopTime;
  engine::TEngineField* WorkTabElapsed;
  engine::TEngineField* WorkTabEmployeeID;

  // True when the time table changed since it was created, loaded or saved.
  bool Modified = false;
  // Grows with every change of the time table, its creation and its end,
  // so that a watcher can tell whether anything changed since it looked.
  std::uint64_t Changes = 0;

  // The main window's CurrentEmployee, read when a new line starts. Without
  // it new lines get no employee.
  std::function<std::string()> CurrentEmployee;
  // The settings the display text of "Elapsed" follows (its result units):
  // those of the session that owns this data module (TSession). Without
  // them the text is in hours and minutes, the default.
  const TCurrentSettings* Settings = nullptr;

  // Creates "TimeTrx.DAT" unless it exists (see CreateTimeCardTable).
  void CreateTimeTrxTable();
  // CreateTimeTrxTable, then opens TimeTrx and WorkTab; Modified = false.
  void OpenTimeTables();
  // Closes both cursors and deletes the table: every line is gone.
  void CloseTimeTables();

  // New-record event of both cursors. Raises std::invalid_argument, and the
  // new line is cancelled, when CurrentEmployee answers an ID the table
  // cannot store as it is (EmployeeIdProblem).
  void TimeTrxNewRecord(engine::TEngineTable& dataSet);
  // After-insert, after-edit, after-post and after-delete of TimeTrx.
  void TrxTableChange(engine::TEngineTable& dataSet);

  // The sum of "Elapsed" over the lines that pass `filterText`, in whole
  // milliseconds: the stored values are whole milliseconds, so the sum is
  // exact at any number of lines. WorkTab keeps that filter on afterwards.
  std::int64_t SumElapsedMs(const std::string& filterText);
  // The same over every line; the filter text of WorkTab stays as it was.
  std::int64_t SumAllElapsedMs();

  // The exact sums above as day fractions (for the totals and FormatDuration).
  double SumElapsed(const std::string& filterText);
  double SumAllElapsed();

  // Hands `visit` every line of `scope`, in its order, one at a time (the
  // value lives for the call only). `visit` answers false to stop early.
  // WorkTab's index and filter are what they were before once the visit
  // ends, however it ends, a raise from `visit` included; its position is
  // not kept. Lines posted through TimeTrx just before are seen. `visit`
  // must not change the time table.
  void VisitLines(const TLineScope& scope, const std::function<bool(const TTimeLine&)>& visit);

  // Display text of "Elapsed" in both cursors: the duration in the result
  // units of Settings; empty when the value cannot be read.
  void TimeTrxElapsedGetText(engine::TEngineField& sender, std::string& text, bool displayText);

  // Creates a memory table of the time table's structure named `tableName`
  // unless it exists: created from the creation definitions, then
  // restructured to the final ones. Loading a document builds its staging
  // table the same way.
  static void CreateTimeCardTable(const std::string& tableName);

 private:
  void DeclareTimeFields(engine::TEngineTable& table, int stopWidth, engine::TEngineField** fields);
  std::int64_t SumWorkTabMs();
};

}  // namespace horvane
