/*
 * Creates the engine's memory time table the program's way: the maker describes five fields and
 * two indexes, stops if the table already exists, creates it, then restructures it. The
 * restructure re-adds each field unchanged and redefines the "Employee" index on "Employee ID"
 * alone.
 */
#include "bench/TimeTable.h"

#include "engine/EngineTable.h"

namespace horvane::bench {

void CreateTimeTable() {
  engine::TEngineTable maker;
  maker.SetDatabaseName(kTimeTableDatabase);
  maker.SetTableName("timetrx.dat");
  maker.SetExclusive(true);
  maker.FieldDefs().Add("Record Number", engine::ftAutoInc);
  maker.FieldDefs().Add("Employee ID", engine::ftString, 25);
  maker.FieldDefs().Add("Start Time", engine::ftString, 10);
  maker.FieldDefs().Add("Stop Time", engine::ftString, 10);
  maker.FieldDefs().Add("Elapsed", engine::ftTime);
  maker.IndexDefs().Add("", "Record Number", engine::ixPrimary | engine::ixUnique);
  maker.IndexDefs().Add("Employee", "Employee ID;Record Number", engine::ixCaseInsensitive);
  if (maker.Exists()) return;
  maker.CreateTable();

  // Field numbers for the restructure run from 1 in the order the fields were defined above.
  int fieldNo = 0;
  for (const auto& field : maker.FieldDefs()) {
    maker.RestructureFieldDefs().Add(field.Name, field.DataType, field.Size, false, "", "", "", "",
                                     engine::fcNoChange, ++fieldNo);
  }
  maker.RestructureIndexDefs().Add("", "Record Number", engine::ixPrimary | engine::ixUnique,
                                   engine::icNone);
  maker.RestructureIndexDefs().Add("Employee", "Employee ID", engine::ixCaseInsensitive,
                                   engine::icNone);
  maker.RestructureTable(0, 0, 1, 0, false, "", "", 64, -1, true);
}

}  // namespace horvane::bench
