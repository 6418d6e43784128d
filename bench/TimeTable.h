// The time table as the program creates it, for the benchmarks and the
// fuzz targets, which need one without the data module around it.
#pragma once

namespace horvane::bench {

// The engine's memory database and the time table's name in it.
inline constexpr const char* kTimeTableDatabase = "MEMORY";
inline constexpr const char* kTimeTableName = "TimeTrx.DAT";

// Creates the time table unless it exists: five fields ("Record Number",
// "Employee ID", "Start Time", "Stop Time", "Elapsed"), the primary index on
// "Record Number" and the case-insensitive "Employee" index on
// "Employee ID". Made the program's way, by a creation with the index on
// "Employee ID;Record Number" and a restructure to "Employee ID" alone, so
// that every header byte is the program's.
void CreateTimeTable();

}  // namespace horvane::bench
