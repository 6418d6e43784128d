#include "fuzz/FuzzTimeTable.h"

#include "bench/TimeTable.h"
#include "engine/Stream.h"
#include "engine/TableImage.h"

namespace horvane::fuzz {

namespace {

struct Line {
  const char* employee;
  const char* start;
  const char* stop;
  double elapsed;
};

constexpr Line kLines[] = {
    {"", "08:00", "12:00", 4.0 / 24},
    {"ALICE", "08:00AM", "05:00PM", 9.0 / 24},
    {"alice", "07.50", "16.25", 8.75 / 24},
    {"O'BRIEN", "22:00", "06:00", 8.0 / 24},
    {"BOB ", "12:00", "12:00", 0.0},
    {"X*", "09:15", "17:45", 8.5 / 24},
    {"\xC4RGER", "06:00", "14:30", 8.5 / 24},
    {"ABCDEFGHIJKLMNOPQRSTUVWXY", "00:00", "23:59", 1439.0 / 1440},
    {"DELETED", "01:00", "02:00", 1.0 / 24},
    {"ALICE", "13:00", "17:00", 4.0 / 24},
};

}  // namespace

FuzzTimeTable& FuzzTimeTable::Instance() {
  static FuzzTimeTable table;
  return table;
}

FuzzTimeTable::FuzzTimeTable() {
  bench::CreateTimeTable();
  for (engine::TEngineTable* table : {&byNumber_, &byEmployee_}) {
    table->SetDatabaseName(bench::kTimeTableDatabase);
    table->SetTableName(bench::kTimeTableName);
  }
  byNumber_.SetIndexFieldNames("Record Number");
  byEmployee_.SetIndexName("Employee");
  byNumber_.Open();
  byEmployee_.Open();

  for (const Line& line : kLines) {
    byNumber_.Append();
    byNumber_.FieldByName("Employee ID").SetAsString(line.employee);
    byNumber_.FieldByName("Start Time").SetAsString(line.start);
    byNumber_.FieldByName("Stop Time").SetAsString(line.stop);
    byNumber_.FieldByName("Elapsed").SetAsDateTime(line.elapsed);
    byNumber_.Post();
    if (std::string(line.employee) == "DELETED") byNumber_.Delete();
  }

  engine::TMemoryStream image;
  engine::SaveDataSetToStream(byNumber_, image);
  image_ = image.Bytes();
  byEmployee_.Refresh();
}

}  // namespace horvane::fuzz
