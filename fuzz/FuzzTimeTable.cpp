// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fuzz/FuzzTimeTable.h"

#include <string>

#include "engine/public/Stream.h"

namespace horvane::fuzz {

namespace {

// One fixture line. `elapsed` is a day fraction: 4.0 / 24 is four hours. The struct has no ID
// field because the ID reaches the table through `CurrentEmployee`.
struct Line {
  const char* employee;
  const char* start;
  const char* stop;
  double elapsed;
};

// Ten lines go in. The one with ID "DELETED" is removed again, so nine remain, and that is the
// count the fuzzers check after clearing a filter or reloading the image.
constexpr Line kLines[] = {
    {"", "08:00", "12:00", 4.0 / 24},
    {"ALICE", "08:00AM", "05:00PM", 9.0 / 24},
    {"alice", "07.50", "16.25", 8.75 / 24},
    {"O'BRIEN", "22:00", "06:00", 8.0 / 24},
    {"BOB", "12:00", "12:00", 0.0},
    {"X*", "09:15", "17:45", 8.5 / 24},
    {"\xC4RGER", "06:00", "14:30", 8.5 / 24},
    {"ABCDEFGHIJKLMNOPQRSTUVWXY", "00:00", "23:59", 1439.0 / 1440},
    {"DELETED", "01:00", "02:00", 1.0 / 24},
    {"ALICE", "13:00", "17:00", 4.0 / 24},
};

}  // namespace

// Built on the first call and destroyed at process exit, so every input shares one table.
FuzzTimeTable& FuzzTimeTable::Instance() {
  static FuzzTimeTable table;
  return table;
}

// The loop sets `employee_` before each Append and never sets the ID field itself, so this lambda
// is how each line gets its ID.
FuzzTimeTable::FuzzTimeTable() : context_{dm_, state_, settings_, inForce_} {
  dm_.CurrentEmployee = [this] { return employee_; };
  dm_.OpenTimeTables();

  engine::TEngineTable& trx = dm_.TimeTrx;
  for (const Line& line : kLines) {
    employee_ = line.employee;
    trx.Append();
    dm_.TimeTrxStartTime->SetAsString(line.start);
    dm_.TimeTrxStopTime->SetAsString(line.stop);
    dm_.TimeTrxElapsed->SetAsDateTime(line.elapsed);
    trx.Post();
    if (employee_ == "DELETED") trx.Delete();
  }
  // Cleared so that later appends through the data module do not pick up the last ID.
  employee_.clear();

  // Taken after the delete, so the image holds the nine remaining lines.
  engine::TMemoryStream image;
  trx.SaveToStream(image);
  image_ = image.Bytes();
}

engine::TEngineTable& FuzzTimeTable::ByEmployee() {
  if (!byEmployee_.Active()) {
    byEmployee_.SetDatabaseName(std::string(kMemoryDatabase));
    byEmployee_.SetTableName(std::string(kTimeTrxTable));
    byEmployee_.SetIndexName("Employee");
    byEmployee_.Open();
  }
  return byEmployee_;
}

// The second component is closed before the data module closes the tables it reads.
FuzzTimeTable::~FuzzTimeTable() {
  byEmployee_.Close();
  dm_.CloseTimeTables();
}

}  // namespace horvane::fuzz
