// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DM.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/EmployeeId.h"

#include "settings/CurrentSettings.h"
#include "time/DurationFormat.h"
#include "time/TimeOfDayMs.h"

namespace horvane {

using engine::TEngineField;
using engine::TEngineTable;

std::string EmployeeFilterText(const std::string& employeeId) {
  std::string text = "[Employee ID] = '";
  for (const char c : employeeId) {
    text += c;
    if (c == '\'') text += '\'';
  }
  text += '\'';
  return text;
}

double ElapsedForStorage(double elapsed) {
  constexpr double kLastMillisecond =
      static_cast<double>(kMillisecondsPerDay - 1) / kMillisecondsPerDay;
  return elapsed > kLastMillisecond ? kLastMillisecond : elapsed;
}

TDM::TDM() {
  for (TEngineTable* table : {&TimeTrx, &WorkTab, &StreamTab}) {
    table->SetDatabaseName(std::string(kMemoryDatabase));
  }
  TimeTrx.SetTableName(std::string(kTimeTrxTable));
  TimeTrx.SetIndexFieldNames("Record Number");
  WorkTab.SetTableName(std::string(kTimeTrxTable));
  WorkTab.SetIndexFieldNames("Record Number");
  StreamTab.SetTableName(std::string(kStreamTable));
  // A constant ending in "*" would otherwise select every ID that begins
  // with the rest: an ID such as "A*" must select only its own lines.
  TimeTrx.SetFilterOptions(engine::foNoPartialCompare);
  WorkTab.SetFilterOptions(engine::foNoPartialCompare);

  TEngineField* timeTrxFields[5];
  DeclareTimeFields(TimeTrx, 8, timeTrxFields);
  TimeTrxRecordNumber = timeTrxFields[0];
  TimeTrxStartTime = timeTrxFields[1];
  TimeTrxStopTime = timeTrxFields[2];
  TimeTrxElapsed = timeTrxFields[3];
  TimeTrxEmployeeID = timeTrxFields[4];

  TEngineField* workFields[5];
  DeclareTimeFields(WorkTab, 9, workFields);
  WorkTabRecordNumber = workFields[0];
  WorkTabStartTime = workFields[1];
  WorkTabStopTime = workFields[2];
  WorkTabElapsed = workFields[3];
  WorkTabEmployeeID = workFields[4];

  const auto newRecord = [this](TEngineTable& dataSet) { TimeTrxNewRecord(dataSet); };
  const auto change = [this](TEngineTable& dataSet) { TrxTableChange(dataSet); };
  TimeTrx.OnNewRecord = newRecord;
  TimeTrx.AfterInsert = change;
  TimeTrx.AfterEdit = change;
  TimeTrx.AfterPost = change;
  TimeTrx.AfterDelete = change;
  WorkTab.OnNewRecord = newRecord;
}

TDM::~TDM() {
  TimeTrx.Close();
  WorkTab.Close();
  StreamTab.Close();
}

void TDM::DeclareTimeFields(TEngineTable& table, int stopWidth, TEngineField** fields) {
  TEngineField& recordNumber = table.AddField("Record Number");
  recordNumber.SetDisplayLabel("#");
  recordNumber.SetDisplayWidth(5);
  recordNumber.SetDisplayFormat("#####");
  TEngineField& start = table.AddField("Start Time");
  start.SetDisplayWidth(8);
  start.SetAlignment(engine::taRightJustify);
  TEngineField& stop = table.AddField("Stop Time");
  stop.SetDisplayWidth(stopWidth);
  stop.SetAlignment(engine::taRightJustify);
  TEngineField& elapsed = table.AddField("Elapsed");
  elapsed.SetDisplayWidth(10);
  elapsed.SetAlignment(engine::taRightJustify);
  elapsed.OnGetText = [this](TEngineField& sender, std::string& text, bool displayText) {
    TimeTrxElapsedGetText(sender, text, displayText);
  };
  TEngineField& employee = table.AddField("Employee ID");
  employee.SetDisplayWidth(25);
  employee.SetVisible(false);
  fields[0] = &recordNumber;
  fields[1] = &start;
  fields[2] = &stop;
  fields[3] = &elapsed;
  fields[4] = &employee;
}

void TDM::CreateTimeCardTable(const std::string& tableName) {
  using namespace engine;
  TEngineTable table;
  table.SetDatabaseName("MEMORY");
  table.SetTableName(tableName);
  table.SetExclusive(true);
  TFieldDefs& fields = table.FieldDefs();
  fields.Add("Record Number", ftAutoInc);
  fields.Add("Employee ID", ftString, static_cast<int>(kMaxEmployeeIdLength));
  fields.Add("Start Time", ftString, 10);
  fields.Add("Stop Time", ftString, 10);
  fields.Add("Elapsed", ftTime);
  TIndexDefs& indexes = table.IndexDefs();
  indexes.Add("", "Record Number", ixPrimary | ixUnique);
  indexes.Add("Employee", "Employee ID;Record Number", ixCaseInsensitive);
  if (table.Exists()) return;
  table.CreateTable();

  TRestructureFieldDefs& newFields = table.RestructureFieldDefs();
  newFields.Add({.FieldNo = 1, .Name = "Record Number", .DataType = ftAutoInc});
  newFields.Add({.FieldNo = 2,
                 .Name = "Employee ID",
                 .DataType = ftString,
                 .Size = static_cast<int>(kMaxEmployeeIdLength)});
  newFields.Add({.FieldNo = 3, .Name = "Start Time", .DataType = ftString, .Size = 10});
  newFields.Add({.FieldNo = 4, .Name = "Stop Time", .DataType = ftString, .Size = 10});
  newFields.Add({.FieldNo = 5, .Name = "Elapsed", .DataType = ftTime});
  TRestructureIndexDefs& newIndexes = table.RestructureIndexDefs();
  newIndexes.Add({.Name = "", .Fields = "Record Number", .Options = ixPrimary | ixUnique});
  newIndexes.Add({.Name = "Employee", .Fields = "Employee ID", .Options = ixCaseInsensitive});
  table.RestructureTable({.BlobBlockSize = 64});
}

void TDM::CreateTimeTrxTable() {
  CreateTimeCardTable("timetrx.dat");
}

void TDM::OpenTimeTables() {
  CreateTimeTrxTable();
  TimeTrx.Open();
  WorkTab.Open();
  Modified = false;
  ++Changes;
}

void TDM::CloseTimeTables() {
  TimeTrx.Close();
  WorkTab.Close();
  TimeTrx.DeleteTable();
  ++Changes;
}

void TDM::TimeTrxNewRecord(TEngineTable& dataSet) {
  // Every new line passes here: the two cursors' own field objects for the
  // employee spare a search by name.
  TEngineField& employee = &dataSet == &TimeTrx   ? *TimeTrxEmployeeID
                           : &dataSet == &WorkTab ? *WorkTabEmployeeID
                                                  : dataSet.FieldByName("Employee ID");
  const std::string id = CurrentEmployee ? CurrentEmployee() : "";
  // The field would cut or trim such an ID without a word, and the line
  // would then belong to another employee or to none.
  if (std::string problem = EmployeeIdProblem(id); !problem.empty()) {
    throw std::invalid_argument("The employee ID '" + id + "' cannot be stored: " + problem + ".");
  }
  employee.SetAsString(id);
}

void TDM::TrxTableChange(TEngineTable&) {
  Modified = true;
  ++Changes;
}

std::int64_t ElapsedMsOfStored(std::int64_t stored) {
  // Nearly every stored value is inside the day already; two divisions a
  // line would cost more than the rest of a sum's work on it.
  if (stored >= 0 && stored < kMillisecondsPerDay) return stored;
  return (stored % kMillisecondsPerDay + kMillisecondsPerDay) % kMillisecondsPerDay;
}

std::int64_t TDM::SumWorkTabMs() {
  // Adding day fractions would lose up to a few milliseconds over a million
  // lines; each stored value is a whole number of milliseconds, and so is
  // their sum.
  std::int64_t sum = 0;
  if (!WorkTab.Active() || WorkTabElapsed->DataType() != engine::ftTime) {
    // The walk raises what it raises on a closed table.
    WorkTab.First();
    while (!WorkTab.Eof()) {
      if (!WorkTabElapsed->IsNull()) sum += DayFractionToMilliseconds(WorkTabElapsed->AsDateTime());
      WorkTab.Next();
    }
    return sum;
  }
  // The same sum from the record bytes, without a walk through the index
  // (the sum does not depend on the order).
  WorkTab.VisitRecords([this, &sum](const std::uint8_t* record) {
    std::int64_t stored = 0;
    if (WorkTabElapsed->LargeIntIn(record, stored)) sum += ElapsedMsOfStored(stored);
  });
  return sum;
}

std::int64_t TDM::SumElapsedMs(const std::string& filterText) {
  // The same filter still in force selects the same lines: the cursor
  // evaluates it again whenever the table changed. Switching it off and on
  // would only evaluate it once more and move to the first line twice,
  // which nobody sees while nothing watches WorkTab.
  const bool inForce = WorkTab.Active() && WorkTab.Filtered() && WorkTab.Filter() == filterText &&
                       !WorkTab.HasWatchers();
  if (!inForce) {
    WorkTab.SetFiltered(false);
    WorkTab.SetFilter(filterText);
    WorkTab.SetFiltered(true);
  }
  return SumWorkTabMs();
}

std::int64_t TDM::SumAllElapsedMs() {
  WorkTab.SetFiltered(false);
  return SumWorkTabMs();
}

double TDM::SumElapsed(const std::string& filterText) {
  return static_cast<double>(SumElapsedMs(filterText)) / kMillisecondsPerDay;
}

double TDM::SumAllElapsed() {
  return static_cast<double>(SumAllElapsedMs()) / kMillisecondsPerDay;
}

void TDM::TimeTrxElapsedGetText(TEngineField& sender, std::string& text, bool) {
  try {
    const bool hundredths = Settings != nullptr && !Settings->ResultUnits;
    text = sender.IsNull() ? std::string() : FormatDuration(sender.AsDateTime(), hundredths);
  } catch (const std::exception&) {
    text.clear();
  }
}

}  // namespace horvane
